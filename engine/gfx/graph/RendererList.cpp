/*
 * Turns filtering rules into flat lists of draw items, one per matching shader pass, for camera
 * passes and for shadow maps. `RendererList::Create` walks the visible renderers, adds the queued
 * transient draws and then sorts everything together. `CreateShadowList` walks one light's
 * casters, adds the transient casters and leaves the list in that order. Both take the queue value
 * from `RenderQueueOf`, and both hand their vector to a `RendererList` through a shared pointer to
 * const, so copies of a list share the same items. The items hold raw pointers to renderers,
 * meshes, materials and transient draws, which must stay alive while the list is used.
 */
#include "engine/gfx/graph/RendererList.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace eng {

namespace {

// Reads a "Queue" tag in two forms: a known name with an optional signed offset, or a plain
// number. "Geometry+10" matches the name, leaves "+10" and gives 2010; "Transparent-100" gives
// 2900; "2450" gives 2450. No name in the table is a prefix of another, so the order of the
// entries does not change the result.
int ParseQueue(std::string_view tag) {
    static const std::pair<std::string_view, int> kNames[] = {{"Background", 1000},
                                                              {"Geometry", 2000},
                                                              {"AlphaTest", 2450},
                                                              {"Transparent", 3000},
                                                              {"Overlay", 4000}};
    int base = 2000;
    std::string_view rest = tag;
    bool named = false;
    for (const auto& [name, value] : kNames) {
        if (tag.substr(0, name.size()) == name) {
            base = value;
            rest = tag.substr(name.size());
            named = true;
            break;
        }
    }
    // Without a known name the whole tag must be a number. Trailing characters or a value too
    // large for an int give 2000.
    if (!named) {
        int number = 0;
        const auto [ptr, ec] = std::from_chars(tag.data(), tag.data() + tag.size(), number);
        return (ec == std::errc() && ptr == tag.data() + tag.size()) ? number : 2000;
    }
    if (rest.empty()) return base;
    const bool negative = rest[0] == '-';
    // `std::from_chars` does not accept a leading '+', so the sign is taken off first and applied
    // by hand below.
    if (rest[0] == '+' || rest[0] == '-') rest.remove_prefix(1);
    int offset = 0;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), offset);
    if (ec != std::errc()) return base;
    return negative ? base - offset : base + offset;
}

// True when the two share at least one bit, so it is asked about one flag at a time.
// `CommonOpaque` is 59: with `QuantizedFrontToBack` (8) it gives true, with `BackToFront` (4)
// false.
bool Has(SortingCriteria set, SortingCriteria flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// The queued transient draws this list takes: the same tag, queue, layer and rendering-layer filters as
// renderers, the camera's culling mask and frustum on their bounds, and their shadow mode (ShadowsOnly draws
// only in shadow-caster passes, Off never there).
void AddTransientDraws(const RendererListDesc& desc, std::vector<RendererListItem>& items) {
    const ScriptableCullingParameters& culling = desc.cullingResults.parameters();
    // Culling results without a camera have no planes to rely on, so the frustum test is skipped
    // for them.
    const bool haveFrustum = culling.camera != nullptr;
    for (const TransientDraw& draw : TransientDraws::current()) {
        // A draw bound to a camera goes only into that camera's lists; one bound to none is
        // considered for each list.
        if (draw.camera && draw.camera != desc.camera) continue;
        // The mask keeps the shift within 0 to 31, since shifting a 32-bit value further is
        // undefined. Layer 35 would count as layer 3.
        const unsigned layerBit = 1u << static_cast<unsigned>(draw.layer & 31);
        if ((desc.layerMask & layerBit) == 0 || (culling.cullingMask & layerBit) == 0) continue;
        if ((draw.renderingLayerMask & desc.renderingLayerMask) == 0) continue;
        // An out-of-range submesh drops the draw here, whereas the renderers' submesh index is
        // clamped to the last one.
        if (draw.submesh < 0 || draw.submesh >= draw.mesh->subMeshCount()) continue;
        if (haveFrustum && !Culling::Intersects(culling.cullingPlanes, draw.worldBounds)) continue;
        Material& material = *draw.material;
        if (!material.shader()) continue;
        // Queue and pass tags come from the draw's own material even when an override material is
        // set: the override changes what is drawn with, not what is selected.
        const int queue = RendererList::RenderQueueOf(material);
        if (!desc.renderQueueRange.Contains(queue)) continue;
        const Shader& shader = *material.shader();
        // A draw yields one item per matching pass of each tag, so it can enter the list several
        // times. Before sorting, those items follow the order of `passTags`, then the pass index.
        for (const std::string& tag : desc.passTags) {
            const bool casterPass = tag == "ShadowCaster";
            if (casterPass && draw.shadowCasting == ShadowCastingMode::Off) continue;
            if (!casterPass && draw.shadowCasting == ShadowCastingMode::ShadowsOnly) continue;
            for (int pass = 0; pass < shader.passCount(); ++pass) {
                if (shader.LightMode(pass) != tag) continue;
                RendererListItem item;
                item.mesh = draw.mesh.get();
                item.submesh = draw.submesh;
                item.material = desc.overrideMaterial ? desc.overrideMaterial : &material;
                item.pass = desc.overrideMaterial ? desc.overrideMaterialPassIndex : pass;
                item.queue = queue;
                item.localToWorld = draw.localToWorld;
                // Distance of the bounds' centre along the view direction, not the straight-line
                // distance. With the camera at the origin looking along +z, a centre at (3, 0, 10)
                // has depth 10. Renderers bring their own depth from culling, and the sort
                // compares the two directly.
                item.viewDepth = Vector3::Dot(draw.worldBounds.center - culling.position, culling.forward);
                // Points into the queued draw instead of copying its values, so the item must not
                // be used once the queue has been cleared.
                item.properties = &draw.properties;
                item.instanceCount = draw.instanceCount;
                item.arguments = draw.arguments.get();
                item.argumentsRecord = draw.argumentsRecord;
                // Only indirect draws carry a label and tag. The mesh name stands in when the draw
                // has no label.
                if (draw.arguments) {
                    item.label = draw.label.empty() ? draw.mesh->name : draw.label;
                    item.tag = tag;
                }
                items.push_back(std::move(item));
            }
        }
    }
}

// Whether a caster with these world bounds can throw a shadow into the map being drawn. A directional split
// only needs the casters whose shadow can reach its sphere: those within the sphere's radius of the line
// through its centre along the light, and not wholly beyond the sphere. With a culling matrix the bounds must
// meet the map's frustum.
bool ReachesShadowMap(const ShadowDrawingSettings& settings, const VisibleLight& light,
                      const std::array<Vector4, 6>& planes, const Bounds& b) {
    const Vector4 sphere = settings.splitData.cullingSphere;
    // The sphere's radius is in w. A radius of zero means no sphere was given, and only the
    // optional frustum test below applies.
    if (light.lightType == LightType::Directional && sphere.w > 0.0f) {
        const Vector3 centre{sphere.x, sphere.y, sphere.z};
        // The third column of the light's matrix is its z axis, the direction the light travels.
        // Normalizing removes any scale, so that `along` is a true distance.
        const Vector4 f = light.localToWorldMatrix.GetColumn(2);
        const Vector3 forward = Vector3(f.x, f.y, f.z).normalized();
        // The box is treated as a sphere around its centre, which may keep a caster that just
        // misses but does not drop one that reaches. Extents of (1, 2, 2) give a reach of 3.
        const float reach = b.extents.magnitude();
        const Vector3 offset = b.center - centre;
        const float along = Vector3::Dot(offset, forward);
        // Only the far side is tested, because a caster on the light's side can throw its shadow
        // into the sphere from any distance. With radius 10 and reach 3, a caster at `along` 14 is
        // dropped (14 - 3 = 11), while one at -50 goes on to the sideways test.
        if (along - reach > sphere.w) return false;
        // What remains after removing the part along the light is the sideways distance from the
        // line through the sphere's centre.
        const Vector3 across = offset - forward * along;
        if (across.magnitude() - reach > sphere.w) return false;
    }
    return !settings.useCullingMatrix || Culling::Intersects(planes, b);
}

// Whether a box comes within `radius` of `centre`.
bool WithinSphere(const Vector3& centre, float radius, const Bounds& b) {
    const Vector3 lo = b.min();
    const Vector3 hi = b.max();
    // Clamping the centre to the box gives the box's nearest point. A centre inside the box is its
    // own nearest point, so the distance is 0. For a box spanning 2 to 4 on x and a centre at x =
    // 0, level with the box on the other axes, the nearest point is 2 away; a radius of 2 still
    // counts as within.
    const Vector3 nearest{std::clamp(centre.x, lo.x, hi.x), std::clamp(centre.y, lo.y, hi.y),
                          std::clamp(centre.z, lo.z, hi.z)};
    return (nearest - centre).sqrMagnitude() <= radius * radius;
}

// The queued transient draws that cast into one shadow map (instanced dressing, shells): those bound to the
// culling camera or to none, not set to cast no shadow, on a layer the camera culls for, in reach of the
// light as the renderer casters are (a directional light's shadow distance around the camera, another
// light's range), each through its material's "ShadowCaster" pass.
void AddTransientCasters(const ShadowDrawingSettings& settings, const VisibleLight& light,
                         uint32_t lightLayers, std::vector<RendererListItem>& items) {
    static const std::string kTag = "ShadowCaster";
    const ScriptableCullingParameters& culling = settings.cullingResults.parameters();
    std::array<Vector4, 6> planes{};
    // Extracted once per map rather than per draw. Without a culling matrix the planes stay zero,
    // which is harmless because `ReachesShadowMap` returns before reading them.
    if (settings.useCullingMatrix) planes = Culling::ExtractPlanes(settings.cullingMatrix);
    const bool directional = light.lightType == LightType::Directional;
    // A directional light has no position to measure from, so its reach is the shadow distance
    // around the camera; another light's reach is its range around its own position.
    const Vector3 reachCentre = directional ? culling.position : light.localToWorldMatrix.GetPosition();
    const float reachRadius = directional ? culling.shadowDistance : light.range;
    for (const TransientDraw* draw : TransientDraws::ShadowCasters(culling.camera)) {
        const unsigned layerBit = 1u << static_cast<unsigned>(draw->layer & 31);
        if ((culling.cullingMask & layerBit) == 0) continue;
        // The light's rendering layers count only when the settings ask for the test; the camera's
        // culling mask above applies either way.
        if (settings.useRenderingLayerMaskTest && (draw->renderingLayerMask & lightLayers) == 0) continue;
        if (draw->submesh < 0 || draw->submesh >= draw->mesh->subMeshCount()) continue;
        if (!WithinSphere(reachCentre, reachRadius, draw->worldBounds)) continue;
        if (!ReachesShadowMap(settings, light, planes, draw->worldBounds)) continue;
        Material& material = *draw->material;
        if (!material.shader()) continue;
        const Shader& shader = *material.shader();
        for (int pass = 0; pass < shader.passCount(); ++pass) {
            if (shader.LightMode(pass) != kTag) continue;
            // No view depth is set, since shadow lists are not sorted by depth.
            RendererListItem item;
            item.mesh = draw->mesh.get();
            item.submesh = draw->submesh;
            item.material = &material;
            item.pass = pass;
            item.queue = RendererList::RenderQueueOf(material);
            item.localToWorld = draw->localToWorld;
            item.properties = &draw->properties;
            item.instanceCount = draw->instanceCount;
            item.arguments = draw->arguments.get();
            item.argumentsRecord = draw->argumentsRecord;
            if (draw->arguments) {
                item.label = draw->label.empty() ? draw->mesh->name : draw->label;
                item.tag = kTag;
            }
            items.push_back(std::move(item));
        }
    }
}

}  // namespace

RendererListDesc::RendererListDesc(std::vector<std::string> tags, CullingResults culling, const Camera* cam)
    : passTags(std::move(tags)), cullingResults(std::move(culling)), camera(cam) {}

// A default-constructed list has no vector, so a shared empty one is returned and callers can
// iterate without checking `isValid()`.
const std::vector<RendererListItem>& RendererList::items() const {
    static const std::vector<RendererListItem> kEmpty;
    return items_ ? *items_ : kEmpty;
}

// One queue holds for the whole material, whichever pass is drawn. A "_RenderQueue" value that
// cannot be read as an int does not stop the lookup: it falls through to the shader's tag.
int RendererList::RenderQueueOf(const Material& material) {
    static const int kQueueId = Shader::PropertyToID("_RenderQueue");
    if (const PropertySheet::Value* v = material.properties().Find(kQueueId)) {
        int queue = 0;
        if (PropertySheet::ToInt(*v, queue)) return queue;
    }
    const auto& shader = material.shader();
    if (shader && shader->passCount() > 0) {
        const std::string_view tag = shader->source().passes[0].Tag("Queue");
        if (!tag.empty()) return ParseQueue(tag);
    }
    return 2000;
}

RendererList RendererList::Create(const RendererListDesc& desc) {
    auto items = std::make_shared<std::vector<RendererListItem>>();
    // Light slots are looked up only on request, and either of the two flags is enough.
    const bool wantLights = HasFlag(desc.rendererConfiguration, PerObjectData::LightIndices) ||
                            HasFlag(desc.rendererConfiguration, PerObjectData::LightData);
    for (const VisibleRenderer& visible : desc.cullingResults.visibleRenderers()) {
        Renderer* renderer = visible.renderer;
        const int layer = renderer->gameObject()->layer();
        if ((desc.layerMask & (1u << static_cast<unsigned>(layer))) == 0) continue;
        if ((renderer->renderingLayerMask & desc.renderingLayerMask) == 0) continue;
        Mesh* mesh = renderer->drawMesh();
        if (!mesh) continue;
        // At least 1, so that the clamp below does not produce index -1 for a mesh that reports no
        // submeshes.
        const int submeshes = std::max(1, mesh->subMeshCount());
        const Matrix4x4 localToWorld = renderer->localToWorldMatrix();
        PerObjectLightList lights;
        // Fetched once per renderer and copied into each of its items, as the lights depend on the
        // object and not on the material or pass.
        if (wantLights) desc.cullingResults.GetPerObjectLightIndices(visible, lights);
        for (std::size_t m = 0; m < renderer->sharedMaterials.size(); ++m) {
            Material* material = renderer->sharedMaterials[m].get();
            if (!material || !material->shader()) continue;
            // Materials beyond the submesh count draw the last submesh again: with 2 submeshes and
            // 4 materials the indices are 0, 1, 1, 1.
            const int submesh = std::min(static_cast<int>(m), submeshes - 1);
            const int queue = RenderQueueOf(*material);
            if (!desc.renderQueueRange.Contains(queue)) continue;
            const Shader& shader = *material->shader();
            for (const std::string& tag : desc.passTags) {
                for (int pass = 0; pass < shader.passCount(); ++pass) {
                    if (shader.LightMode(pass) != tag) continue;
                    RendererListItem item;
                    item.renderer = renderer;
                    item.mesh = mesh;
                    item.submesh = submesh;
                    // The override replaces material and pass together, because a pass index only
                    // has meaning within its own shader. The item's queue stays that of the
                    // original material, so filtering and sorting are unaffected.
                    item.material = desc.overrideMaterial ? desc.overrideMaterial : material;
                    item.pass = desc.overrideMaterial ? desc.overrideMaterialPassIndex : pass;
                    item.queue = queue;
                    item.localToWorld = localToWorld;
                    item.viewDepth = visible.viewDepth;
                    item.lightIndices = lights;
                    items->push_back(std::move(item));
                }
            }
        }
    }
    // Must come before the sort, so that transient draws are interleaved with the renderers by
    // queue and depth. Without sorting they follow all renderer items.
    AddTransientDraws(desc, *items);
    const SortingCriteria s = desc.sortingCriteria;
    if (s != SortingCriteria::None) {
        // The criteria are tried in turn and the first difference decides: sorting order, queue,
        // then depth. Stability matters because equal items must keep the order in which they were
        // added.
        std::stable_sort(items->begin(), items->end(),
                         [s](const RendererListItem& a, const RendererListItem& b) {
                             // Transient draws have no renderer and count as sorting order 0, so
                             // renderers with a negative order come before them.
                             const int orderA = a.renderer ? a.renderer->sortingOrder : 0;
                             const int orderB = b.renderer ? b.renderer->sortingOrder : 0;
                             if (Has(s, SortingCriteria::SortingLayer) && orderA != orderB)
                                 return orderA < orderB;
                             if (Has(s, SortingCriteria::RenderQueue) && a.queue != b.queue)
                                 return a.queue < b.queue;
                             if (Has(s, SortingCriteria::BackToFront) && a.viewDepth != b.viewDepth)
                                 return a.viewDepth > b.viewDepth;
                             if (Has(s, SortingCriteria::QuantizedFrontToBack)) {
                                 // Quantised so that near-equal depths keep their state-change order.
                                 const float qa = std::floor(a.viewDepth * 4.0f);
                                 // Depth falls into steps of a quarter unit: 10.05 and 10.20 both
                                 // give 40 and tie, while 10.30 gives 41 and comes later.
                                 const float qb = std::floor(b.viewDepth * 4.0f);
                                 if (qa != qb) return qa < qb;
                             }
                             // State-change grouping is left out: ties keep the renderers' registration
                             // order, so the same scene always draws in the same order.
                             return false;
                         });
    }
    RendererList list;
    list.items_ = std::move(items);
    list.configuration_ = desc.rendererConfiguration;
    return list;
}

// Uses the same material-to-submesh and pass matching as `Create`, but with a fixed tag, no queue
// filter and no sort. The list's per-object configuration stays `None`.
RendererList RendererList::CreateShadowList(const ShadowDrawingSettings& settings) {
    static const std::string kTag = "ShadowCaster";
    auto items = std::make_shared<std::vector<RendererListItem>>();
    const auto& lights = settings.cullingResults.visibleLights();
    // An index out of range still gives a valid list, only without items.
    if (settings.lightIndex >= 0 && settings.lightIndex < static_cast<int>(lights.size())) {
        const VisibleLight& light = lights[static_cast<std::size_t>(settings.lightIndex)];
        // A visible light without a light object counts as being on all rendering layers, so the
        // layer test then rejects only renderers whose mask is 0.
        const uint32_t lightLayers = light.light ? light.light->renderingLayerMask : 0xFFFFFFFFu;
        std::array<Vector4, 6> planes{};
        if (settings.useCullingMatrix) planes = Culling::ExtractPlanes(settings.cullingMatrix);
        const std::vector<Renderer*>& casters = settings.cullingResults.GetShadowCasters(settings.lightIndex);
        const std::vector<Bounds>& casterBounds =
            settings.cullingResults.GetShadowCasterWorldBounds(settings.lightIndex);
        for (std::size_t c = 0; c < casters.size(); ++c) {
            Renderer* renderer = casters[c];
            // The two vectors are parallel: entry c of the bounds belongs to entry c of the
            // casters, so neither may be filtered or reordered alone.
            const Bounds& b = casterBounds[c];
            if (settings.useRenderingLayerMaskTest && (renderer->renderingLayerMask & lightLayers) == 0)
                continue;
            if (!ReachesShadowMap(settings, light, planes, b)) continue;
            Mesh* mesh = renderer->drawMesh();
            if (!mesh) continue;
            const int submeshes = std::max(1, mesh->subMeshCount());
            const Matrix4x4 localToWorld = renderer->localToWorldMatrix();
            for (std::size_t m = 0; m < renderer->sharedMaterials.size(); ++m) {
                Material* material = renderer->sharedMaterials[m].get();
                if (!material || !material->shader()) continue;
                const Shader& shader = *material->shader();
                for (int pass = 0; pass < shader.passCount(); ++pass) {
                    if (shader.LightMode(pass) != kTag) continue;
                    RendererListItem item;
                    item.renderer = renderer;
                    item.mesh = mesh;
                    item.submesh = std::min(static_cast<int>(m), submeshes - 1);
                    item.material = material;
                    item.pass = pass;
                    item.queue = RenderQueueOf(*material);
                    item.localToWorld = localToWorld;
                    items->push_back(std::move(item));
                }
            }
        }
        // Inside the range check because it needs the light, and after the loop so that transient
        // casters follow the renderers.
        AddTransientCasters(settings, light, lightLayers, *items);
    }
    RendererList list;
    list.items_ = std::move(items);
    return list;
}

}  // namespace eng
