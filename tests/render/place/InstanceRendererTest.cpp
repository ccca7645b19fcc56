// The instance renderer: the slot layout, streaming with slot reuse, the per-chunk cap, index lists and draw
// arguments, the queued draws per camera, the capacity limit, and freeing everything (buffers and material
// copies) when disabled.

#include "render/place/ZizarTestSupport.h"

#include "engine/gfx/GraphicsBuffer.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "render/place/InstanceRenderer.h"

#include <cstring>

namespace zizartest {
namespace {

class InstanceRendererTest : public ZizarTest {
protected:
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
    void Start() {
        root->SetActive(true);
        container->BuildChunks();
    }
    // One generator per chunk listed, with `count` samples spread inside it.
    InstanceGenerator* Fill(std::shared_ptr<InstancePrefab> prefab, std::vector<ChunkKey> keys, int count) {
        auto* g = MakeGenerator("G" + std::to_string(++made_), {0, 0, 0}, {5, 5, 5}, std::move(prefab),
                                MakeProfile(1.0f, 0));
        std::vector<WorldSample> samples;
        for (const ChunkKey& k : keys)
            for (int i = 0; i < count; ++i)
                samples.push_back(SampleAt(16.0f * k.x + 0.001f * (i % 10000), 0, 16.0f * k.y + 8));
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
    EXPECT_EQ(renderer->instanceBufferSize, 345000);
    EXPECT_EQ(renderer->_transformBuffer->sizeBytes(), 44160000u);
    EXPECT_EQ(renderer->_spriteBuffer->sizeBytes(), 5520000u);
    EXPECT_EQ(renderer->_indexBuffer->sizeBytes(), 1380000u);
    EXPECT_EQ(renderer->_commandBuffer->sizeBytes(), 20u);
}

TEST_F(InstanceRendererTest, MovingTheCentreOneChunkReusesTheFreedSlots) {
    renderer->renderDistance = 10;
    renderer->logChunkChanges = true;
    Start();
    auto prefab = MakePrefab("Grass");
    std::vector<ChunkKey> keys;
    for (int x = -6; x <= 6; ++x) keys.push_back({x, 0});
    Register(Fill(prefab, keys, 2));
    centre->SetPosition({8, 0, 8});
    renderer->Update();
    container->BuildChunks();  // rebuilds the renderer (Setup) around the centre
    // Chunks -2..2 on the row are in reach (offsets with i^2 + j^2 <= 4).
    EXPECT_EQ(renderer->_chunkRenderingCount, 5);
    EXPECT_EQ(renderer->_instanceRenderingCount, 10);
    const int slotOfMinus2 = renderer->_renderChunkIndexByCoords.at({-2, 0});
    centre->SetPosition({24, 0, 8});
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
    renderer->Update();
    EXPECT_EQ(renderer->_transformBuffer->version(), version);
}

TEST_F(InstanceRendererTest, AChunkOverTheCapDrawsTheCapAndWarnsOnce) {
    Start();
    Register(Fill(MakePrefab("Grass"), {{0, 0}}, 6000));
    container->BuildChunks();
    EXPECT_EQ(renderer->_instanceRenderingCount, 5000);
    int capWarnings = 0;
    for (const auto& w : warnings)
        capWarnings += w == "Maximum instance count per chunk reached. Some instances will not be rendered.";
    EXPECT_EQ(capWarnings, 1);
    EXPECT_EQ(renderer->_commandData[0].instanceCount, 5000u);
}

TEST_F(InstanceRendererTest, IndexListsAreContiguousRunsPerPrefab) {
    Start();
    auto grass = MakePrefab("Grass");
    auto rocks = MakePrefab("Rocks");
    Register(Fill(grass, {{0, 0}, {1, 0}}, 3));
    Register(Fill(rocks, {{0, 0}}, 2));
    container->BuildChunks();
    ASSERT_EQ(renderer->_prefabs.size(), 2u);
    const auto& a = renderer->_prefabs[0];
    const auto& b = renderer->_prefabs[1];
    EXPECT_EQ(a.instanceCount + b.instanceCount, 8);
    float startA = -1, startB = -1;
    eng::PropertySheet::ToFloat(*a.renderParams.matProps.Find(InstanceRenderer::IndexBufferStartID()),
                                startA);
    eng::PropertySheet::ToFloat(*b.renderParams.matProps.Find(InstanceRenderer::IndexBufferStartID()),
                                startB);
    EXPECT_EQ(startA, 0.0f);
    EXPECT_EQ(startB, static_cast<float>(a.instanceCount));
    // Each index names a filled entry of its prefab's slot range.
    for (int k = 0; k < a.instanceCount + b.instanceCount; ++k) {
        const int entry = renderer->_indexArray[static_cast<std::size_t>(k)];
        EXPECT_GE(entry, 0);
        EXPECT_LT(entry, renderer->instanceBufferSize);
    }
    // One argument record per prefab: the mesh's index count and its instances.
    EXPECT_EQ(renderer->_commandData[0].indexCountPerInstance, 3u);
    EXPECT_EQ(renderer->_commandData[0].instanceCount + renderer->_commandData[1].instanceCount, 8u);
    EXPECT_EQ(renderer->_commandData[0].startIndex, 0u);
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
    eng::TransientDraws::Clear();
    eng::ScriptableRenderContext context;
    renderer->Render(context, *camera);
    ASSERT_EQ(eng::TransientDraws::current().size(), 1u) << "a prefab with mask 0 is not drawn";
    const auto& q = eng::TransientDraws::current()[0];
    EXPECT_EQ(q.camera, camera);
    EXPECT_EQ(q.mesh, grass->mesh);
    EXPECT_EQ(q.arguments, renderer->_commandBuffer);
    EXPECT_EQ(q.argumentsRecord, 0);
    EXPECT_TRUE(q.material->IsKeywordEnabled("_PLACE_INSTANCING"));
    EXPECT_NE(q.material, grass->material) << "every renderer draws with its own copy";
    eng::TransientDraws::ClearCamera(camera);
    EXPECT_TRUE(eng::TransientDraws::current().empty());
    const eng::Vector4 fade = eng::Shader::GetGlobalVector(InstanceRenderer::InstanceRendererFadeParamsID());
    EXPECT_FLOAT_EQ(fade.x, 50.0f);
    EXPECT_FLOAT_EQ(fade.y, 0.9f);
}

TEST_F(InstanceRendererTest, DisablingFreesBuffersAndMaterialCopies) {
    const int before = eng::GraphicsBuffer::LiveCount();
    Start();
    Register(Fill(MakePrefab("Grass"), {{0, 0}}, 3));
    container->BuildChunks();
    ASSERT_TRUE(renderer->_isSetup);
    std::weak_ptr<eng::Material> copy = renderer->_prefabs[0].renderParams.material;
    // Every rebuild replaces the copies; the old ones go.
    container->_chunksToBuild.insert({0, 0});
    container->BuildChunks();
    EXPECT_TRUE(copy.expired());
    copy = renderer->_prefabs[0].renderParams.material;
    EXPECT_EQ(eng::GraphicsBuffer::LiveCount(), before + 4);
    renderer->SetEnabled(false);
    EXPECT_TRUE(copy.expired());
    EXPECT_EQ(eng::GraphicsBuffer::LiveCount(), before);
    EXPECT_FALSE(renderer->_isSetup);
    renderer->SetEnabled(true);
    EXPECT_TRUE(renderer->_isSetup);
    EXPECT_EQ(renderer->_instanceRenderingCount, 3);
}

TEST_F(InstanceRendererTest, CapacityIsClampedToTheStorageLimitIn64Bits) {
    renderer->maxInstancesPerChunk = 2000000000;
    Start();
    Register(Fill(MakePrefab("Grass"), {{0, 0}}, 3));
    container->BuildChunks();
    ASSERT_TRUE(renderer->_isSetup);
    EXPECT_LE(static_cast<std::uint64_t>(renderer->instanceBufferSize) * 128,
              eng::GraphicsBuffer::MaxStorageBlockBytes());
    EXPECT_TRUE(renderer->_transformBuffer->IsValid());
    bool warned = false;
    for (const auto& w : warnings)
        warned = warned || w.find("exceed the GPU's storage limit") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(renderer->_instanceRenderingCount, 3);
}

TEST_F(InstanceRendererTest, NothingIsSetUpWithoutPrefabs) {
    Start();
    EXPECT_FALSE(renderer->_isSetup);
    eng::TransientDraws::Clear();
    auto* camera = eng::GameObject::Create("Cam")->AddComponent<eng::Camera>();
    eng::ScriptableRenderContext context;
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
    renderer->Update();
    EXPECT_EQ(renderer->_chunkRenderingCount, 4);
}

}  // namespace
}  // namespace zizartest
