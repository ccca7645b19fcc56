#pragma once
// Renderer lists: the draws of the visible renderers whose shaders carry one of the given pass tags
// ("LightMode"; a pass without one counts as "SRPDefaultUnlit"), filtered by render queue, layer and
// rendering layer, and sorted (opaque front to back, transparent back to front). A list is resolved when it
// is created, so its emptiness is known while passes are recorded.
//
// Render queue of a material: its int property "_RenderQueue" when set, else its shader's first-pass "Queue"
// tag ("Background" 1000, "Geometry" 2000, "AlphaTest" 2450, "Transparent" 3000, "Overlay" 4000, each with an
// optional "+n"/"-n", or a number), else 2000.

#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/math/Matrix4x4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Camera;
class GraphicsBuffer;
class Material;
class Mesh;
class Renderer;

enum class SortingCriteria : int {
    None = 0,
    SortingLayer = 1,
    RenderQueue = 2,
    BackToFront = 4,
    QuantizedFrontToBack = 8,
    OptimizeStateChanges = 16,
    CanvasOrder = 32,
    CommonOpaque = 1 | 2 | 8 | 16 | 32,
    CommonTransparent = 1 | 2 | 4 | 16,
};

struct RenderQueueRange {
    int lowerBound = 0;
    int upperBound = 5000;
    static RenderQueueRange all() { return {0, 5000}; }
    static RenderQueueRange opaque() { return {0, 2500}; }
    static RenderQueueRange transparent() { return {2501, 5000}; }
    bool Contains(int queue) const { return queue >= lowerBound && queue <= upperBound; }
};

// What a draw gets besides its matrices. Only the light data and indices matter here; the probe, lightmap and
// shadow-mask flags are accepted and have no effect.
enum class PerObjectData : uint32_t {
    None = 0,
    LightProbe = 1,
    ReflectionProbes = 2,
    LightProbeProxyVolume = 4,
    Lightmaps = 8,
    LightData = 16,
    MotionVectors = 32,
    LightIndices = 64,
    ReflectionProbeData = 128,
    OcclusionProbe = 256,
    OcclusionProbeProxyVolume = 512,
    ShadowMask = 1024,
};
inline PerObjectData operator|(PerObjectData a, PerObjectData b) {
    return static_cast<PerObjectData>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline bool HasFlag(PerObjectData set, PerObjectData flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

struct RendererListDesc {
    RendererListDesc(std::vector<std::string> passTags, CullingResults culling, const Camera* camera);

    std::vector<std::string> passTags;
    CullingResults cullingResults;
    const Camera* camera = nullptr;
    SortingCriteria sortingCriteria = SortingCriteria::None;
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    uint32_t layerMask = 0xFFFFFFFFu;
    uint32_t renderingLayerMask = 0xFFFFFFFFu;
    PerObjectData rendererConfiguration = PerObjectData::None;
    // Draws every matching item with this material's pass instead (not owned; must outlive the list).
    Material* overrideMaterial = nullptr;
    int overrideMaterialPassIndex = 0;
};

struct RendererListItem {
    Renderer* renderer = nullptr;
    Mesh* mesh = nullptr;
    int submesh = 0;
    Material* material = nullptr;
    int pass = 0;
    int queue = 2000;
    Matrix4x4 localToWorld;
    float viewDepth = 0.0f;
    // Light slots of the renderer (through the culling results' index map) when light indices were asked for.
    PerObjectLightList lightIndices;
    // A queued transient draw (renderer null): its own values, instance count and indirect arguments. Valid
    // until the end of the frame.
    const PropertySheet* properties = nullptr;
    int instanceCount = 0;
    GraphicsBuffer* arguments = nullptr;
    int argumentsRecord = 0;
    // For the frame report's indirect draws: the draw's label and the pass tag it was taken for.
    std::string label;
    std::string tag;
};

// What one shadow map draws: the casters of one visible light (CullingResults::GetShadowCasters), each
// through its materials' "ShadowCaster" pass. With the rendering-layer test on, only renderers that share a
// rendering layer with the light cast.
struct ShadowDrawingSettings {
    ShadowDrawingSettings(CullingResults culling, int visibleLightIndex)
        : cullingResults(std::move(culling)), lightIndex(visibleLightIndex) {}

    CullingResults cullingResults;
    int lightIndex = -1;
    bool useRenderingLayerMaskTest = false;
    // A directional split's sphere: only casters whose shadow can reach it are drawn.
    ShadowSplitData splitData;
    // With useCullingMatrix, only casters whose bounds meet this clip-from-world frustum (the shadow map's
    // projection × view) are drawn.
    bool useCullingMatrix = false;
    Matrix4x4 cullingMatrix;
};

class RendererList {
public:
    RendererList() = default;
    static RendererList Create(const RendererListDesc& desc);
    // The shadow casters of a light (empty for a light index out of range).
    static RendererList CreateShadowList(const ShadowDrawingSettings& settings);

    bool isValid() const { return items_ != nullptr; }
    bool empty() const { return !items_ || items_->empty(); }
    std::size_t size() const { return items_ ? items_->size() : 0; }
    const std::vector<RendererListItem>& items() const;
    PerObjectData rendererConfiguration() const { return configuration_; }

    static int RenderQueueOf(const Material& material);

private:
    std::shared_ptr<const std::vector<RendererListItem>> items_;
    PerObjectData configuration_ = PerObjectData::None;
};

}  // namespace eng
