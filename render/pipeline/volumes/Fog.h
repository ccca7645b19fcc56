/*
 * Declares the fog settings as volume parameters with their defaults and limits, and registers
 * them with the component base in the order they are declared.
 */
#pragma once
// Environment override "Environment/Fog": distance and height fog, turned into the "_Fog*" globals each
// camera.

#include "engine/gfx/volume/VolumeComponent.h"

namespace vantrel {

enum class FogSource { CameraDepth = 0, DistanceFromCamera = 1, DistanceFromVolumeTrigger = 2 };

class Fog : public eng::VolumeComponentT<Fog> {
public:
    // Registration passes member addresses, so a parameter added below must also be listed here.
    Fog() {
        RegisterParameters({&source, &start, &accumulation, &heightStart, &heightAccumulation,
                            &heightNoiseStrength, &heightNoiseScale, &heightNoiseWindFactor, &fogColor,
                            &sunColor, &quantization, &quantizationCurve, &dither});
    }
    std::string_view MenuPath() const override { return "Environment/Fog"; }

    eng::EnumParameter<FogSource> source{FogSource::CameraDepth};
    eng::MinFloatParameter start{0.0f, 0.0f};
    eng::MinFloatParameter accumulation{0.0f, 0.0f};  // per 1000 units
    // Unlike the distance start, this has no lower limit, so the height may lie below zero.
    eng::FloatParameter heightStart{0.0f};
    eng::MinFloatParameter heightAccumulation{0.0f, 0.0f};  // per 1000 units
    eng::FloatParameter heightNoiseStrength{0.0f};
    // The minimum of 1 keeps the scale from reaching zero.
    eng::MinFloatParameter heightNoiseScale{50.0f, 1.0f};
    eng::MinFloatParameter heightNoiseWindFactor{1.0f, 0.0f};
    eng::ColorParameter fogColor{eng::Color(1.0f, 1.0f, 1.0f, 1.0f)};
    eng::ColorParameter sunColor{eng::Color(0.0f, 0.0f, 0.0f, 0.0f)};
    eng::ClampedIntParameter quantization{64, 0, 256};
    // The range runs from an eighth to four around the neutral exponent-like default of 1.
    eng::ClampedFloatParameter quantizationCurve{1.0f, 0.125f, 4.0f};
    eng::ClampedFloatParameter dither{1.0f, 0.0f, 1.0f};
};

}  // namespace vantrel
