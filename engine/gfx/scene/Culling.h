#pragma once
// Culling: what one camera sees. The inputs (ScriptableCullingParameters) come from Camera::
// TryGetCullingParameters; Cull() turns them into CullingResults: the visible renderers (frustum × layer
// mask), the visible lights in a fixed order (directional lights first, then the others, each group in the
// order the lights were enabled), per-object light lists, shadow-caster bounds and the shadow matrices of
// directional cascades, spot lights and point-light cube faces.
//
// CullingResults is a cheap handle: copies share one result, which lives as long as any copy.

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Camera;
class Light;
class Renderer;
enum class LightType;

struct ScriptableCullingParameters {
    const Camera* camera = nullptr;
    // projection × view of the camera.
    Matrix4x4 cullingMatrix;
    // The six frustum planes (xyz = inward normal, w = distance) in world space: left, right, bottom, top,
    // near, far.
    std::array<Vector4, 6> cullingPlanes{};
    uint32_t cullingMask = 0xFFFFFFFFu;
    // World units from the camera beyond which nothing casts real-time shadows.
    float shadowDistance = 0.0f;
    Vector3 position;
    // Camera forward and planes, for the directional cascades.
    Vector3 forward = Vector3::forward();
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    Matrix4x4 cameraToWorld;
    Matrix4x4 projection;
};

struct VisibleLight {
    LightType lightType;
    // Linear colour × intensity (see Light::finalColor).
    Color finalColor;
    Matrix4x4 localToWorldMatrix;
    float range = 0.0f;
    float spotAngle = 0.0f;
    Light* light = nullptr;
};

// Up to eight light slots of one renderer, held in place.
struct PerObjectLightList {
    static constexpr std::size_t kCapacity = 8;
    std::array<int, kCapacity> indices{};
    std::size_t count = 0;
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    int operator[](std::size_t i) const { return indices[i]; }
};

struct VisibleRenderer {
    Renderer* renderer = nullptr;
    Bounds worldBounds;
    // Distance from the camera to the bounds centre along the camera's forward axis (sorting).
    float viewDepth = 0.0f;
    // Visible-light indices that affect the renderer, in visible order: every directional light, then the
    // point and spot lights whose range sphere meets its bounds.
    std::vector<int> lightIndices;
};

struct ShadowSplitData {
    // xyz = centre, w = radius of the sphere that bounds the split.
    Vector4 cullingSphere;
    // Pipelines may set it; culling of casters does not use it.
    float shadowCascadeBlendCullingFactor = 1.0f;
};

enum class CubemapFace {
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5
};

class CullingResults {
public:
    CullingResults();

    const std::vector<VisibleRenderer>& visibleRenderers() const;
    // Visible renderers that build their own geometry per camera (no draw mesh: particle renderers), with
    // bounds and view depth as above; renderer lists never hold them, a pass of their own draws them.
    const std::vector<VisibleRenderer>& visibleProceduralRenderers() const;
    const std::vector<VisibleLight>& visibleLights() const;
    const ScriptableCullingParameters& parameters() const;

    // One entry per visible light (initially its own index); the pipeline rewrites it to its light slots
    // (-1 for lights that per-object lists should not name).
    std::vector<int> GetLightIndexMap() const;
    void SetLightIndexMap(std::vector<int> map);
    // The renderer's lights through the index map: -1 entries dropped, at most 8.
    std::vector<int> GetPerObjectLightIndices(const VisibleRenderer& renderer) const;
    // The same into a fixed list, without touching the heap (renderer lists take one per draw).
    void GetPerObjectLightIndices(const VisibleRenderer& renderer, PerObjectLightList& out) const;

    // The union of the bounds of the renderers that cast shadows into the light's volume (layer mask
    // applies): a directional light's within the shadow distance of the camera, a point or spot light's
    // within its range. False when there are none or the index is out of range.
    bool GetShadowCasterBounds(int visibleLightIndex, Bounds& bounds) const;
    // Renderers that cast shadows for the light (the set GetShadowCasterBounds unites), found once per
    // light and culling result; empty for an index out of range.
    const std::vector<Renderer*>& GetShadowCasters(int visibleLightIndex) const;
    // The world bounds of GetShadowCasters, in the same order, as they were when the casters were found.
    const std::vector<Bounds>& GetShadowCasterWorldBounds(int visibleLightIndex) const;

    // Cascade `splitIndex` of `splitCount` of a directional light: the slice of the view between the ratios
    // (splitRatio.x, .y, .z of the shadow distance end the first three cascades; the last ends at the shadow
    // distance) is enclosed in a sphere; the light looks at it orthographically with a half-size of its
    // radius, the centre snapped to the texels of a tile of `shadowResolution`, and backs off far enough to
    // include every caster in front of it plus `shadowNearPlaneOffset`. False for a bad index or a light that
    // is not directional.
    bool ComputeDirectionalShadowMatricesAndCullingPrimitives(
        int visibleLightIndex, int splitIndex, int splitCount, const Vector3& splitRatio,
        int shadowResolution, float shadowNearPlaneOffset, Matrix4x4& viewMatrix, Matrix4x4& projectionMatrix,
        ShadowSplitData& splitData) const;
    // A spot light's perspective view: field of view = spot angle, near = the light's shadow near plane, far
    // = its range.
    bool ComputeSpotShadowMatricesAndCullingPrimitives(int visibleLightIndex, Matrix4x4& viewMatrix,
                                                       Matrix4x4& projectionMatrix,
                                                       ShadowSplitData& splitData) const;
    // One cube face of a point light: 90° + fieldOfViewBias. The view comes in the cube-map face convention
    // with its second row negated (callers that render into a 2D atlas negate m11, m12 and m13 back; m10 is
    // always 0 for these faces).
    bool ComputePointShadowMatricesAndCullingPrimitives(int visibleLightIndex, CubemapFace face,
                                                        float fieldOfViewBias, Matrix4x4& viewMatrix,
                                                        Matrix4x4& projectionMatrix,
                                                        ShadowSplitData& splitData) const;

    struct Data;

private:
    friend class Culling;
    std::shared_ptr<Data> data_;
};

class Culling {
public:
    // Renderers (enabled, on active objects, on a layer of the mask, whose world bounds meet the frustum)
    // and lights (enabled, on active objects, on a layer of the mask, whose range meets the frustum) of the
    // scene. Marks the visible renderers as seen this frame.
    static CullingResults Cull(const ScriptableCullingParameters& parameters);

    // True when the box meets the frustum of the planes (conservative: a box straddling a corner may pass).
    static bool Intersects(const std::array<Vector4, 6>& planes, const Bounds& bounds);
    // The six inward planes of a projection × view matrix (GL clip space).
    static std::array<Vector4, 6> ExtractPlanes(const Matrix4x4& clipFromWorld);
};

}  // namespace eng
