#pragma once
// Owns a hidden directional skylight: a child object "Non-Serialized Skylight" with a light and its light
// data marked as a skylight, so the skylight override poses and colours it. The light follows the container's
// enabled state, and the child goes with the container.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class Light;
}  // namespace eng

namespace vantrel {

class VantrelAdditionalLightData;

class SkylightContainer : public eng::Behaviour {
    ENG_COMPONENT(SkylightContainer)

    static constexpr const char* ChildName = "Non-Serialized Skylight";

    float shadowNearPlane = 0.2f;
    bool castShadows = true;
    bool ignoreClouds = false;
    // Rendering layers the light affects (-1 = all).
    int renderingLayerMask = -1;

    eng::Ref<eng::GameObject> _child;
    eng::Ref<eng::Light> _light;
    eng::Ref<VantrelAdditionalLightData> _lightData;

    // Makes the child, its light and light data when missing (reusing what exists), then UpdateSkylight.
    void BuildSkylight();
    // Copies the container's settings onto the light and light data (only when both exist).
    void UpdateSkylight();

    void OnEnable() override;
    void Start() override;
    // The light goes dark with its container.
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& visitor) override;
};

}  // namespace vantrel
