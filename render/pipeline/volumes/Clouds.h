#pragma once
// Environment override "Environment/Clouds": cloud shadow noise drifting with the wind.

#include "engine/gfx/volume/VolumeComponent.h"

namespace vantrel {

class Clouds : public eng::VolumeComponentT<Clouds> {
public:
    Clouds() {
        RegisterParameters({&coverage, &texture, &scale, &framerate, &quantization, &sharpness, &fluffiness});
    }
    std::string_view MenuPath() const override { return "Environment/Clouds"; }

    eng::ClampedFloatParameter coverage{0.0f, 0.0f, 1.0f};
    eng::TextureParameter texture{nullptr};
    eng::MinFloatParameter scale{10.0f, 0.001f};   // world units per noise tile
    eng::ClampedIntParameter framerate{0, 0, 60};  // animation steps per second
    eng::ClampedIntParameter quantization{0, 0, 16};
    eng::ClampedFloatParameter sharpness{0.5f, 0.0f, 1.0f};
    eng::ClampedFloatParameter fluffiness{1.0f, 0.0f, 1.0f};
};

}  // namespace vantrel
