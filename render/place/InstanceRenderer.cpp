/*
 * Draws the container's placed instances around a moving centre, one indirect draw per prefab.
 * Setup lays out a fixed number of slots, each owning an equal run of records that is mirrored in
 * CPU arrays, structured buffers and a float texture. UpdateChunks then moves chunks in and out of
 * those slots as the centre or frustum moves, and when something changed it has BuildIndices list
 * the live records and SetCommandBuffer turn the counts into draw arguments. Render only queues
 * draws from that state for the camera at hand. The centre and frustum camera must be refreshed
 * before UpdateChunks, and nothing runs until Setup has succeeded.
 */
#include "render/place/InstanceRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/gfx/scene/Mesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantrel::zizar {

// The name is resolved on the first call and the static keeps the id for later ones. The accessors
// below work the same way.
int InstanceRenderer::TransformBufferID() {
    static const int id = eng::Shader::PropertyToID("_TransformBuffer");
    return id;
}
int InstanceRenderer::SpriteBufferID() {
    static const int id = eng::Shader::PropertyToID("_SpriteBuffer");
    return id;
}
int InstanceRenderer::IndexBufferID() {
    static const int id = eng::Shader::PropertyToID("_IndexBuffer");
    return id;
}
int InstanceRenderer::IndexBufferStartID() {
    static const int id = eng::Shader::PropertyToID("_IndexBufferStart");
    return id;
}
int InstanceRenderer::InstanceRendererCenterID() {
    static const int id = eng::Shader::PropertyToID("_InstanceRendererCenter");
    return id;
}
int InstanceRenderer::InstanceRendererFadeParamsID() {
    static const int id = eng::Shader::PropertyToID("_InstanceRendererFadeParams");
    return id;
}

int InstanceRenderer::BatchSizeID() {
    static const int id = eng::Shader::PropertyToID("_PlaceBatchSize");
    return id;
}
int InstanceRenderer::InstanceTextureID() {
    static const int id = eng::Shader::PropertyToID("_PlaceInstanceTexture");
    return id;
}
int InstanceRenderer::IndexTextureID() {
    static const int id = eng::Shader::PropertyToID("_PlaceIndexTexture");
    return id;
}
int InstanceRenderer::InstanceCountID() {
    static const int id = eng::Shader::PropertyToID("_PlaceInstanceCount");
    return id;
}

int InstanceRenderer::NearCountID() {
    static const int id = eng::Shader::PropertyToID("_PlaceNearCount");
    return id;
}
int InstanceRenderer::NearBatchesID() {
    static const int id = eng::Shader::PropertyToID("_PlaceNearBatches");
    return id;
}
int InstanceRenderer::TrianglesPerCopyID() {
    static const int id = eng::Shader::PropertyToID("_PlaceTrianglesPerCopy");
    return id;
}
int InstanceRenderer::FarShapeID() {
    static const int id = eng::Shader::PropertyToID("_PlaceFarShape");
    return id;
}
int InstanceRenderer::FarColorsID() {
    static const int id = eng::Shader::PropertyToID("_PlaceFarColors");
    return id;
}

namespace {

// Each vertex of the mesh's first submesh as (triangle, corner), when that submesh lists at least two
// triangles and no vertex serves two corners; empty otherwise.
std::vector<std::pair<int, int>> LooseTriangleCorners(const eng::Mesh& mesh) {
    // GetSubMesh(0) below needs a first submesh to exist.
    if (mesh.subMeshCount() <= 0) return {};
    const eng::SubMeshDescriptor& sub = mesh.GetSubMesh(0);
    if (sub.topology != eng::MeshTopology::Triangles) return {};
    const std::vector<int> indices = mesh.GetIndices(0);
    const std::size_t v = mesh.vertices().size();
    // Six indices make the two triangles required; a count that is not a multiple of three leaves
    // a broken last triangle.
    if (indices.size() < 6 || indices.size() % 3 != 0) return {};
    // The pair (-1, -1) marks a vertex the first submesh does not use. Such entries stay in the
    // result, so callers have to test for a negative value.
    std::vector<std::pair<int, int>> corners(v, {-1, -1});
    for (std::size_t k = 0; k < indices.size(); ++k) {
        // The base vertex is added in 64 bits so the sum cannot wrap before the range test. One
        // index outside the vertex array rejects the whole mesh.
        const long long at = static_cast<long long>(indices[k]) + sub.baseVertex;
        if (at < 0 || at >= static_cast<long long>(v)) return {};
        auto& c = corners[static_cast<std::size_t>(at)];
        // A vertex that already has a corner is shared, so the triangles are not loose. A quad
        // indexed 0 1 2 0 2 3 fails here at its fourth index, because vertex 0 is taken.
        if (c.first >= 0) return {};
        // Index position 7 gives triangle 2, corner 1.
        c = {static_cast<int>(k / 3), static_cast<int>(k % 3)};
    }
    return corners;
}

}  // namespace

// Condenses the template into one averaged triangle, with one matrix column per corner. On false
// the three outputs are left as they were, so the caller sets its own fallback.
bool InstanceRenderer::FarVariantOf(const eng::Mesh& mesh, int& triangles, eng::Matrix4x4& shape,
                                    eng::Matrix4x4& colors) {
    const auto corners = LooseTriangleCorners(mesh);
    if (corners.empty()) return false;
    // Per corner of the template's triangles: mean height, mean distance from the upright axis, mean
    // colour (white where the mesh has none; alpha is the sway weight).
    float height[3] = {0, 0, 0}, reach[3] = {0, 0, 0};
    eng::Color colour[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    int count[3] = {0, 0, 0};
    const auto& positions = mesh.vertices();
    const auto& meshColours = mesh.colors();
    // Vertex colours count only when there is exactly one per vertex; otherwise indexing them by
    // vertex would be wrong.
    const bool coloured = meshColours.size() == positions.size();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const int k = corners[i].second;
        // Vertices outside the first submesh would distort the means.
        if (k < 0) continue;
        const eng::Vector3& p = positions[i];
        height[k] += p.y;
        reach[k] += std::sqrt(p.x * p.x + p.z * p.z);
        const eng::Color c = coloured ? meshColours[i] : eng::Color(1, 1, 1, 1);
        colour[k] = {colour[k].r + c.r, colour[k].g + c.g, colour[k].b + c.b, colour[k].a + c.a};
        ++count[k];
    }
    for (int k = 0; k < 3; ++k) {
        const float n = static_cast<float>(std::max(1, count[k]));
        height[k] /= n;
        reach[k] /= n;
        colour[k] = {colour[k].r / n, colour[k].g / n, colour[k].b / n, colour[k].a / n};
    }
    // The highest corner is the tip, on the axis; the other two spread left and right of it.
    const int tip = height[1] >= height[0] && height[1] >= height[2] ? 1 : (height[0] >= height[2] ? 0 : 2);
    // The first corner that is not the tip goes to the negative side, and the flip below sends the
    // second to the positive side. With corner 1 as the tip, corner 0 lands at -reach[0] and
    // corner 2 at +reach[2].
    float side = -1.0f;
    shape = eng::Matrix4x4::zero();
    colors = eng::Matrix4x4::zero();
    for (int k = 0; k < 3; ++k) {
        float across = 0.0f;
        if (k != tip) {
            across = side * reach[k];
            side = 1.0f;
        }
        // The column holds x, y and the sway weight in z. The shape is flat, so no depth is
        // stored.
        shape.SetColumn(k, {across, height[k], colour[k].a, 0.0f});
        colors.SetColumn(k, {colour[k].r, colour[k].g, colour[k].b, colour[k].a});
    }
    triangles = static_cast<int>(mesh.GetIndices(0).size() / 3);
    return true;
}

// Gives the number of whole copies that fit the vertex budget. A mesh larger than the budget
// divides to 0 and is raised to one copy, while a tiny mesh is capped at kMaxBatchCopies.
int InstanceRenderer::BatchSizeFor(const eng::Mesh& mesh) {
    // An empty mesh counts as one vertex, which keeps the division below defined.
    const int vertices = std::max<int>(1, static_cast<int>(mesh.vertices().size()));
    return std::clamp(kBatchVertices / vertices, 1, kMaxBatchCopies);
}

// Joins several copies of the template's first submesh into one mesh, so that one GPU instance
// draws many placed instances. Returns null when there is no submesh or no vertex; Setup then
// falls back to a batch size of 1.
std::shared_ptr<eng::Mesh> InstanceRenderer::BuildBatchMesh(const eng::Mesh& mesh, int copies) {
    if (mesh.subMeshCount() <= 0 || mesh.vertices().empty()) return nullptr;
    copies = std::max(1, copies);
    const std::size_t v = mesh.vertices().size();
    // Every channel of the template's length, repeated.
    auto repeat = [&](const auto& source) {
        std::remove_cvref_t<decltype(source)> out;
        // A channel that is missing or of another length comes back empty, and the optional
        // channels below are then not set at all.
        if (source.size() != v) return out;
        out.reserve(v * static_cast<std::size_t>(copies));
        for (int c = 0; c < copies; ++c) out.insert(out.end(), source.begin(), source.end());
        return out;
    };
    auto batch = std::make_shared<eng::Mesh>(mesh.name + " (batch)");
    // 16-bit indices no longer suffice above 65535 vertices. The format is chosen before the
    // indices are set.
    if (v * static_cast<std::size_t>(copies) > 65535) batch->SetIndexFormat(eng::IndexFormat::UInt32);
    batch->SetVertices(repeat(mesh.vertices()));
    if (auto n = repeat(mesh.normals()); !n.empty()) batch->SetNormals(n);
    if (auto t = repeat(mesh.tangents()); !t.empty()) batch->SetTangents(t);
    if (auto col = repeat(mesh.colors()); !col.empty()) batch->SetColors(col);
    for (int channel = 0; channel < 3; ++channel)
        if (auto uv = repeat(mesh.uv(channel)); !uv.empty()) batch->SetUVs(channel, std::span(uv));
    // UV set 3: x = the copy's number; y = 3 x triangle + corner of the vertex within the copy, for templates
    // of loose triangles (their far batches draw one far triangle per template triangle), else 0.
    const auto corners = LooseTriangleCorners(mesh);
    std::vector<eng::Vector2> copyNumbers;
    copyNumbers.reserve(v * static_cast<std::size_t>(copies));
    for (int c = 0; c < copies; ++c)
        for (std::size_t i = 0; i < v; ++i) {
            // Triangle 4, corner 2 is stored as 14, from which 14 / 3 and 14 % 3 give both back.
            // Triangle 0, corner 0 is also 0, so the code means something only for templates of
            // loose triangles.
            const float code = corners.empty() || corners[i].first < 0
                                   ? 0.0f
                                   : static_cast<float>(3 * corners[i].first + corners[i].second);
            copyNumbers.push_back({static_cast<float>(c), code});
        }
    // Set 3 is taken by the copy data. The loop above carries over sets 0 to 2 only, so a
    // template's own set 3 is not kept.
    batch->SetUVs(3, std::span<const eng::Vector2>(copyNumbers));
    const eng::SubMeshDescriptor& sub = mesh.GetSubMesh(0);
    std::vector<int> source = mesh.GetIndices(0);
    // The base vertex is folded in here because the batch's index list is built from absolute
    // vertex numbers. With 24 vertices, index 5 becomes 53 in copy 2.
    for (int& i : source) i += sub.baseVertex;
    std::vector<int> indices;
    indices.reserve(source.size() * static_cast<std::size_t>(copies));
    for (int c = 0; c < copies; ++c)
        for (int i : source) indices.push_back(i + c * static_cast<int>(v));
    batch->SetIndices(indices, sub.topology, 0);
    batch->RecalculateBounds();
    return batch;
}

// A copy takes the settings only; buffers and slots are built by its own Setup.
InstanceRenderer::InstanceRenderer(const InstanceRenderer& o)
    : eng::Behaviour(o),
      _container(o._container),
      center(o.center),
      renderDistance(o.renderDistance),
      renderDistanceFadeStart(o.renderDistanceFadeStart),
      frustumCulling(o.frustumCulling),
      frustumProvider(o.frustumProvider),
      maxInstancesPerChunk(o.maxInstancesPerChunk),
      pretendPlayMode(o.pretendPlayMode),
      alwaysDrawGizmos(o.alwaysDrawGizmos),
      logChunkChanges(o.logChunkChanges),
      farChunkDistance(o.farChunkDistance) {}

// Looks for the container on the same game object and keeps what it finds. While there is none,
// the search is repeated on each call, so one added later is picked up.
InstanceContainer* InstanceRenderer::GetContainer() {
    if (!_container) _container = gameObject()->GetComponent<InstanceContainer>();
    return _container.get();
}

// Lists the chunk offsets inside a disc around the centre's chunk. The length of the list becomes
// the number of slots, so it must be computed before Setup allocates. The added diagonal leaves
// room for a centre anywhere in its own chunk. With x = 2.5, the loops run from -3 to 3; (2, 1)
// stays since 5 < 6.25, (2, 2) goes since 8 is not, and 21 offsets remain.
void InstanceRenderer::CalculateNeighbourhoodCoords() {
    const float x = (renderDistance + InstanceContainer::chunkDiagonal) /
                    static_cast<float>(InstanceContainer::chunkSize);
    const int e = static_cast<int>(std::ceil(x));
    _relativeNeighbourhoodCoords.clear();
    for (int i = -e; i <= e; ++i)
        for (int j = -e; j <= e; ++j)
            if (static_cast<float>(i * i + j * j) < x * x) _relativeNeighbourhoodCoords.push_back({i, j});
}

// Empties arrays, buffers, textures and slots; clearing a vector alone would keep its memory,
// hence the shrinking. It can run on an already empty renderer. It leaves _isSetup alone, so a
// caller that keeps the object alive has to clear that flag itself.
void InstanceRenderer::Dispose() {
    _nativeTransformData.clear();
    _nativeTransformData.shrink_to_fit();
    _nativeSpriteData.clear();
    _nativeSpriteData.shrink_to_fit();
    _indexArray.clear();
    _indexArray.shrink_to_fit();
    _commandBuffer.reset();
    _indexBuffer.reset();
    _transformBuffer.reset();
    _spriteBuffer.reset();
    _instanceTexture.reset();
    _indexTexture.reset();
    // The material copies of the last setup go with it.
    for (RenderPrefab& p : _prefabs) p.renderParams.material.reset();
    _prefabs.clear();
    _renderChunks.clear();
    _renderChunkIndexByCoords.clear();
    while (!_renderChunkIndexNextFree.empty()) _renderChunkIndexNextFree.pop();
    _coordsToRender.clear();
    _commandData.clear();
}

// Rebuilds all slots and buffers from the container's present state. It is also the handler of
// onContainerUpdated, so a reported change to the container discards every slot and fills them
// again.
void InstanceRenderer::Setup() {
    // 1. From scratch.
    Dispose();
    // Cleared before the early return below, so that with no container or no prefabs both Update
    // and Render stay idle.
    _isSetup = false;
    // 2. Nothing to draw.
    InstanceContainer* c = GetContainer();
    if (!c || c->registeredPrefabs.empty()) return;
    // 3. Slot layout.
    CalculateNeighbourhoodCoords();
    const int n = static_cast<int>(_relativeNeighbourhoodCoords.size());
    const int p = static_cast<int>(c->registeredPrefabs.size());
    // 4. Slots, the key map and the free stack (slot 0 on top).
    _coordsToRender.reserve(static_cast<std::size_t>(n));
    // One slot per offset is enough, since the chunks in range at one time come from distinct
    // offsets.
    _renderChunks.assign(static_cast<std::size_t>(n), RenderChunk{});
    for (RenderChunk& rc : _renderChunks) {
        // These tables are indexed by prefab number in BuildChunk and BuildIndices, so their
        // length must match _prefabs.
        rc.instanceCountByPrefab.assign(static_cast<std::size_t>(p), 0);
        rc.instanceStartByPrefab.assign(static_cast<std::size_t>(p), 0);
    }
    for (int s = n - 1; s >= 0; --s) _renderChunkIndexNextFree.push(s);
    // 5. Capacity in 64 bits, kept within what a storage block may hold.
    maxInstancesPerChunk = std::max(1, maxInstancesPerChunk);
    // The limit is counted in transform records of the structured buffer. The product tested below
    // is 64-bit, because the instances per chunk times the slots may exceed an int.
    const std::int64_t limitRecords = static_cast<std::int64_t>(eng::GraphicsBuffer::MaxStorageBlockBytes()) /
                                      IndirectBufferData::Transform::Size();
    std::int64_t perChunk = maxInstancesPerChunk;
    if (perChunk * n > limitRecords) {
        // With a limit of 1000 records and 21 slots, a wish for 100 per chunk becomes 47, which
        // uses 987 records. The floor of one keeps each slot from being empty.
        perChunk = std::max<std::int64_t>(1, limitRecords / n);
        eng::Log::Warning(
            fmt::format("Instance Renderer: {} instances per chunk in {} slots exceed the GPU's storage "
                        "limit; using {} per chunk.",
                        maxInstancesPerChunk, n, perChunk));
        // The lowered value goes back into the setting because BuildChunk computes a slot's first
        // record from it. The field therefore keeps the reduced number after this call.
        maxInstancesPerChunk = static_cast<int>(perChunk);
    }
    instanceBufferSize = perChunk * n;
    const auto size = static_cast<std::size_t>(instanceBufferSize);
    // The index list needs no more than one entry per record, since a record belongs to one slot
    // and one prefab at a time.
    _indexArray.assign(size, 0);
    _nativeTransformData.resize(size);
    _nativeSpriteData.resize(size);
    // At most the storage limit's records, so the count fits an int.
    const int records = static_cast<int>(instanceBufferSize);
    _transformBuffer = std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::Structured, records,
                                                             IndirectBufferData::Transform::Size());
    _spriteBuffer = std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::Structured, records,
                                                          IndirectBufferData::Sprite::Size());
    _indexBuffer = std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::Structured, records, 4);
    // Rounds up to whole rows: if a row held 256 records, 600 records would need 3 rows.
    const int textureRows = (records + kInstanceTextureRecordsPerRow - 1) / kInstanceTextureRecordsPerRow;
    _instanceTexture = std::make_shared<eng::Texture2D>(kInstanceTextureRecordsPerRow * kTexelsPerRecord,
                                                        std::max(1, textureRows),
                                                        eng::GraphicsFormat::R32G32B32A32_SFloat, false);
    _instanceTexture->name = "Instance Records";
    // The texels are raw numbers; linear filtering would blend one record with its neighbours. The
    // index texture needs point filtering for the same reason.
    _instanceTexture->filterMode = eng::FilterMode::Point;
    _indexTexture = std::make_shared<eng::Texture2D>(
        kIndexTextureWidth, std::max(1, (records + kIndexTextureWidth - 1) / kIndexTextureWidth),
        eng::GraphicsFormat::R32_SFloat, false);
    _indexTexture->name = "Instance Indices";
    _indexTexture->filterMode = eng::FilterMode::Point;
    // 6. Draw state per prefab.
    _prefabs.resize(static_cast<std::size_t>(p));
    for (int i = 0; i < p; ++i) {
        RenderPrefab& rp = _prefabs[static_cast<std::size_t>(i)];
        rp.prefab = c->registeredPrefabs[static_cast<std::size_t>(i)];
        rp.renderParams = rp.prefab->GetNewRenderParams();
        // One fixed box serves the whole draw, wherever its instances lie. Selection by distance
        // and frustum is done per chunk in UpdateChunks instead.
        rp.renderParams.worldBounds = eng::Bounds(eng::Vector3::zero(), {10000, 10000, 10000});
        rp.renderParams.matProps.SetBuffer(TransformBufferID(), _transformBuffer);
        rp.renderParams.matProps.SetBuffer(SpriteBufferID(), _spriteBuffer);
        rp.renderParams.matProps.SetBuffer(IndexBufferID(), _indexBuffer);
        rp.renderParams.matProps.SetTexture(InstanceTextureID(), _instanceTexture);
        rp.renderParams.matProps.SetTexture(IndexTextureID(), _indexTexture);
        if (rp.renderParams.material) {
            rp.renderParams.material->name =
                rp.prefab->material ? rp.prefab->material->name : rp.prefab->name;
            // A starting value only. BuildIndices writes the actual offset under the same id into
            // matProps each time the list is rebuilt.
            rp.renderParams.material->SetFloat(IndexBufferStartID(), static_cast<float>(i * n));
            rp.renderParams.material->EnableKeyword(PlaceInstancingKeyword);
        }
        rp.chunkCount = 0;
        if (rp.prefab->mesh) {
            rp.batchSize = BatchSizeFor(*rp.prefab->mesh);
            rp.batchMesh = BuildBatchMesh(*rp.prefab->mesh, rp.batchSize);
            // Without a batch mesh the template itself is drawn, which holds a single copy.
            if (!rp.batchMesh) rp.batchSize = 1;
            // The tests run left to right, so FarVariantOf is reached only with a batch mesh and a
            // prefab that asks for far triangles. A count of 0 tells BuildIndices not to separate
            // near from far slots.
            if (!rp.batchMesh || !rp.prefab->farTriangle ||
                !FarVariantOf(*rp.prefab->mesh, rp.trianglesPerCopy, rp.farShape, rp.farColors))
                rp.trianglesPerCopy = 0;
        }
        // Set for prefabs without a mesh too, so the property block is complete for each entry.
        rp.renderParams.matProps.SetFloat(BatchSizeID(), static_cast<float>(rp.batchSize));
        rp.renderParams.matProps.SetFloat(TrianglesPerCopyID(), static_cast<float>(rp.trianglesPerCopy));
        rp.renderParams.matProps.SetMatrix(FarShapeID(), rp.farShape);
        rp.renderParams.matProps.SetMatrix(FarColorsID(), rp.farColors);
    }
    // 7. Argument records.
    _isSetup = true;
    // There is one argument record per prefab, in the order of _prefabs. The flag above has to be
    // true by now, as UpdateChunks returns at once without it.
    _commandBuffer = std::make_shared<eng::GraphicsBuffer>(
        eng::GraphicsBuffer::Target::IndirectArguments, p,
        static_cast<int>(sizeof(eng::GraphicsBuffer::IndirectDrawIndexedArgs)));
    // Zeroed records have an instance count of 0, which makes Render skip the prefab until
    // SetCommandBuffer fills them.
    _commandData.assign(static_cast<std::size_t>(p), {});
    // 8. Stream.
    UpdateChunks();
}

// Compares the chunks wanted now with those held in slots, then releases, fills and reindexes only
// what differs. It runs at the end of Setup and from Update, and relies on _center and
// _frustumProvider having been refreshed by then.
void InstanceRenderer::UpdateChunks() {
    InstanceContainer* c = GetContainer();
    if (!c || !_isSetup) return;
    // 1. The flattened centre and the frustum.
    _center.y = 0.0f;
    std::array<eng::Vector4, 6> planes{};
    // With culling off or no camera found, this is null and chunks are selected by distance alone.
    eng::Camera* frustumCamera = frustumCulling ? _frustumProvider.get() : nullptr;
    if (frustumCamera)
        planes = eng::Culling::ExtractPlanes(frustumCamera->projectionMatrix() *
                                             frustumCamera->worldToCameraMatrix());
    // 2. Chunks in range, in slot-layout order.
    const ChunkKey centreKey = InstanceContainer::GetChunkCoordinate(_center);
    // The offsets were measured from chunk to chunk; this test uses the same radius from the true
    // centre, so it trims chunks the offset disc lets through.
    const float reach = renderDistance + InstanceContainer::chunkDiagonal;
    _coordsToRender.clear();
    for (const ChunkKey& offset : _relativeNeighbourhoodCoords) {
        const ChunkKey key = centreKey + offset;
        auto it = c->chunks.find(key);
        if (it == c->chunks.end()) continue;
        // The centre was flattened to height 0, so the height of the chunk's bounds centre counts
        // towards this distance.
        const eng::Vector3 d = it->second.bounds.center - _center;
        if (d.sqrMagnitude() > reach * reach) continue;
        if (frustumCamera && !eng::Culling::Intersects(planes, it->second.bounds)) continue;
        _coordsToRender.push_back(key);
    }
    // 3. Visibility.
    for (RenderChunk& rc : _renderChunks) rc.visible = false;
    // Only chunks that already hold a slot are marked here. Those without one are handled in step
    // 5.
    for (const ChunkKey& key : _coordsToRender) {
        auto slot = _renderChunkIndexByCoords.find(key);
        if (slot != _renderChunkIndexByCoords.end())
            _renderChunks[static_cast<std::size_t>(slot->second)].visible = true;
    }
    // 4. Release the slots that left.
    int released = 0;
    for (std::size_t s = 0; s < _renderChunks.size(); ++s) {
        RenderChunk& rc = _renderChunks[s];
        // A free slot is skipped because it is already on the stack; pushing it again would hand
        // the same slot to two chunks.
        if (!rc.rendering || rc.visible) continue;
        // The slot's counts and records stay behind, so readers have to check this flag before
        // using them.
        rc.rendering = false;
        _renderChunkIndexNextFree.push(static_cast<int>(s));
        _renderChunkIndexByCoords.erase(rc.coords);
        ++released;
    }
    // 5. Fill slots for the chunks that came.
    int built = 0;
    for (const ChunkKey& key : _coordsToRender) {
        // A chunk that keeps its slot is not copied again. New contents for it arrive through
        // Setup, not through this loop.
        if (_renderChunkIndexByCoords.count(key)) continue;
        // The stack cannot run dry in normal operation: there are as many slots as offsets, each
        // wanted key comes from a different offset, and the slots no longer wanted were released
        // just before.
        if (_renderChunkIndexNextFree.empty()) {
            eng::Log::Error("No free chunks. This shouldn't happen.");
            break;
        }
        const int slot = _renderChunkIndexNextFree.top();
        _renderChunkIndexNextFree.pop();
        _renderChunkIndexByCoords[key] = slot;
        RenderChunk& rc = _renderChunks[static_cast<std::size_t>(slot)];
        // BuildChunk finds its chunk through these coordinates, so they have to be set before the
        // call.
        rc.coords = key;
        rc.visible = true;
        BuildChunk(slot);
        rc.rendering = true;
        ++built;
    }
    // The far band of every slot, from its key's offset to the centre's chunk: it changes only when the
    // centre enters another chunk, or for the slots just filled.
    bool bandsChanged = !(centreKey == _bandCentre);
    _bandCentre = centreKey;
    if (bandsChanged || built > 0) {
        bandsChanged = false;
        // Squared distances avoid a root. With farChunkDistance 3 the limit is 9, so a chunk at
        // offset (3, 0) is still near and one at (3, 1), with 10, is far. A distance of 0 or less
        // turns the far band off.
        const long long limit = static_cast<long long>(farChunkDistance) * farChunkDistance;
        for (RenderChunk& rc : _renderChunks) {
            if (!rc.rendering) continue;
            const long long dx = static_cast<long long>(rc.coords.x) - centreKey.x;
            const long long dy = static_cast<long long>(rc.coords.y) - centreKey.y;
            const bool far = farChunkDistance > 0 && dx * dx + dy * dy > limit;
            // A refilled slot may still carry the flag of its previous chunk, so comparing and
            // storing it here also corrects that.
            bandsChanged = bandsChanged || far != rc.far;
            rc.far = far;
        }
    }
    // 6. Index list, arguments and statistics when the slot set (or a slot's band) changed.
    if (released == 0 && built == 0 && !bandsChanged) return;
    lastBuilt_ = built;
    lastReleased_ = released;
    // The indices come first because the arguments are computed from the instance and near counts
    // that BuildIndices sets.
    BuildIndices();
    SetCommandBuffer();
    _chunkRenderingCount = 0;
    _instanceRenderingCount = 0;
    _prefabRenderingCount = 0;
    _farInstanceRenderingCount = 0;
    for (const RenderPrefab& rp : _prefabs) {
        // This is the largest chunk count of a single prefab, not the number of slots in use:
        // prefabs present in 5 and 7 chunks give 7.
        _chunkRenderingCount = std::max(_chunkRenderingCount, rp.chunkCount);
        _instanceRenderingCount += rp.instanceCount;
        _farInstanceRenderingCount += rp.instanceCount - rp.nearCount;
        if (rp.instanceCount > 0) ++_prefabRenderingCount;
    }
    // 7. The log line.
    if (logChunkChanges) {
        eng::Log::Info(fmt::format("Chunk buffers updated. Rendering {} ", _instanceRenderingCount) +
                       fmt::format("instances with {} prefabs in {} chunks. ", _prefabRenderingCount,
                                   _chunkRenderingCount) +
                       fmt::format("(+{}/-{})", built, released));
    }
}

// Copies one chunk into the record range its slot owns, with the prefabs packed one after another
// in the order of _prefabs. The CPU arrays are filled first, and the structured buffers and the
// texture are then written from them. The slot's coordinates must already be set.
void InstanceRenderer::BuildChunk(int slot) {
    RenderChunk& rc = _renderChunks[static_cast<std::size_t>(slot)];
    InstanceContainer* c = GetContainer();
    // 1. The chunk.
    auto it = c ? c->chunks.find(rc.coords) : decltype(c->chunks.find(rc.coords)){};
    if (!c || it == c->chunks.end()) {
        eng::Log::Error("Tried to get a chunk that does not exist. This shouldn't happen.");
        return;
    }
    const Chunk& chunk = it->second;
    // 2. The slot's range.
    std::int64_t remaining = maxInstancesPerChunk;
    // With 100 instances per chunk, slot 3 starts at record 300 and must stay below 400.
    std::int64_t next = static_cast<std::int64_t>(slot) * maxInstancesPerChunk;
    // 3. Each prefab's records, as far as the slot holds them.
    for (std::size_t i = 0; i < _prefabs.size(); ++i) {
        std::int64_t n = 0;
        if (const auto* transforms = chunk.TransformsOf(_prefabs[i].prefab.get())) {
            const auto count = static_cast<std::int64_t>(transforms->size());
            // The room is shared by all prefabs of the chunk, and earlier ones are served first.
            // With 100 records and prefabs of 70 and 50 instances, the second gets 30 and the
            // warning is logged.
            if (count > remaining)
                eng::Log::Warning(
                    "Maximum instance count per chunk reached. Some instances will not be rendered.");
            n = std::min(count, remaining);
            if (n > 0) {
                std::copy_n(transforms->begin(), n, _nativeTransformData.begin() + next);
                _transformBuffer->SetData(
                    std::span<const IndirectBufferData::Transform>(_nativeTransformData.data() + next,
                                                                   static_cast<std::size_t>(n)),
                    static_cast<int>(next));
                if (const auto* sprites = chunk.SpritesOf(_prefabs[i].prefab.get())) {
                    // The sprite list may be shorter than the transforms, so the copy stops at the
                    // shorter of the two.
                    const std::int64_t ns =
                        std::min<std::int64_t>(n, static_cast<std::int64_t>(sprites->size()));
                    std::copy_n(sprites->begin(), ns, _nativeSpriteData.begin() + next);
                    _spriteBuffer->SetData(std::span<const IndirectBufferData::Sprite>(
                                               _nativeSpriteData.data() + next, static_cast<std::size_t>(ns)),
                                           static_cast<int>(next));
                }
            }
        }
        // Stored even when the prefab has no instances here, because the slot may still hold the
        // figures of the chunk before.
        rc.instanceStartByPrefab[i] = static_cast<int>(next);
        rc.instanceCountByPrefab[i] = static_cast<int>(n);
        // Reads the CPU arrays, so it has to follow both copies above.
        WriteInstanceTexels(next, n);
        next += n;
        remaining -= n;
    }
    // 4. The slot's rows of the record texture.
    const std::int64_t first = static_cast<std::int64_t>(slot) * maxInstancesPerChunk;
    // Skips the upload when no record was written; otherwise next - 1 is the last one written.
    if (next > first && _instanceTexture) {
        const auto firstRow = static_cast<int>(first / kInstanceTextureRecordsPerRow);
        // Using next itself would touch one row too many when the data ends exactly at a row's
        // end. The first and last rows may also hold records of neighbouring slots, which are sent
        // again unchanged.
        const auto lastRow = static_cast<int>((next - 1) / kInstanceTextureRecordsPerRow);
        _instanceTexture->ApplyRows(firstRow, lastRow - firstRow + 1);
    }
}

// Packs each record into 16 floats, four RGBA texels: three rows of the matrix, then the normal
// and height. The matrix's fourth row is left out. This changes only the texture's CPU data;
// BuildChunk uploads the rows afterwards.
void InstanceRenderer::WriteInstanceTexels(std::int64_t first, std::int64_t count) {
    if (!_instanceTexture || count <= 0) return;
    auto* texels = reinterpret_cast<float*>(_instanceTexture->GetRawData().data());
    for (std::int64_t r = first; r < first + count; ++r) {
        const IndirectBufferData::Transform& t = _nativeTransformData[static_cast<std::size_t>(r)];
        const IndirectBufferData::Sprite& sp = _nativeSpriteData[static_cast<std::size_t>(r)];
        // A texture row holds a whole number of records, so they lie back to back and one
        // multiplication finds the start. Within a record, floats 3, 7 and 11 receive matrix
        // elements 12, 13 and 14, the translation.
        float* out = texels + r * kTexelsPerRecord * 4;
        // Rows of the column-major matrix.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) out[row * 4 + col] = t.localToWorldMatrix[col * 4 + row];
        out[12] = sp.normal[0];
        out[13] = sp.normal[1];
        out[14] = sp.normal[2];
        out[15] = sp.height;
    }
}

// Packs the record numbers of all occupied slots into one gapless list, prefab by prefab, so that
// a draw can walk its instances without seeing the holes between slots. It also recounts each
// prefab's chunks and instances, which SetCommandBuffer needs next.
void InstanceRenderer::BuildIndices() {
    std::int64_t running = 0;
    for (std::size_t i = 0; i < _prefabs.size(); ++i) {
        RenderPrefab& rp = _prefabs[i];
        rp.chunkCount = 0;
        rp.instanceCount = 0;
        rp.nearCount = 0;
        // The prefab's part of the list begins where the previous prefab's ended. If the first
        // lists 40 records, the second starts at 40.
        rp.renderParams.matProps.SetFloat(IndexBufferStartID(), static_cast<float>(running));
        // A template with a far variant lists its near slots first, then its far ones; any other lists all
        // its slots in one sweep.
        const bool split = rp.trianglesPerCopy > 0;
        for (int sweep = 0; sweep < (split ? 2 : 1); ++sweep) {
            for (const RenderChunk& rc : _renderChunks) {
                const int n = rc.instanceCountByPrefab[i];
                // Released slots keep their old counts, so without the rendering test their stale
                // records would be drawn.
                if (!rc.rendering || n <= 0) continue;
                // Sweep 0 takes the near slots and sweep 1 the far ones, so a slot is listed once.
                if (split && rc.far != (sweep == 1)) continue;
                const int start = rc.instanceStartByPrefab[i];
                // For a slot part starting at record 300 with 3 instances and a running total of
                // 40, entries 40 to 42 become 300, 301 and 302.
                for (int k = 0; k < n; ++k) _indexArray[static_cast<std::size_t>(running + k)] = start + k;
                running += n;
                rp.instanceCount += n;
                rp.chunkCount += 1;
                // Without a split there is only sweep 0, so all instances count as near and the
                // far count comes out as 0.
                if (sweep == 0) rp.nearCount += n;
            }
        }
    }
    // With nothing listed the old list stays in place; the zero instance counts keep it from being
    // drawn.
    if (running > 0) {
        _indexBuffer->SetData(
            std::span<const std::int32_t>(_indexArray.data(), static_cast<std::size_t>(running)));
        // Record numbers stay below 2^24 (the storage limit), so floats hold them exactly.
        auto* texels = reinterpret_cast<float*>(_indexTexture->GetRawData().data());
        for (std::int64_t k = 0; k < running; ++k)
            texels[k] = static_cast<float>(_indexArray[static_cast<std::size_t>(k)]);
        // Only the rows that hold listed entries are uploaded, rounded up to a whole row.
        _indexTexture->ApplyRows(0,
                                 static_cast<int>((running + kIndexTextureWidth - 1) / kIndexTextureWidth));
    }
}

// Turns the counts from BuildIndices into one indirect draw record per prefab and passes the
// shader the numbers it needs to tell the batches apart.
void InstanceRenderer::SetCommandBuffer() {
    for (std::size_t i = 0; i < _prefabs.size(); ++i) {
        RenderPrefab& rp = _prefabs[i];
        auto& record = _commandData[i];
        // Reset first, so a prefab that fails the test below keeps an instance count of 0 and
        // Render leaves it out.
        record = {};
        if (rp.prefab && rp.prefab->CanBeRendered() && rp.instanceCount > 0 &&
            rp.prefab->mesh->subMeshCount() > 0) {
            // A batch of copies per GPU instance; the shader drops the copies past the last instance.
            const int batch = std::max(1, rp.batchSize);
            // The batch mesh's index count already covers all its copies. The choice of mesh here
            // must agree with the one in Render.
            record.indexCountPerInstance =
                static_cast<std::uint32_t>(rp.batchMesh ? rp.batchMesh->GetSubMesh(0).indexCount
                                                        : rp.prefab->mesh->GetSubMesh(0).indexCount);
            // Near batches hold `batch` instances each; far batches a far triangle per template triangle.
            const std::int64_t far = rp.instanceCount - rp.nearCount;
            // A far batch reuses the same mesh but draws one triangle per instance, so it serves
            // trianglesPerCopy times as many instances as a near batch.
            const std::int64_t perFarBatch =
                static_cast<std::int64_t>(batch) * std::max(1, rp.trianglesPerCopy);
            // Both parts round up. With 16 copies per batch, 40 near instances need 3 batches;
            // with 4 triangles per copy a far batch holds 64, so 100 far instances need 2, giving
            // 5 GPU instances.
            record.instanceCount = static_cast<std::uint32_t>((rp.nearCount + batch - 1) / batch +
                                                              (far + perFarBatch - 1) / perFarBatch);
            rp.renderParams.matProps.SetFloat(InstanceCountID(), static_cast<float>(rp.instanceCount));
            rp.renderParams.matProps.SetFloat(NearCountID(), static_cast<float>(rp.nearCount));
            // Marks where the far batches begin: with 3 near batches, GPU instances 0 to 2 are
            // near and the rest are far.
            rp.renderParams.matProps.SetFloat(NearBatchesID(),
                                              static_cast<float>((rp.nearCount + batch - 1) / batch));
            rp.renderParams.matProps.SetBuffer(TransformBufferID(), _transformBuffer);
            rp.renderParams.matProps.SetBuffer(SpriteBufferID(), _spriteBuffer);
            rp.renderParams.matProps.SetBuffer(IndexBufferID(), _indexBuffer);
        }
    }
    if (!_commandData.empty())
        _commandBuffer->SetData(std::span<const eng::GraphicsBuffer::IndirectDrawIndexedArgs>(_commandData));
}

// Runs at the start of each camera's rendering and queues one draw per prefab that has instances.
// No selection by camera happens here: all cameras get the chunk set that UpdateChunks chose with
// the frustum provider.
void InstanceRenderer::Render(eng::ScriptableRenderContext& /*context*/, eng::Camera& camera) {
    if (!GetContainer() || !_isSetup) return;
    // The centre has height 0 here, as UpdateChunks flattened it.
    eng::Shader::SetGlobalVector(InstanceRendererCenterID(), {_center.x, _center.y, _center.z, 0.0f});
    eng::Shader::SetGlobalVector(InstanceRendererFadeParamsID(),
                                 {renderDistance, renderDistanceFadeStart, 0, 0});
    for (std::size_t i = 0; i < _prefabs.size(); ++i) {
        RenderPrefab& rp = _prefabs[i];
        if (_commandData[i].instanceCount == 0 || !rp.prefab || !rp.prefab->CanBeRendered()) continue;
        const RenderParams& params = rp.renderParams;
        eng::TransientDraw draw;
        // Must be the mesh whose index count went into the argument record, hence the same
        // fallback as in SetCommandBuffer.
        draw.mesh = rp.batchMesh ? rp.batchMesh : rp.prefab->mesh;
        draw.material = params.material;
        draw.worldBounds = params.worldBounds;
        draw.properties = params.matProps;
        draw.layer = params.layer;
        draw.renderingLayerMask = params.renderingLayerMask;
        draw.shadowCasting = params.shadowCastingMode;
        draw.receiveShadows = params.receiveShadows;
        draw.arguments = _commandBuffer;
        // Argument records and prefabs share their order, so the prefab's index selects its
        // record.
        draw.argumentsRecord = static_cast<int>(i);
        draw.camera = &camera;
        draw.label = rp.prefab->mesh->name;
        eng::TransientDraws::Add(std::move(draw));
    }
}

// An assigned centre wins over the main camera; with neither, the world origin is used.
eng::Vector3 InstanceRenderer::GetCenter() const {
    if (center) return center->position();
    if (eng::Camera* main = eng::Camera::main()) return main->transform()->position();
    return eng::Vector3::zero();
}

// The assigned provider is used only together with an assigned centre; otherwise the main camera
// serves for both. The result may be null, and UpdateChunks then skips the frustum test.
eng::Camera* InstanceRenderer::GetFrustumProvider() const {
    if (center && frustumProvider) return frustumProvider.get();
    return eng::Camera::main();
}

// A token of -1 means not subscribed, so repeated calls do nothing more. The container is
// remembered separately because the token belongs to the one it came from, even if _container has
// changed since.
void InstanceRenderer::Unsubscribe() {
    if (renderToken_ >= 0) eng::RenderPipelineManager::beginCameraRendering -= renderToken_;
    renderToken_ = -1;
    if (updatedToken_ >= 0 && subscribedContainer_) subscribedContainer_->onContainerUpdated -= updatedToken_;
    updatedToken_ = -1;
    subscribedContainer_ = nullptr;
}

// The centre and frustum camera are read first because Setup ends by streaming chunks with them.
// Dropping old subscriptions before adding new ones keeps a second enable from registering the
// handlers twice.
void InstanceRenderer::OnEnable() {
    _center = GetCenter();
    _frustumProvider = GetFrustumProvider();
    Setup();
    Unsubscribe();
    renderToken_ = eng::RenderPipelineManager::beginCameraRendering +=
        eng::Bind(this, &InstanceRenderer::Render);
    // With no container at this moment there is no update subscription, and a later Update does
    // not add one.
    if (InstanceContainer* c = GetContainer()) {
        updatedToken_ = c->onContainerUpdated += eng::Bind(this, &InstanceRenderer::Setup);
        subscribedContainer_ = c;
    }
}

// The handlers go first, so that neither rendering nor a container update reaches the emptied
// renderer.
void InstanceRenderer::OnDisable() {
    Unsubscribe();
    Dispose();
    _isSetup = false;
}

void InstanceRenderer::OnDestroy() {
    Unsubscribe();
    Dispose();
}

// Refreshes the centre and camera each frame, even while not set up. Setup may also run from a
// container event and then uses the values stored here.
void InstanceRenderer::Update() {
    _center = GetCenter();
    _frustumProvider = GetFrustumProvider();
    if (_isSetup && GetContainer()) UpdateChunks();
}

void InstanceRenderer::Fields(eng::FieldVisitor& v) {
    v.Field("_container", _container);
    v.Field("center", center);
    v.Field("renderDistance", renderDistance);
    v.Field("renderDistanceFadeStart", renderDistanceFadeStart);
    v.Field("frustumCulling", frustumCulling);
    v.Field("frustumProvider", frustumProvider);
    v.Field("maxInstancesPerChunk", maxInstancesPerChunk);
    // Visited through a local, so a value the visitor writes does not reach the member; Setup
    // alone computes it.
    long long size = instanceBufferSize;
    v.Field("instanceBufferSize", size);
    v.Field("pretendPlayMode", pretendPlayMode);
    v.Field("alwaysDrawGizmos", alwaysDrawGizmos);
    v.Field("logChunkChanges", logChunkChanges);
    v.Field("farChunkDistance", farChunkDistance);
    v.Field("_instanceRenderingCount", _instanceRenderingCount);
    v.Field("_prefabRenderingCount", _prefabRenderingCount);
    v.Field("_chunkRenderingCount", _chunkRenderingCount);
    v.Field("_farInstanceRenderingCount", _farInstanceRenderingCount);
    // Derived from the slot list for display; writing to it changes nothing.
    int slots = static_cast<int>(_renderChunks.size());
    v.Field("slotCount", slots);
    v.Field("_isSetup", _isSetup);
}

}  // namespace vantrel::zizar
