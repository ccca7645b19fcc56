#pragma once
// Environment override "Environment/Skylight": the registered skylights' pose and colour, the shadow light
// direction and the additive ambient light.

#include "engine/gfx/volume/VolumeComponent.h"

namespace vantrel {

class SkylightOverride : public eng::VolumeComponentT<SkylightOverride> {
public:
    SkylightOverride() {
        RegisterParameters({&rotation, &intensity, &color, &shadowStrength, &shadowLightRotation,
                            &shadowLightIntensity, &additiveAmbientLight});
    }
    std::string_view MenuPath() const override { return "Environment/Skylight"; }

    eng::Vector3Parameter rotation{eng::Vector3(0.0f, 0.0f, 0.0f)};  // Euler degrees
    eng::MinFloatParameter intensity{1.0f, 0.0f};
    eng::ColorParameter color{eng::Color(1.0f, 1.0f, 1.0f, 1.0f)};
    eng::ClampedFloatParameter shadowStrength{1.0f, 0.0f, 1.0f};
    eng::Vector3Parameter shadowLightRotation{eng::Vector3(0.0f, 0.0f, 0.0f)};  // Euler degrees
    eng::ClampedFloatParameter shadowLightIntensity{0.0f, 0.0f, 1.0f};
    eng::ColorParameter additiveAmbientLight{eng::Color(0.0f, 0.0f, 0.0f, 1.0f)};
};

}  // namespace vantrel
