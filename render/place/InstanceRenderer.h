#pragma once
// Draws the store's instances: a fixed set of GPU slots, one per chunk offset within reach of a centre (the
// given transform, else the main camera). Every frame the chunks in range (and, optionally, in a camera's
// frustum) keep or get a slot; slots of chunks that left are freed, and a compact index list per prefab is
// rebuilt when the slot set changed. At the start of each camera's rendering it queues one indexed indirect
// draw per prefab with instances; the draws join every scene pass of that camera whose tag the prefab's
// shader has (the dressing's shaders leave out the opaque pre-pass) and, for prefabs that cast, the shadow
// casters.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gfx/GraphicsBuffer.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "render/place/InstanceContainer.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stack>
#include <vector>

namespace eng {
class Camera;
class Mesh;
class Texture2D;
class ScriptableRenderContext;
class Transform;
}  // namespace eng

namespace vantrel::zizar {

struct RenderChunk {
    bool rendering = false;
    bool visible = false;
    ChunkKey coords;
    std::vector<int> instanceCountByPrefab;
    std::vector<int> instanceStartByPrefab;
    // The chunk lies in the far band around the centre's chunk: templates with a far variant draw it there.
    bool far = false;
};

struct RenderPrefab {
    std::shared_ptr<InstancePrefab> prefab;
    // The template's mesh copied batchSize times, each copy's number in UV set 3: one GPU instance draws a
    // whole batch of dressing instances, so the driver's per-instance cost is paid once per batch.
    std::shared_ptr<eng::Mesh> batchMesh;
    int batchSize = 1;
    // The far variant of a template marked `farTriangle`: one camera-facing triangle per instance, packed
    // trianglesPerCopy to a template copy of the batch (0: the template has none and draws in full
    // everywhere). farShape's column k holds corner k's offset along the camera's right, its height and its
    // sway weight; farColors' column k its colour.
    int trianglesPerCopy = 0;
    eng::Matrix4x4 farShape;
    eng::Matrix4x4 farColors;
    int chunkCount = 0;
    int instanceCount = 0;
    // Of instanceCount, those drawn in full; they come first in the prefab's run of the index list.
    int nearCount = 0;
    RenderParams renderParams;
};

class InstanceRenderer : public eng::Behaviour {
    ENG_COMPONENT(InstanceRenderer)

    static int TransformBufferID();
    static int SpriteBufferID();
    static int IndexBufferID();
    static int IndexBufferStartID();
    static int InstanceRendererCenterID();
    static int InstanceRendererFadeParamsID();
    static int BatchSizeID();
    static int InstanceTextureID();
    static int IndexTextureID();
    // The index list's float copy the vertex shaders read, kIndexTextureWidth entries to a row.
    static constexpr int kIndexTextureWidth = 1024;
    // The vertex shaders read each record from a float texture (a texel fetch costs the software renderer
    // far less than a storage-buffer read): per record the three rows of the local-to-world matrix and the
    // sprite normal with its height, kInstanceTextureRecordsPerRow records to a row.
    static constexpr int kTexelsPerRecord = 4;
    static constexpr int kInstanceTextureRecordsPerRow = 256;
    static int InstanceCountID();
    static int NearCountID();
    static int NearBatchesID();
    static int TrianglesPerCopyID();
    static int FarShapeID();
    static int FarColorsID();
    // Vertices one batch of copies aims at (a batch holds at least one and at most kMaxBatchCopies copies).
    static constexpr int kBatchVertices = 1024;
    static constexpr int kMaxBatchCopies = 64;
    // The mesh's first submesh repeated `copies` times (UV set 3's x = the copy's number); null for a mesh
    // without a submesh.
    static std::shared_ptr<eng::Mesh> BuildBatchMesh(const eng::Mesh& mesh, int copies);
    static int BatchSizeFor(const eng::Mesh& mesh);
    // The far variant of a template whose first submesh is a list of at least two triangles that share no
    // vertex (a tuft of blades): false, and nothing written, for any other mesh.
    static bool FarVariantOf(const eng::Mesh& mesh, int& triangles, eng::Matrix4x4& shape,
                             eng::Matrix4x4& colors);
    static constexpr const char* PlaceInstancingKeyword = "_PLACE_INSTANCING";

    eng::Ref<InstanceContainer> _container;
    eng::Ref<eng::Transform> center;
    float renderDistance = 50.0f;
    float renderDistanceFadeStart = 0.9f;
    bool frustumCulling = false;
    eng::Ref<eng::Camera> frustumProvider;
    int maxInstancesPerChunk = 5000;
    // Total capacity (64-bit: maxInstancesPerChunk x slots can pass 32 bits), set by Setup.
    std::int64_t instanceBufferSize = 0;
    bool pretendPlayMode = false;
    bool alwaysDrawGizmos = false;
    bool logChunkChanges = false;
    // Chunks whose key lies more than this many chunks from the centre's chunk are in the far band, where
    // templates with a far variant draw it (0 or less: every chunk draws in full). The band follows the
    // centre chunk by chunk, so a chunk never switches back and forth while the centre stays in its chunk.
    int farChunkDistance = 2;

    std::vector<ChunkKey> _relativeNeighbourhoodCoords;
    std::vector<RenderChunk> _renderChunks;
    std::stack<int> _renderChunkIndexNextFree;
    std::map<ChunkKey, int> _renderChunkIndexByCoords;
    std::vector<ChunkKey> _coordsToRender;
    std::vector<RenderPrefab> _prefabs;
    std::vector<IndirectBufferData::Transform> _nativeTransformData;
    std::vector<IndirectBufferData::Sprite> _nativeSpriteData;
    std::shared_ptr<eng::GraphicsBuffer> _transformBuffer;
    std::shared_ptr<eng::GraphicsBuffer> _spriteBuffer;
    std::shared_ptr<eng::GraphicsBuffer> _indexBuffer;
    std::shared_ptr<eng::Texture2D> _instanceTexture;
    std::shared_ptr<eng::Texture2D> _indexTexture;
    std::vector<std::int32_t> _indexArray;
    std::shared_ptr<eng::GraphicsBuffer> _commandBuffer;
    std::vector<eng::GraphicsBuffer::IndirectDrawIndexedArgs> _commandData;
    int _instanceRenderingCount = 0;
    int _prefabRenderingCount = 0;
    int _chunkRenderingCount = 0;
    // Of _instanceRenderingCount, the instances drawn as far triangles.
    int _farInstanceRenderingCount = 0;
    bool _isSetup = false;
    eng::Vector3 _center;
    // The centre's chunk the far bands were last worked out for.
    ChunkKey _bandCentre{0, 0};
    eng::Ref<eng::Camera> _frustumProvider;

    void Setup();
    void UpdateChunks();
    void BuildChunk(int slot);
    void BuildIndices();
    // Copies records [first, first + count) of the native arrays into the record texture's CPU texels.
    void WriteInstanceTexels(std::int64_t first, std::int64_t count);
    void SetCommandBuffer();
    void Render(eng::ScriptableRenderContext& context, eng::Camera& camera);
    void CalculateNeighbourhoodCoords();
    eng::Vector3 GetCenter() const;
    eng::Camera* GetFrustumProvider() const;
    InstanceContainer* GetContainer();
    InstanceContainer* container() { return GetContainer(); }
    void Dispose();
    // In place of an editor check after a value changed.
    void OnValidate() { Setup(); }

    // Slots built and released by the last streaming change (the log line's numbers).
    int lastBuilt() const { return lastBuilt_; }
    int lastReleased() const { return lastReleased_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& visitor) override;

    InstanceRenderer() = default;
    InstanceRenderer(const InstanceRenderer& other);

private:
    void Unsubscribe();
    eng::EventToken renderToken_ = -1;
    eng::EventToken updatedToken_ = -1;
    eng::Ref<InstanceContainer> subscribedContainer_;
    int lastBuilt_ = 0;
    int lastReleased_ = 0;
};

}  // namespace vantrel::zizar
