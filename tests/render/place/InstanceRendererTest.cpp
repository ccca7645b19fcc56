// The instance renderer: the slot layout, streaming with slot reuse, the per-chunk cap, index lists and draw
// arguments, the queued draws per camera, the capacity limit, and freeing everything (buffers and material
// copies) when disabled.

#include "render/place/ZizarTestSupport.h"

#include "engine/gfx/GraphicsBuffer.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "render/place/InstanceRenderer.h"

#include <cmath>
#include <cstring>

namespace zizartest {
namespace {

// Drives an InstanceContainer and an InstanceRenderer on one game object and checks the renderer's
// slots, arrays, buffers and draws. A test fills a generator with hand-placed samples through
// Fill(), hands them to the container with Register(), and then calls BuildChunks(), which also
// rebuilds the renderer. Samples registered after Start() therefore reach the renderer only with a
// further BuildChunks(). From then on Update() follows the centre and Render() queues the draws
// for one camera. Chunks are 16 units wide, so sample positions and centre moves are chosen in
// multiples of 16.
class InstanceRendererTest : public ZizarTest {
protected:
    // The root is made inactive before the components are added and stays so until Start(). This
    // gives each test room to change fields such as renderDistance or maxInstancesPerChunk before
    // the renderer is first enabled.
    void SetUp() override {
        ZizarTest::SetUp();
        auto* centreObject = eng::GameObject::Create("Centre");
        centre = centreObject->transform();
        root = eng::GameObject::Create("grass");
        root->SetActive(false);
        container = root->AddComponent<InstanceContainer>();
        renderer = root->AddComponent<InstanceRenderer>();
        renderer->center = centre;
    }
    // Activates the root and builds once. If nothing is registered yet, this build leaves the
    // renderer without a setup, so a test that registers afterwards has to build again.
    void Start() {
        root->SetActive(true);
        container->BuildChunks();
    }
    // One generator per chunk listed, with `count` samples spread inside it.
    InstanceGenerator* Fill(std::shared_ptr<InstancePrefab> prefab, std::vector<ChunkKey> keys, int count) {
        // The counter gives each generator its own name (G1, G2 and so on), even when several
        // share a prefab or a chunk.
        auto* g = MakeGenerator("G" + std::to_string(++made_), {0, 0, 0}, {5, 5, 5}, std::move(prefab),
                                MakeProfile(1.0f, 0));
        std::vector<WorldSample> samples;
        for (const ChunkKey& k : keys)
            for (int i = 0; i < count; ++i)
                samples.push_back(SampleAt(16.0f * k.x + 0.001f * (i % 10000), 0, 16.0f * k.y + 8));
        // The samples are written straight into the generator, so the counts and positions a test
        // expects are exactly the ones listed here.
        g->worldSamples = samples;
        return g;
    }
    void Register(InstanceGenerator* g) { container->RegisterGenerator(*g, g->worldSamples); }

    eng::Transform* centre = nullptr;
    eng::GameObject* root = nullptr;
    InstanceContainer* container = nullptr;
    InstanceRenderer* renderer = nullptr;
    int made_ = 0;
};

TEST_F(InstanceRendererTest, SlotLayoutFollowsTheRenderDistance) {
    struct Case {
        float distance;
        // The counts are lattice points in a disc. For distance 10 they are the offsets with i^2 +
        // j^2 <= 4: one at the centre and four each at squared lengths 1, 2 and 4, which makes 13.
        // The 69 for distance 50 is the number of offsets with a squared length of at most 20.
        std::size_t slots;
    } cases[] = {{50, 69}, {10, 13}};
    for (const Case& c : cases) {
        renderer->renderDistance = c.distance;
        renderer->CalculateNeighbourhoodCoords();
        EXPECT_EQ(renderer->_relativeNeighbourhoodCoords.size(), c.slots) << c.distance;
    }
    renderer->renderDistance = 10;
    renderer->CalculateNeighbourhoodCoords();
    for (const ChunkKey& o : renderer->_relativeNeighbourhoodCoords) EXPECT_LE(o.x * o.x + o.y * o.y, 4);
}

TEST_F(InstanceRendererTest, SetupAllocatesFullCapacityOnce) {
    Start();
    Register(Fill(MakePrefab("Grass"), {{0, 0}}, 3));
    container->BuildChunks();
    ASSERT_TRUE(renderer->_isSetup);
    // 69 slots of 5000 instances each, the full neighbourhood at the default settings, although
    // only three instances exist. Buffers sized this way need not grow while the centre moves.
    EXPECT_EQ(renderer->instanceBufferSize, 345000);
    // The sizes are the capacity times the record size: 345000 x 128 bytes for a transform, x 16
    // for a sprite and x 4 for an index.
    EXPECT_EQ(renderer->_transformBuffer->sizeBytes(), 44160000u);
    EXPECT_EQ(renderer->_spriteBuffer->sizeBytes(), 5520000u);
    EXPECT_EQ(renderer->_indexBuffer->sizeBytes(), 1380000u);
    // One indirect argument record of five 32-bit words, since a single prefab is registered.
    EXPECT_EQ(renderer->_commandBuffer->sizeBytes(), 20u);
}

TEST_F(InstanceRendererTest, MovingTheCentreOneChunkReusesTheFreedSlots) {
    renderer->renderDistance = 10;
    renderer->logChunkChanges = true;
    Start();
    auto prefab = MakePrefab("Grass");
    std::vector<ChunkKey> keys;
    // The row of 13 chunks reaches past the radius on both sides, so after the move a filled chunk
    // enters at one end while another leaves at the other.
    for (int x = -6; x <= 6; ++x) keys.push_back({x, 0});
    Register(Fill(prefab, keys, 2));
    centre->SetPosition({8, 0, 8});
    renderer->Update();
    container->BuildChunks();  // rebuilds the renderer (Setup) around the centre
    // Chunks -2..2 on the row are in reach (offsets with i^2 + j^2 <= 4).
    EXPECT_EQ(renderer->_chunkRenderingCount, 5);
    EXPECT_EQ(renderer->_instanceRenderingCount, 10);
    // Remembered before the move, because the entry for (-2, 0) is gone from the map afterwards.
    const int slotOfMinus2 = renderer->_renderChunkIndexByCoords.at({-2, 0});
    // x = 24 lies in chunk 1, so the reach shifts from -2..2 to -1..3: chunk 3 comes in and chunk
    // -2 drops out. The other four keep their slots.
    centre->SetPosition({24, 0, 8});
    // Drops the messages of the earlier builds, so the last one can only come from the next
    // Update().
    infos.clear();
    renderer->Update();
    EXPECT_EQ(renderer->lastBuilt(), 1);
    EXPECT_EQ(renderer->lastReleased(), 1);
    EXPECT_EQ(renderer->_renderChunkIndexByCoords.count({-2, 0}), 0u);
    EXPECT_EQ(renderer->_renderChunkIndexByCoords.at({3, 0}), slotOfMinus2) << "the freed slot is reused";
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back(),
              "Chunk buffers updated. Rendering 10 instances with 1 prefabs in 5 chunks. (+1/-1)");
    // Nothing changed: nothing uploaded again.
    const auto version = renderer->_transformBuffer->version();
    // The version is compared rather than the contents, since uploading the same data again would
    // leave the contents equal.
    renderer->Update();
    EXPECT_EQ(renderer->_transformBuffer->version(), version);
}

TEST_F(InstanceRendererTest, AChunkOverTheCapDrawsTheCapAndWarnsOnce) {
    Start();
    // 1000 samples more than the default cap of 5000 for a chunk.
    Register(Fill(MakePrefab("Grass"), {{0, 0}}, 6000));
    container->BuildChunks();
    EXPECT_EQ(renderer->_instanceRenderingCount, 5000);
    int capWarnings = 0;
    // Each comparison adds 0 or 1, so the sum counts the exact matches, and a warning repeated for
    // every dropped instance would show up as 1000.
    for (const auto& w : warnings)
        capWarnings += w == "Maximum instance count per chunk reached. Some instances will not be rendered.";
    EXPECT_EQ(capWarnings, 1);
    // The draw covers the capped instances in whole batches; the shader drops the rest of the last one.
    const int batch = renderer->_prefabs[0].batchSize;
    // Adding batch - 1 before the integer division rounds up. With a batch of 64, for example,
    // 5000 instances take 79 draws of the batch mesh, which have room for 5056.
    EXPECT_EQ(renderer->_commandData[0].instanceCount,
              static_cast<std::uint32_t>((5000 + batch - 1) / batch));
    float drawn = 0;
    // The true count travels in the draw's properties, because the argument record only knows
    // whole batches.
    eng::PropertySheet::ToFloat(
        *renderer->_prefabs[0].renderParams.matProps.Find(InstanceRenderer::InstanceCountID()), drawn);
    EXPECT_EQ(drawn, 5000.0f);
}

TEST_F(InstanceRendererTest, IndexListsAreContiguousRunsPerPrefab) {
    Start();
    auto grass = MakePrefab("Grass");
    auto rocks = MakePrefab("Rocks");
    // Grass has 3 instances in each of two chunks and rocks 2 in one of them, so the total is 8
    // and a grass run has to join entries from two separate slots.
    Register(Fill(grass, {{0, 0}, {1, 0}}, 3));
    Register(Fill(rocks, {{0, 0}}, 2));
    container->BuildChunks();
    ASSERT_EQ(renderer->_prefabs.size(), 2u);
    const auto& a = renderer->_prefabs[0];
    const auto& b = renderer->_prefabs[1];
    EXPECT_EQ(a.instanceCount + b.instanceCount, 8);
    // Starts at -1, which no valid run start can equal, so a value that was never read is not
    // mistaken for the 0 expected of the first prefab.
    float startA = -1, startB = -1;
    eng::PropertySheet::ToFloat(*a.renderParams.matProps.Find(InstanceRenderer::IndexBufferStartID()),
                                startA);
    eng::PropertySheet::ToFloat(*b.renderParams.matProps.Find(InstanceRenderer::IndexBufferStartID()),
                                startB);
    EXPECT_EQ(startA, 0.0f);
    // The second run begins right where the first ends, with no gap between them in the shared
    // index list.
    EXPECT_EQ(startB, static_cast<float>(a.instanceCount));
    // Each index names a filled entry of its prefab's slot range.
    for (int k = 0; k < a.instanceCount + b.instanceCount; ++k) {
        const int entry = renderer->_indexArray[static_cast<std::size_t>(k)];
        EXPECT_GE(entry, 0);
        EXPECT_LT(entry, renderer->instanceBufferSize);
    }
    // One argument record per prefab: a batch's index count and enough batches for its instances, whose
    // number the shader reads from the draw's properties.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& rp = renderer->_prefabs[i];
        const auto& record = renderer->_commandData[i];
        // Three indices per copy, because the template used here is a single triangle.
        EXPECT_EQ(record.indexCountPerInstance, static_cast<std::uint32_t>(3 * rp.batchSize)) << i;
        EXPECT_EQ(record.instanceCount,
                  static_cast<std::uint32_t>((rp.instanceCount + rp.batchSize - 1) / rp.batchSize))
            << i;
        // The records all start at index 0 since each prefab has its own batch mesh; the offset
        // into the instance index list is passed as a property instead.
        EXPECT_EQ(record.startIndex, 0u);
        float count = -1;
        eng::PropertySheet::ToFloat(*rp.renderParams.matProps.Find(InstanceRenderer::InstanceCountID()),
                                    count);
        EXPECT_EQ(count, static_cast<float>(rp.instanceCount)) << i;
    }
    // The shaders' float copies: the index list, and per record its matrix rows and sprite normal.
    const auto* indexTexels = reinterpret_cast<const float*>(renderer->_indexTexture->GetRawData().data());
    const auto* recordTexels =
        reinterpret_cast<const float*>(renderer->_instanceTexture->GetRawData().data());
    for (int k = 0; k < a.instanceCount + b.instanceCount; ++k) {
        const int entry = renderer->_indexArray[static_cast<std::size_t>(k)];
        EXPECT_EQ(indexTexels[k], static_cast<float>(entry)) << k;
        const auto& t = renderer->_nativeTransformData[static_cast<std::size_t>(entry)];
        const auto& sprite = renderer->_nativeSpriteData[static_cast<std::size_t>(entry)];
        // A record takes 16 floats: three matrix rows of four, then the sprite normal at floats 12
        // to 14. Entry 2 thus starts at float 32.
        const float* texel = recordTexels + static_cast<std::ptrdiff_t>(entry) * 16;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(texel[row * 4 + col], t.localToWorldMatrix[col * 4 + row])
                    << k << " " << row << col;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(texel[12 + c], sprite.normal[c]) << k;
    }
}

TEST_F(InstanceRendererTest, BatchMeshesRepeatTheTemplateAndNumberTheCopies) {
    struct Case {
        int vertices;
        // The first three cases are the batch sizes the renderer picks by itself: the more
        // vertices a template has, the fewer copies, down to one. The last forces 3 copies of
        // 30000 vertices, 90000 in all, to get past the range of 16-bit indices.
        int copies;
    } cases[] = {{3, InstanceRenderer::kMaxBatchCopies}, {100, 10}, {1500, 1}, {30000, 3}};
    for (const Case& c : cases) {
        eng::Mesh mesh("Template");
        std::vector<eng::Vector3> v;
        std::vector<eng::Color> colours;
        for (int i = 0; i < c.vertices; ++i) {
            v.push_back({static_cast<float>(i), 0, 0});
            colours.push_back({0.5f, 0.25f, 0, static_cast<float>(i % 2)});
        }
        // The template is 32-bit in all cases, so a 16-bit batch shows that the format follows the
        // batch's own vertex count and is not copied from the template.
        mesh.SetIndexFormat(eng::IndexFormat::UInt32);
        mesh.SetVertices(v);
        mesh.SetColors(colours);
        // The middle corner uses the template's last vertex, so an index shifted by the wrong
        // amount for its copy would be noticed.
        const std::vector<int> tri = {0, c.vertices - 1, 1};
        mesh.SetTriangles(tri, 0);
        // The batch size the renderer picks, unless the case forces more copies.
        if (c.vertices <= 1500) {
            EXPECT_EQ(InstanceRenderer::BatchSizeFor(mesh), c.copies) << c.vertices;
        }
        auto batch = InstanceRenderer::BuildBatchMesh(mesh, c.copies);
        ASSERT_NE(batch, nullptr);
        ASSERT_EQ(batch->vertices().size(), static_cast<std::size_t>(c.vertices * c.copies));
        EXPECT_EQ(batch->colors().size(), batch->vertices().size());
        EXPECT_TRUE(batch->normals().empty()) << "absent channels stay absent";
        EXPECT_EQ(batch->indexFormat(),
                  c.vertices * c.copies > 65535 ? eng::IndexFormat::UInt32 : eng::IndexFormat::UInt16);
        const std::vector<int> indices = batch->GetIndices(0);
        ASSERT_EQ(indices.size(), static_cast<std::size_t>(3 * c.copies));
        const auto& copyNumbers = batch->uv(3);
        for (int k = 0; k < c.copies; ++k) {
            // Copy k has its indices shifted by k times the vertex count. With 100 vertices, copy
            // 2 has 299 as its middle index.
            EXPECT_EQ(indices[static_cast<std::size_t>(3 * k + 1)], k * c.vertices + c.vertices - 1);
            const auto first = static_cast<std::size_t>(k * c.vertices);
            // The first and last vertex of a copy both carry its number in uv3.x, which checks the
            // two borders where the number changes.
            EXPECT_EQ(copyNumbers[first].x, static_cast<float>(k));
            EXPECT_EQ(copyNumbers[first + static_cast<std::size_t>(c.vertices) - 1].x, static_cast<float>(k));
            // Positions are repeated unchanged; the copies lie on top of each other in the mesh
            // and differ only by their number.
            EXPECT_EQ(batch->vertices()[first + 1].x, 1.0f);
        }
    }
    eng::Mesh empty("Empty");
    // A template without vertices gives no batch at all, whatever number of copies is asked for.
    EXPECT_EQ(InstanceRenderer::BuildBatchMesh(empty, 4), nullptr);
}

namespace {

// A tuft of `blades` loose blades (root, tip, root; no vertex shared), root colour alpha 0, tip alpha 1.
std::shared_ptr<eng::Mesh> Tuft(int blades, float width = 0.4f, float height = 0.6f) {
    auto mesh = std::make_shared<eng::Mesh>("Tuft");
    std::vector<eng::Vector3> v;
    std::vector<eng::Color> c;
    std::vector<int> idx;
    for (int b = 0; b < blades; ++b) {
        // The blades are spread over half a turn because each one extends to both sides of the
        // axis; over a full turn, an even number of blades would coincide in pairs. Three blades
        // stand at 0, 60 and 120 degrees.
        const float a = 3.14159265f * static_cast<float>(b) / static_cast<float>(blades);
        const eng::Vector3 side{std::cos(a) * width * 0.5f, 0, std::sin(a) * width * 0.5f};
        // Taken before the insertion, so each blade indexes its own three new vertices.
        const int base = static_cast<int>(v.size());
        v.insert(v.end(), {-side, {0, height, 0}, side});
        c.insert(c.end(), {{0.2f, 0.4f, 0.1f, 0}, {0.6f, 0.8f, 0.3f, 1}, {0.2f, 0.4f, 0.1f, 0}});
        idx.insert(idx.end(), {base, base + 1, base + 2});
    }
    mesh->SetVertices(v);
    mesh->SetColors(c);
    mesh->SetTriangles(idx, 0);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

TEST_F(InstanceRendererTest, OnlyTuftsOfLooseTrianglesHaveAFarTriangle) {
    auto shared = std::make_shared<eng::Mesh>("Quad");
    // Four vertices for two triangles: corners 0 and 2 are used twice, so the triangles are not
    // loose.
    shared->SetVertices(std::vector<eng::Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    shared->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3}, 0);
    auto lines = std::make_shared<eng::Mesh>("Lines");
    // Six vertices, each used once, just as two loose triangles would have, so only the topology
    // rules this mesh out.
    lines->SetVertices(
        std::vector<eng::Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    lines->SetIndices(std::vector<int>{0, 1, 2, 3, 4, 5}, eng::MeshTopology::Lines, 0);
    struct Case {
        const char* name;
        std::shared_ptr<eng::Mesh> mesh;
        bool far;
        int triangles;
    } cases[] = {{"three blades", Tuft(3), true, 3},
                 {"six blades", Tuft(6), true, 6},
                 {"one blade saves nothing", Tuft(1), false, 0},
                 {"shared vertices", shared, false, 0},
                 {"lines", lines, false, 0},
                 {"empty", std::make_shared<eng::Mesh>("Empty"), false, 0}};
    for (const Case& c : cases) {
        // A refused mesh must leave the outputs as they were, so -1 has to survive the call.
        int triangles = -1;
        eng::Matrix4x4 shape = eng::Matrix4x4::identity(), colors = eng::Matrix4x4::identity();
        EXPECT_EQ(InstanceRenderer::FarVariantOf(*c.mesh, triangles, shape, colors), c.far) << c.name;
        if (!c.far) {
            EXPECT_EQ(triangles, -1) << c.name << ": nothing written";
            continue;
        }
        EXPECT_EQ(triangles, c.triangles) << c.name;
        // Corner 1 is the tip on the axis; corners 0 and 2 spread half the tuft's width to either side.
        EXPECT_FLOAT_EQ(shape(0, 0), -0.2f) << c.name;
        EXPECT_FLOAT_EQ(shape(0, 2), 0.2f) << c.name;
        EXPECT_FLOAT_EQ(shape(0, 1), 0.0f) << c.name;
        EXPECT_FLOAT_EQ(shape(1, 1), 0.6f) << c.name;
        EXPECT_FLOAT_EQ(shape(1, 0), 0.0f) << c.name;
        EXPECT_FLOAT_EQ(shape(2, 1), 1.0f) << c.name << ": the tip sways";
        EXPECT_FLOAT_EQ(shape(2, 0), 0.0f) << c.name << ": the roots stay";
        // The colour matrix is laid out the same way, with a corner per column and a channel per
        // row: (1, 1) is the tip's green and (0, 2) the red of the second root.
        EXPECT_FLOAT_EQ(colors(1, 1), 0.8f) << c.name << ": the tip's colour";
        EXPECT_FLOAT_EQ(colors(0, 2), 0.2f) << c.name << ": a root's colour";
    }
    // The batch numbers each vertex's triangle and corner within its copy (3 x triangle + corner).
    auto batch = InstanceRenderer::BuildBatchMesh(*Tuft(3), 2);
    ASSERT_NE(batch, nullptr);
    const auto& codes = batch->uv(3);
    ASSERT_EQ(codes.size(), 18u);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Nine vertices make a copy. Vertex 13 belongs to copy 1 and has code 4, which is triangle
        // 1, corner 1, the tip of the second blade.
        EXPECT_EQ(codes[i].x, static_cast<float>(i / 9)) << i;
        EXPECT_EQ(codes[i].y, static_cast<float>(i % 9)) << i;
    }
}

TEST_F(InstanceRendererTest, FarChunksDrawTheFarTriangleAfterTheNearOnes) {
    Start();
    auto tufts = MakePrefab("Tufts");
    tufts->mesh = Tuft(3);
    tufts->farTriangle = true;
    auto plain = MakePrefab("Plain");  // no far variant: drawn in full everywhere
    plain->mesh = Tuft(3);
    // The middle of chunk (0, 0), so the chunk keys used below are also the offsets from the
    // centre's chunk.
    centre->SetPosition({8, 0, 8});
    renderer->Update();
    // Chunk offsets from the centre's chunk: (0,0) and (1,1) near, (3,0) beyond the 2-chunk band.
    Register(Fill(tufts, {{0, 0}, {3, 0}, {1, 1}}, 5));
    Register(Fill(plain, {{3, 0}}, 4));
    container->BuildChunks();
    ASSERT_EQ(renderer->_prefabs.size(), 2u);
    const auto& rp = renderer->_prefabs[0];
    ASSERT_EQ(rp.prefab, tufts);
    EXPECT_EQ(rp.trianglesPerCopy, 3);
    EXPECT_EQ(rp.instanceCount, 15);
    EXPECT_EQ(rp.nearCount, 10);
    // Only the five tufts in chunk (3, 0) count as far. The four plain instances in the same chunk
    // do not, having no far variant to draw.
    EXPECT_EQ(renderer->_farInstanceRenderingCount, 5);
    // The near run comes first: its entries lie in the slots of the near chunks.
    const int farSlot = renderer->_renderChunkIndexByCoords.at({3, 0});
    // A slot owns the entries from slot x maxInstancesPerChunk up to the start of the next slot,
    // so an entry's value alone tells which chunk it came from.
    const std::int64_t farFirst = static_cast<std::int64_t>(farSlot) * renderer->maxInstancesPerChunk;
    for (int k = 0; k < 15; ++k) {
        const int entry = renderer->_indexArray[static_cast<std::size_t>(k)];
        const bool inFarSlot = entry >= farFirst && entry < farFirst + renderer->maxInstancesPerChunk;
        EXPECT_EQ(inFarSlot, k >= 10) << k;
    }
    // Near batches of batchSize instances, then far batches of batchSize x 3 far triangles.
    const int b = rp.batchSize;
    // The two runs are rounded up separately because no batch mixes near and far instances. A far
    // instance needs one triangle and a batch has 3 per copy, so with a batch of 4 the 10 near
    // ones take 3 batches and the 5 far ones a single batch with room for 12.
    EXPECT_EQ(renderer->_commandData[0].instanceCount,
              static_cast<std::uint32_t>((10 + b - 1) / b + (5 + 3 * b - 1) / (3 * b)));
    float near = -1;
    eng::PropertySheet::ToFloat(*rp.renderParams.matProps.Find(InstanceRenderer::NearCountID()), near);
    EXPECT_EQ(near, 10.0f);
    const auto& other = renderer->_prefabs[1];
    EXPECT_EQ(other.trianglesPerCopy, 0);
    EXPECT_EQ(other.nearCount, other.instanceCount) << "a template without a far variant is all near";

    // The centre moves two chunks east: every chunk stays in its slot, but (3,0) is near now and (0,0) is
    // two chunks off, still inside the band, so the lists are rebuilt without any slot change.
    const auto indexVersion = renderer->_indexBuffer->version();
    // x = 40 lies in chunk 2, from where chunk (3, 0) is one chunk away and (0, 0) exactly two;
    // the limit of the band itself still counts as near.
    centre->SetPosition({40, 0, 8});
    renderer->Update();
    EXPECT_EQ(renderer->_prefabs[0].nearCount, 15);
    EXPECT_NE(renderer->_indexBuffer->version(), indexVersion);
    EXPECT_EQ(renderer->_commandData[0].instanceCount, static_cast<std::uint32_t>((15 + b - 1) / b));
    // Within the same chunk nothing is rebuilt.
    const auto settled = renderer->_indexBuffer->version();
    // (41, 9) is still in chunk (2, 0). The near and far split depends on the centre's chunk, not
    // its exact position.
    centre->SetPosition({41, 0, 9});
    renderer->Update();
    EXPECT_EQ(renderer->_indexBuffer->version(), settled);

    // No band: everything near.
    centre->SetPosition({8, 0, 8});
    // From chunk (0, 0), chunk (3, 0) would be far with the earlier band. Zero switches the far
    // variant off; it does not mean that everything beyond the centre's own chunk is far.
    renderer->farChunkDistance = 0;
    renderer->OnValidate();
    EXPECT_EQ(renderer->_prefabs[0].nearCount, 15);
}

TEST_F(InstanceRendererTest, RenderQueuesOneIndirectDrawPerPrefabForThatCamera) {
    Start();
    auto grass = MakePrefab("Grass");
    auto hidden = MakePrefab("Hidden");
    hidden->renderingLayerMask = 0;
    Register(Fill(grass, {{0, 0}}, 3));
    Register(Fill(hidden, {{0, 0}}, 3));
    container->BuildChunks();
    auto* cameraObject = eng::GameObject::Create("Main Camera");
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    // The queue is static and outlives a test, so it is emptied before the draws are counted.
    eng::TransientDraws::Clear();
    eng::ScriptableRenderContext context;
    renderer->Render(context, *camera);
    ASSERT_EQ(eng::TransientDraws::current().size(), 1u) << "a prefab with mask 0 is not drawn";
    const auto& q = eng::TransientDraws::current()[0];
    EXPECT_EQ(q.camera, camera);
    EXPECT_EQ(q.mesh, renderer->_prefabs[0].batchMesh) << "the batch of copies of the template";
    EXPECT_EQ(q.label, grass->mesh->name);
    EXPECT_EQ(q.arguments, renderer->_commandBuffer);
    // The record's position in the shared command buffer, which here is that of the first prefab.
    EXPECT_EQ(q.argumentsRecord, 0);
    EXPECT_TRUE(q.material->IsKeywordEnabled("_PLACE_INSTANCING"));
    EXPECT_NE(q.material, grass->material) << "every renderer draws with its own copy";
    // Queued draws are tied to their camera, so clearing that camera's draws has to empty the
    // queue.
    eng::TransientDraws::ClearCamera(camera);
    EXPECT_TRUE(eng::TransientDraws::current().empty());
    // These parameters are set as a global shader vector, so they are read back from the shader
    // state and not from a queued draw.
    const eng::Vector4 fade = eng::Shader::GetGlobalVector(InstanceRenderer::InstanceRendererFadeParamsID());
    EXPECT_FLOAT_EQ(fade.x, 50.0f);
    EXPECT_FLOAT_EQ(fade.y, 0.9f);
}

TEST_F(InstanceRendererTest, DisablingFreesBuffersAndMaterialCopies) {
    // The live count covers the whole process, so the test compares against the number at its
    // start instead of zero.
    const int before = eng::GraphicsBuffer::LiveCount();
    Start();
    Register(Fill(MakePrefab("Grass"), {{0, 0}}, 3));
    container->BuildChunks();
    ASSERT_TRUE(renderer->_isSetup);
    // Weak pointers watch the renderer's objects without keeping them alive; a shared one held
    // here would stop them from ever expiring.
    std::weak_ptr<eng::Material> copy = renderer->_prefabs[0].renderParams.material;
    // Every rebuild replaces the copies; the old ones go.
    container->_chunksToBuild.insert({0, 0});
    container->BuildChunks();
    EXPECT_TRUE(copy.expired());
    copy = renderer->_prefabs[0].renderParams.material;
    // Four buffers belong to a setup: transforms, sprites, indices and commands. The rebuild must
    // not leave the previous four alive beside them.
    EXPECT_EQ(eng::GraphicsBuffer::LiveCount(), before + 4);
    std::weak_ptr<eng::Texture2D> records = renderer->_instanceTexture;
    std::weak_ptr<eng::Texture2D> indices = renderer->_indexTexture;
    std::weak_ptr<eng::Mesh> batch = renderer->_prefabs[0].batchMesh;
    renderer->SetEnabled(false);
    EXPECT_TRUE(copy.expired());
    EXPECT_TRUE(records.expired());
    EXPECT_TRUE(indices.expired());
    EXPECT_TRUE(batch.expired());
    EXPECT_EQ(eng::GraphicsBuffer::LiveCount(), before);
    EXPECT_FALSE(renderer->_isSetup);
    // Enabling is enough to set everything up again from the chunks the container still holds,
    // with no further BuildChunks().
    renderer->SetEnabled(true);
    EXPECT_TRUE(renderer->_isSetup);
    EXPECT_EQ(renderer->_instanceRenderingCount, 3);
}

TEST_F(InstanceRendererTest, CapacityIsClampedToTheStorageLimitIn64Bits) {
    // Times 69 slots this is 138 billion instances, far beyond the 32-bit range of about 2.1
    // billion, so a product formed in 32 bits would wrap before it could be compared with the
    // limit.
    renderer->maxInstancesPerChunk = 2000000000;
    Start();
    Register(Fill(MakePrefab("Grass"), {{0, 0}}, 3));
    container->BuildChunks();
    ASSERT_TRUE(renderer->_isSetup);
    // Checked with the 128-byte transform record, the largest of the per-instance records, and
    // widened first so that the check itself cannot overflow.
    EXPECT_LE(static_cast<std::uint64_t>(renderer->instanceBufferSize) * 128,
              eng::GraphicsBuffer::MaxStorageBlockBytes());
    EXPECT_TRUE(renderer->_transformBuffer->IsValid());
    bool warned = false;
    for (const auto& w : warnings)
        warned = warned || w.find("exceed the GPU's storage limit") != std::string::npos;
    EXPECT_TRUE(warned);
    // The clamp only lowers the capacity; the three instances still fit and are all drawn.
    EXPECT_EQ(renderer->_instanceRenderingCount, 3);
}

TEST_F(InstanceRendererTest, NothingIsSetUpWithoutPrefabs) {
    Start();
    EXPECT_FALSE(renderer->_isSetup);
    eng::TransientDraws::Clear();
    auto* camera = eng::GameObject::Create("Cam")->AddComponent<eng::Camera>();
    eng::ScriptableRenderContext context;
    // Render() must also cope with a renderer that was never set up, and then queues nothing.
    renderer->Render(context, *camera);
    EXPECT_TRUE(eng::TransientDraws::current().empty());
}

}  // namespace
}  // namespace zizartest

namespace zizartest {
namespace {

TEST_F(InstanceRendererTest, FrustumCullingKeepsOnlyTheChunksTheMainCameraSees) {
    renderer->center = nullptr;
    renderer->frustumCulling = true;
    auto* cameraObject = eng::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    // Above the middle of chunk (0, 0), which covers 0 to 16 on both axes. The other filled chunks
    // begin at 32 or end at -16, so a narrow view straight down stays well clear of them.
    cameraObject->transform()->SetPosition({8, 30, 8});
    cameraObject->transform()->SetRotation(eng::Quaternion::Euler(90, 0, 0));  // straight down
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 6;
    Start();
    Register(Fill(MakePrefab("Grass"), {{0, 0}, {2, 0}, {-2, 0}, {0, 2}}, 2));
    renderer->Update();
    container->BuildChunks();
    EXPECT_EQ(renderer->_chunkRenderingCount, 1) << "only the chunk under the camera";
    EXPECT_EQ(renderer->_renderChunkIndexByCoords.count({0, 0}), 1u);
    renderer->frustumCulling = false;
    // Turning culling off takes effect with the next Update(), without a new build: the three
    // chunks outside the view are within the render distance and join the first.
    renderer->Update();
    EXPECT_EQ(renderer->_chunkRenderingCount, 4);
}

}  // namespace
}  // namespace zizartest
