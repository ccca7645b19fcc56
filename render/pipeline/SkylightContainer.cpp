/*
 * Keeps one child object, with a directional light and its light data, in step with the
 * container's settings. Enabling and starting run the same build, which reuses what exists,
 * creates what is missing and then copies the settings over, so running it twice still leaves one
 * child. Disabling switches the two components off but keeps the child for the next enable;
 * destroying the container destroys it.
 */
#include "render/pipeline/SkylightContainer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Light.h"
#include "render/pipeline/VantrelAdditionalLightData.h"

namespace vantrel {

void SkylightContainer::BuildSkylight() {
    if (!_child.alive()) {
        eng::GameObject* child = eng::GameObject::Create(ChildName, transform());
        _child = eng::Ref<eng::GameObject>(child);
    }
    eng::GameObject* child = _child.get();
    // A child found under another parent is brought back under the container.
    if (child->transform()->parent() != transform()) child->transform()->SetParent(transform(), false);
    eng::Light* light = child->GetComponent<eng::Light>();
    if (!light) light = child->AddComponent<eng::Light>();
    _light = eng::Ref<eng::Light>(light);
    VantrelAdditionalLightData* data = child->GetComponent<VantrelAdditionalLightData>();
    if (!data) data = child->AddComponent<VantrelAdditionalLightData>();
    _lightData = eng::Ref<VantrelAdditionalLightData>(data);
    UpdateSkylight();
}

void SkylightContainer::UpdateSkylight() {
    eng::Light* light = _light.get();
    VantrelAdditionalLightData* data = _lightData.get();
    // The references are filled by BuildSkylight; if either component is gone, the other is left
    // untouched too.
    if (!light || !data) return;
    light->type = eng::LightType::Directional;
    // The cast keeps the bits: -1 becomes 0xFFFFFFFF, so every layer bit is set.
    light->renderingLayerMask = static_cast<uint32_t>(renderingLayerMask);
    light->shadows = castShadows ? eng::LightShadows::Hard : eng::LightShadows::None;
    light->shadowNearPlane = shadowNearPlane;
    light->SetEnabled(enabled());
    data->isSkylight = true;
    data->ignoreClouds = ignoreClouds;
    data->TryRegisterSkylight();
    data->SetEnabled(enabled());
}

void SkylightContainer::OnEnable() {
    BuildSkylight();
}

void SkylightContainer::Start() {
    BuildSkylight();
}

void SkylightContainer::OnDisable() {
    // Without this the light would keep shining after its container was switched off.
    if (eng::Light* light = _light.get()) light->SetEnabled(false);
    // The light data is switched off separately from the light, mirroring the pair of SetEnabled
    // calls in UpdateSkylight.
    if (VantrelAdditionalLightData* data = _lightData.get()) data->SetEnabled(false);
}

void SkylightContainer::OnDestroy() {
    // A child that was already destroyed gives null here and is skipped.
    if (eng::GameObject* child = _child.get()) eng::Object::DestroyImmediate(child);
}

void SkylightContainer::Fields(eng::FieldVisitor& visitor) {
    visitor.Field("shadowNearPlane", shadowNearPlane);
    visitor.Field("castShadows", castShadows);
    visitor.Field("ignoreClouds", ignoreClouds);
    visitor.Field("renderingLayerMask", renderingLayerMask);
    visitor.Field("_child", _child);
    visitor.Field("_light", _light);
    visitor.Field("_lightData", _lightData);
}

}  // namespace vantrel
