/*
 * Ties a light to its pipeline settings and passes skylights on to PixelArt. The type checks read
 * the light through one cached reference, while OnEnable and Start share a single registration
 * path that does nothing unless isSkylight is set.
 */
#include "render/pipeline/VantrelAdditionalLightData.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/gfx/scene/Light.h"
#include "render/pipeline/PixelArt.h"

namespace vantrel {

eng::Light* VantrelAdditionalLightData::baseLight() {
    if (!_baseLight.alive()) _baseLight = eng::Ref<eng::Light>(GetComponent<eng::Light>());
    return _baseLight.get();
}

bool VantrelAdditionalLightData::IsDirectionalLight() {
    eng::Light* light = baseLight();
    return light && light->type == eng::LightType::Directional;
}

// Not the opposite of IsDirectionalLight: with no light on the object both return false, so test
// each one rather than negating the other.
bool VantrelAdditionalLightData::IsOtherLight() {
    eng::Light* light = baseLight();
    return light && (light->type == eng::LightType::Spot || light->type == eng::LightType::Point);
}

// Can run twice for one component, from OnEnable and again from Start, so PixelArt may be handed
// the same object more than once.
void VantrelAdditionalLightData::TryRegisterSkylight() {
    if (isSkylight) PixelArt::TryRegisterSkylight(*this);
}

void VantrelAdditionalLightData::OnEnable() {
    TryRegisterSkylight();
}

void VantrelAdditionalLightData::Start() {
    TryRegisterSkylight();
}

void VantrelAdditionalLightData::Fields(eng::FieldVisitor& visitor) {
    visitor.Field("isSkylight", isSkylight);
    visitor.Field("ignoreClouds", ignoreClouds);
    visitor.Field("quantization", quantization);
    visitor.Field("fixedQuantization", fixedQuantization);
    visitor.Field("preQuantizationAttenuationPower", preQuantizationAttenuationPower);
    visitor.Field("postQuantizationAttenuationPower", postQuantizationAttenuationPower);
}

VantrelAdditionalLightData* LightExtensions::GetVantrelAdditionalLightData(eng::Light& light) {
    eng::GameObject* go = light.gameObject();
    if (auto* data = go->GetComponent<VantrelAdditionalLightData>()) return data;
    return go->AddComponent<VantrelAdditionalLightData>();
}

}  // namespace vantrel
