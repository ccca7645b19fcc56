/*
 * Keeps one list of enabled lights and turns a light's colour settings into a linear colour.
 * OnEnable and OnDisable maintain the list; allLights filters it for culling, and its order
 * carries through to the visible lights.
 */
#include "engine/gfx/scene/Light.h"

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"

#include <algorithm>

namespace eng {

namespace {
// Built on first use, so it exists whichever light enables first. It does not own the lights.
std::vector<Light*>& Registry() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

std::string_view LightTypeName(LightType type) {
    switch (type) {
        case LightType::Spot:
            return "Spot";
        case LightType::Directional:
            return "Directional";
        case LightType::Point:
            return "Point";
        case LightType::Rectangle:
            return "Rectangle";
        case LightType::Disc:
            return "Disc";
    }
    return "Unknown";
}

Color Light::finalColor() const {
    // Intensity scales the colour before the conversion: 0.5 at intensity 2 is converted as 1.0.
    // Alpha skips both steps.
    const Color c{color.r * intensity, color.g * intensity, color.b * intensity, color.a};
    return {Mathf::GammaToLinearSpace(c.r), Mathf::GammaToLinearSpace(c.g), Mathf::GammaToLinearSpace(c.b),
            c.a};
}

std::vector<Light*> Light::allLights() {
    // A fresh vector, so Cull can reorder it without disturbing the registry.
    std::vector<Light*> result;
    for (Light* light : Registry()) {
        if (light->isActiveAndEnabled()) result.push_back(light);
    }
    return result;
}

void Light::OnEnable() {
    auto& lights = Registry();
    // A repeated enable keeps the light's place; after a disable it rejoins at the end.
    if (std::find(lights.begin(), lights.end(), this) == lights.end()) lights.push_back(this);
}

void Light::OnDisable() {
    auto& lights = Registry();
    lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
}

void Light::Fields(FieldVisitor& visitor) {
    visitor.Field("type", type);
    visitor.Field("color", color);
    visitor.Field("intensity", intensity);
    visitor.Field("range", range);
    visitor.Field("spotAngle", spotAngle);
    visitor.Field("innerSpotAngle", innerSpotAngle);
    visitor.Field("shadows", shadows);
    visitor.Field("shadowStrength", shadowStrength);
    visitor.Field("shadowBias", shadowBias);
    visitor.Field("shadowNormalBias", shadowNormalBias);
    visitor.Field("shadowNearPlane", shadowNearPlane);
    visitor.Field("renderingLayerMask", renderingLayerMask);
}

}  // namespace eng
