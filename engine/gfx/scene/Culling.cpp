#include "engine/gfx/scene/Culling.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace eng {

struct CullingResults::Data {
    ScriptableCullingParameters parameters;
    std::vector<VisibleRenderer> renderers;
    std::vector<VisibleRenderer> proceduralRenderers;
    std::vector<VisibleLight> lights;
    std::vector<int> lightIndexMap;
    // Every enabled renderer on a culled layer (shadow casters may lie outside the view).
    std::vector<Renderer*> layerRenderers;
    // Each visible light's shadow casters and their world bounds, found on the first request of the frame:
    // the reservation, every cascade's matrices and every shadow list of the light share one scan.
    struct Casters {
        bool found = false;
        std::vector<Renderer*> renderers;
        std::vector<Bounds> bounds;
        Bounds united;
    };
    std::vector<Casters> casters;
    const Casters* CastersOf(int visibleLightIndex);
    // The box around every visible renderer (what can receive a shadow), widened to whole units so that it
    // only changes in steps; found on the first request. False when nothing is visible.
    bool receiversFound = false;
    bool hasReceivers = false;
    Bounds receivers;
    bool Receivers(Bounds& out);
};

namespace {

bool OnLayer(const Component& c, uint32_t mask) {
    const int layer = c.gameObject()->layer();
    return (mask & (1u << static_cast<unsigned>(layer))) != 0;
}

bool SphereMeetsBounds(const Vector3& center, float radius, const Bounds& b) {
    return b.SqrDistance(center) <= radius * radius;
}

// The view matrix of a light-space camera at `eye` looking along `rotation`'s +Z (GL view convention).
Matrix4x4 ViewFrom(const Vector3& eye, const Quaternion& rotation) {
    return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * Matrix4x4::TRS(eye, rotation, Vector3::one()).inverse();
}

// World-space corners of the camera's view between two view distances.
void FrustumSliceCorners(const ScriptableCullingParameters& p, float d0, float d1, Vector3 out[8]) {
    const Matrix4x4 inverseProjection = p.projection.inverse();
    // Points on the near and far clip planes at the four corners, in view space (looking along -Z).
    int k = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const float x = (corner & 1) ? 1.0f : -1.0f;
        const float y = (corner & 2) ? 1.0f : -1.0f;
        const Vector3 nearPoint = inverseProjection.MultiplyPoint({x, y, -1.0f});
        const Vector3 farPoint = inverseProjection.MultiplyPoint({x, y, 1.0f});
        const float nearDepth = -nearPoint.z;
        const float farDepth = -farPoint.z;
        const float span = farDepth - nearDepth;
        for (float d : {d0, d1}) {
            const float t = span != 0.0f ? (d - nearDepth) / span : 0.0f;
            const Vector3 viewPoint = Vector3::LerpUnclamped(nearPoint, farPoint, t);
            out[k++] = p.cameraToWorld.MultiplyPoint3x4(viewPoint);
        }
    }
}

// Keeps the part of a convex polygon on the inner side of an axis plane (p[axis] >= value, or <= for a max).
void ClipPolygon(std::vector<Vector3>& polygon, int axis, float value, bool keepAbove,
                 std::vector<Vector3>& scratch) {
    scratch.clear();
    const std::size_t n = polygon.size();
    auto side = [&](const Vector3& p) { return keepAbove ? p[axis] - value : value - p[axis]; };
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& a = polygon[i];
        const Vector3& b = polygon[(i + 1) % n];
        const float sa = side(a);
        const float sb = side(b);
        if (sa >= 0.0f) scratch.push_back(a);
        if ((sa >= 0.0f) != (sb >= 0.0f)) scratch.push_back(Vector3::LerpUnclamped(a, b, sa / (sa - sb)));
    }
    polygon.swap(scratch);
}

// The corners of the part of a view slice (its eight corners as FrustumSliceCorners lays them out: the four
// frustum corners in turn, each near then far) that lies in the box: every face of the slice clipped by the
// box, plus the box corners inside the slice. Empty when they do not meet.
void ClipSliceToBox(const Vector3 corners[8], const ScriptableCullingParameters& p, float d0, float d1,
                    const Bounds& box, std::vector<Vector3>& out) {
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const Vector3 mn = box.min();
    const Vector3 mx = box.max();
    std::vector<Vector3> polygon;
    std::vector<Vector3> scratch;
    for (const auto& face : kFaces) {
        polygon.assign({corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]});
        for (int axis = 0; axis < 3 && !polygon.empty(); ++axis) {
            ClipPolygon(polygon, axis, mn[axis], true, scratch);
            if (!polygon.empty()) ClipPolygon(polygon, axis, mx[axis], false, scratch);
        }
        out.insert(out.end(), polygon.begin(), polygon.end());
    }
    // Box corners inside the slice: within the four side planes and the slice's depth range.
    for (int i = 0; i < 8; ++i) {
        const Vector3 c{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
        bool inside = true;
        for (int plane = 0; plane < 4 && inside; ++plane) {
            const Vector4& q = p.cullingPlanes[static_cast<std::size_t>(plane)];
            inside = q.x * c.x + q.y * c.y + q.z * c.z + q.w >= 0.0f;
        }
        const float depth = Vector3::Dot(c - p.position, p.forward);
        if (inside && depth >= d0 && depth <= d1) out.push_back(c);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

CullingResults::CullingResults() : data_(std::make_shared<Data>()) {}

const std::vector<VisibleRenderer>& CullingResults::visibleRenderers() const {
    return data_->renderers;
}
const std::vector<VisibleRenderer>& CullingResults::visibleProceduralRenderers() const {
    return data_->proceduralRenderers;
}
const std::vector<VisibleLight>& CullingResults::visibleLights() const {
    return data_->lights;
}
const ScriptableCullingParameters& CullingResults::parameters() const {
    return data_->parameters;
}

std::vector<int> CullingResults::GetLightIndexMap() const {
    return data_->lightIndexMap;
}

void CullingResults::SetLightIndexMap(std::vector<int> map) {
    map.resize(data_->lights.size(), -1);
    data_->lightIndexMap = std::move(map);
}

void CullingResults::GetPerObjectLightIndices(const VisibleRenderer& renderer,
                                              PerObjectLightList& out) const {
    out.count = 0;
    for (int index : renderer.lightIndices) {
        if (index < 0 || index >= static_cast<int>(data_->lightIndexMap.size())) continue;
        const int mapped = data_->lightIndexMap[static_cast<std::size_t>(index)];
        if (mapped < 0) continue;
        out.indices[out.count++] = mapped;
        if (out.count == PerObjectLightList::kCapacity) break;
    }
}

std::vector<int> CullingResults::GetPerObjectLightIndices(const VisibleRenderer& renderer) const {
    PerObjectLightList list;
    GetPerObjectLightIndices(renderer, list);
    return {list.indices.begin(), list.indices.begin() + static_cast<std::ptrdiff_t>(list.count)};
}

const CullingResults::Data::Casters* CullingResults::Data::CastersOf(int visibleLightIndex) {
    if (visibleLightIndex < 0 || visibleLightIndex >= static_cast<int>(lights.size())) return nullptr;
    if (casters.size() != lights.size()) casters.resize(lights.size());
    Casters& entry = casters[static_cast<std::size_t>(visibleLightIndex)];
    if (entry.found) return &entry;
    entry.found = true;
    const VisibleLight& light = lights[static_cast<std::size_t>(visibleLightIndex)];
    const Vector3 lightPosition = light.localToWorldMatrix.GetPosition();
    const ScriptableCullingParameters& p = parameters;
    for (Renderer* r : layerRenderers) {
        if (r->shadowCastingMode == ShadowCastingMode::Off) continue;
        const Bounds b = r->bounds();
        const bool inside = light.lightType == LightType::Directional
                                ? SphereMeetsBounds(p.position, p.shadowDistance, b)
                                : SphereMeetsBounds(lightPosition, light.range, b);
        if (!inside) continue;
        if (entry.renderers.empty()) {
            entry.united = b;
        } else {
            entry.united.Encapsulate(b);
        }
        entry.renderers.push_back(r);
        entry.bounds.push_back(b);
    }
    return &entry;
}

bool CullingResults::Data::Receivers(Bounds& out) {
    if (!receiversFound) {
        receiversFound = true;
        bool any = false;
        Bounds united;
        for (const auto* list : {&renderers, &proceduralRenderers}) {
            for (const VisibleRenderer& v : *list) {
                if (any) {
                    united.Encapsulate(v.worldBounds);
                } else {
                    united = v.worldBounds;
                    any = true;
                }
            }
        }
        if (any) {
            Vector3 mn = united.min();
            Vector3 mx = united.max();
            mn = {std::floor(mn.x), std::floor(mn.y), std::floor(mn.z)};
            mx = {std::ceil(mx.x), std::ceil(mx.y), std::ceil(mx.z)};
            receivers.SetMinMax(mn, mx);
        }
        hasReceivers = any;
    }
    out = receivers;
    return hasReceivers;
}

const std::vector<Renderer*>& CullingResults::GetShadowCasters(int visibleLightIndex) const {
    static const std::vector<Renderer*> none;
    const Data::Casters* casters = data_->CastersOf(visibleLightIndex);
    return casters ? casters->renderers : none;
}

const std::vector<Bounds>& CullingResults::GetShadowCasterWorldBounds(int visibleLightIndex) const {
    static const std::vector<Bounds> none;
    const Data::Casters* casters = data_->CastersOf(visibleLightIndex);
    return casters ? casters->bounds : none;
}

bool CullingResults::GetShadowCasterBounds(int visibleLightIndex, Bounds& bounds) const {
    const Data::Casters* casters = data_->CastersOf(visibleLightIndex);
    if (!casters || casters->renderers.empty()) return false;
    bounds = casters->united;
    return true;
}

bool CullingResults::ComputeDirectionalShadowMatricesAndCullingPrimitives(
    int visibleLightIndex, int splitIndex, int splitCount, const Vector3& splitRatio, int shadowResolution,
    float shadowNearPlaneOffset, Matrix4x4& viewMatrix, Matrix4x4& projectionMatrix,
    ShadowSplitData& splitData) const {
    if (visibleLightIndex < 0 || visibleLightIndex >= static_cast<int>(data_->lights.size())) return false;
    const VisibleLight& light = data_->lights[static_cast<std::size_t>(visibleLightIndex)];
    if (light.lightType != LightType::Directional) return false;
    if (splitCount < 1 || splitIndex < 0 || splitIndex >= splitCount || shadowResolution < 1) return false;
    const ScriptableCullingParameters& p = data_->parameters;

    // The slice of the view this cascade covers.
    const float distance = Mathf::Max(p.shadowDistance, p.nearClip + 0.001f);
    const float ratios[3] = {splitRatio.x, splitRatio.y, splitRatio.z};
    auto splitEnd = [&](int i) {
        return i >= splitCount - 1 ? 1.0f : Mathf::Clamp01(ratios[std::min(i, 2)]);
    };
    const float d0 =
        splitIndex == 0 ? p.nearClip : Mathf::Max(p.nearClip, splitEnd(splitIndex - 1) * distance);
    const float d1 = Mathf::Max(d0 + 0.001f, splitEnd(splitIndex) * distance);
    Vector3 corners[8];
    FrustumSliceCorners(p, d0, d1, corners);
    // Only the part of the slice where something visible stands needs a shadow: with the camera standing
    // back from the ground, most of a slice is empty air in front of it.
    std::vector<Vector3> points;
    Bounds receivers;
    if (data_->Receivers(receivers)) ClipSliceToBox(corners, p, d0, d1, receivers, points);
    if (points.empty()) points.assign(corners, corners + 8);
    Bounds around(points[0], Vector3::zero());
    for (const Vector3& c : points) around.Encapsulate(c);
    Vector3 center = around.center;
    float radius = 0.0f;
    for (const Vector3& c : points) radius = Mathf::Max(radius, Vector3::Distance(c, center));
    // Room for the filter of about four texels at the edge, then a radius in steps of 1/4 so that the
    // cascade size stays put while the camera moves.
    const float tile = static_cast<float>(shadowResolution);
    if (tile > 16.0f) radius *= tile / (tile - 8.0f);
    radius = Mathf::Max(std::ceil(radius * 4.0f) / 4.0f, 0.25f);

    // Snap the centre to whole texels of the light's view so shadow edges do not crawl.
    const Quaternion rotation = light.localToWorldMatrix.rotation();
    const Vector3 forward = rotation * Vector3::forward();
    const float texel = 2.0f * radius / static_cast<float>(shadowResolution);
    const Quaternion inverse = Quaternion::Inverse(rotation);
    Vector3 local = inverse * center;
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    center = rotation * local;

    // The light's view: the sphere's square, or for a single cascade (where every shaded point within the
    // shadow distance lies in the slice) the rectangle around the slice's part seen from the light, its
    // half-sizes in whole units and its centre on whole texels of its own.
    float halfX = radius;
    float halfY = radius;
    Vector3 viewCenter = center;
    if (splitCount == 1) {
        Vector3 mn = inverse * points[0];
        Vector3 mx = mn;
        for (const Vector3& c : points) {
            const Vector3 l = inverse * c;
            mn = Vector3::Min(mn, l);
            mx = Vector3::Max(mx, l);
        }
        const float pad = tile > 16.0f ? tile / (tile - 8.0f) : 1.0f;
        halfX = Mathf::Min(radius, std::ceil(0.5f * (mx.x - mn.x) * pad));
        halfY = Mathf::Min(radius, std::ceil(0.5f * (mx.y - mn.y) * pad));
        const float texelX = 2.0f * halfX / static_cast<float>(shadowResolution);
        const float texelY = 2.0f * halfY / static_cast<float>(shadowResolution);
        Vector3 mid = (mn + mx) * 0.5f;
        mid.x = std::floor(mid.x / texelX) * texelX;
        mid.y = std::floor(mid.y / texelY) * texelY;
        mid.z = local.z;
        viewCenter = rotation * mid;
    }

    // Back off far enough to include every caster in front of the sphere.
    float back = radius;
    Bounds casters;
    if (GetShadowCasterBounds(visibleLightIndex, casters)) {
        const Vector3 cmn = casters.min();
        const Vector3 cmx = casters.max();
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner{(i & 1) ? cmx.x : cmn.x, (i & 2) ? cmx.y : cmn.y, (i & 4) ? cmx.z : cmn.z};
            back = Mathf::Max(back, Vector3::Dot(viewCenter - corner, forward));
        }
    }
    back += Mathf::Max(0.0f, shadowNearPlaneOffset);
    const Vector3 eye = viewCenter - forward * back;
    viewMatrix = ViewFrom(eye, rotation);
    projectionMatrix = Matrix4x4::Ortho(-halfX, halfX, -halfY, halfY, 0.0f, back + radius);
    splitData.cullingSphere = {center.x, center.y, center.z, radius};
    return true;
}

bool CullingResults::ComputeSpotShadowMatricesAndCullingPrimitives(int visibleLightIndex,
                                                                   Matrix4x4& viewMatrix,
                                                                   Matrix4x4& projectionMatrix,
                                                                   ShadowSplitData& splitData) const {
    if (visibleLightIndex < 0 || visibleLightIndex >= static_cast<int>(data_->lights.size())) return false;
    const VisibleLight& light = data_->lights[static_cast<std::size_t>(visibleLightIndex)];
    if (light.lightType != LightType::Spot) return false;
    const Vector3 position = light.localToWorldMatrix.GetPosition();
    const float nearPlane = light.light ? Mathf::Max(light.light->shadowNearPlane, 0.01f) : 0.1f;
    const float farPlane = Mathf::Max(light.range, nearPlane + 0.01f);
    viewMatrix = ViewFrom(position, light.localToWorldMatrix.rotation());
    projectionMatrix =
        Matrix4x4::Perspective(Mathf::Clamp(light.spotAngle, 1.0f, 179.0f), 1.0f, nearPlane, farPlane);
    splitData.cullingSphere = {position.x, position.y, position.z, light.range};
    return true;
}

bool CullingResults::ComputePointShadowMatricesAndCullingPrimitives(int visibleLightIndex, CubemapFace face,
                                                                    float fieldOfViewBias,
                                                                    Matrix4x4& viewMatrix,
                                                                    Matrix4x4& projectionMatrix,
                                                                    ShadowSplitData& splitData) const {
    if (visibleLightIndex < 0 || visibleLightIndex >= static_cast<int>(data_->lights.size())) return false;
    const VisibleLight& light = data_->lights[static_cast<std::size_t>(visibleLightIndex)];
    if (light.lightType != LightType::Point) return false;
    const Vector3 position = light.localToWorldMatrix.GetPosition();
    static const Vector3 kForward[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const Vector3 kUp[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    const int f = static_cast<int>(face);
    if (f < 0 || f > 5) return false;
    const Quaternion rotation = Quaternion::LookRotation(kForward[f], kUp[f]);
    // Cube-map faces are stored upside down; callers drawing into a 2D atlas flip the row back.
    viewMatrix = Matrix4x4::Scale({1.0f, -1.0f, 1.0f}) * ViewFrom(position, rotation);
    const float nearPlane = light.light ? Mathf::Max(light.light->shadowNearPlane, 0.01f) : 0.1f;
    const float farPlane = Mathf::Max(light.range, nearPlane + 0.01f);
    projectionMatrix = Matrix4x4::Perspective(Mathf::Clamp(90.0f + fieldOfViewBias, 1.0f, 179.0f), 1.0f,
                                              nearPlane, farPlane);
    splitData.cullingSphere = {position.x, position.y, position.z, light.range};
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

std::array<Vector4, 6> Culling::ExtractPlanes(const Matrix4x4& m) {
    const Vector4 r0 = m.GetRow(0);
    const Vector4 r1 = m.GetRow(1);
    const Vector4 r2 = m.GetRow(2);
    const Vector4 r3 = m.GetRow(3);
    auto plane = [](const Vector4& a, float sign, const Vector4& b) {
        Vector4 p{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (length > 0.0f) p = {p.x / length, p.y / length, p.z / length, p.w / length};
        return p;
    };
    return {plane(r3, 1.0f, r0),  plane(r3, -1.0f, r0), plane(r3, 1.0f, r1),
            plane(r3, -1.0f, r1), plane(r3, 1.0f, r2),  plane(r3, -1.0f, r2)};
}

bool Culling::Intersects(const std::array<Vector4, 6>& planes, const Bounds& b) {
    for (const Vector4& p : planes) {
        const float reach =
            std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        const float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        if (d + reach < 0.0f) return false;
    }
    return true;
}

CullingResults Culling::Cull(const ScriptableCullingParameters& parameters) {
    CullingResults results;
    CullingResults::Data& data = *results.data_;
    data.parameters = parameters;
    const uint64_t frame = RenderFrameClock::current();

    for (Renderer* r : Renderer::registered()) {
        if (!r->isActiveAndEnabled() || !OnLayer(*r, parameters.cullingMask)) continue;
        data.layerRenderers.push_back(r);
        const bool procedural = r->drawMesh() == nullptr;
        const Bounds b = r->bounds();
        // A procedural renderer with nothing to draw has empty bounds.
        if (procedural && b.extents == Vector3::zero()) continue;
        if (!Intersects(parameters.cullingPlanes, b)) continue;
        r->MarkVisible(frame);
        VisibleRenderer v;
        v.renderer = r;
        v.worldBounds = b;
        v.viewDepth = Vector3::Dot(b.center - parameters.position, parameters.forward);
        (procedural ? data.proceduralRenderers : data.renderers).push_back(std::move(v));
    }

    // Directional lights first, then the others, each in registration order.
    std::vector<Light*> lights = Light::allLights();
    std::stable_partition(lights.begin(), lights.end(),
                          [](const Light* l) { return l->type == LightType::Directional; });
    for (Light* light : lights) {
        if (!OnLayer(*light, parameters.cullingMask)) continue;
        const Matrix4x4 localToWorld =
            Matrix4x4::TRS(light->transform()->position(), light->transform()->rotation(), Vector3::one());
        if (light->type == LightType::Point || light->type == LightType::Spot) {
            const Vector3 c = localToWorld.GetPosition();
            const float range = Mathf::Max(light->range, 0.0f);
            if (!Intersects(parameters.cullingPlanes, Bounds(c, Vector3(2 * range, 2 * range, 2 * range))))
                continue;
        }
        VisibleLight v;
        v.lightType = light->type;
        v.finalColor = light->finalColor();
        v.localToWorldMatrix = localToWorld;
        v.range = light->range;
        v.spotAngle = light->spotAngle;
        v.light = light;
        data.lights.push_back(v);
    }
    data.lightIndexMap.resize(data.lights.size());
    for (std::size_t i = 0; i < data.lights.size(); ++i) data.lightIndexMap[i] = static_cast<int>(i);

    // Per-object light lists.
    for (VisibleRenderer& v : data.renderers) {
        for (std::size_t i = 0; i < data.lights.size(); ++i) {
            const VisibleLight& l = data.lights[i];
            const bool affects =
                l.lightType == LightType::Directional ||
                ((l.lightType == LightType::Point || l.lightType == LightType::Spot) &&
                 SphereMeetsBounds(l.localToWorldMatrix.GetPosition(), l.range, v.worldBounds));
            if (affects) v.lightIndices.push_back(static_cast<int>(i));
        }
    }
    return results;
}

}  // namespace eng
