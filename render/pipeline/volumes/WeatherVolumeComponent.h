#pragma once
// Environment override "Environment/Weather": rain, snow and wind sensitivity for the weather system, which
// reads it from a camera's own volume stack. The pipeline itself never reads it.

#include "engine/gfx/volume/VolumeComponent.h"

namespace vantrel {

class WeatherVolumeComponent : public eng::VolumeComponentT<WeatherVolumeComponent> {
public:
    WeatherVolumeComponent() { RegisterParameters({&rain, &snow, &windSensitivity}); }
    std::string_view MenuPath() const override { return "Environment/Weather"; }

    eng::ClampedFloatParameter rain{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter snow{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter windSensitivity{1.0f, 0.0f, 10.0f};
};

}  // namespace vantrel
