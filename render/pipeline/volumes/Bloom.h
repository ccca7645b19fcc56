/*
 * Declares the bloom settings as volume parameters, each with its default and limits, and
 * registers them with the volume component base so they can be handled as a list.
 */
#pragma once
// Post-processing override "Post-processing/Bloom": the bright parts of the picture, blurred through a
// pyramid of smaller textures and added (or scattered) back. Off while its intensity is 0.

#include "engine/gfx/volume/VolumeComponent.h"

namespace vantrel {

enum class BloomMode { Additive = 0, Scattering = 1 };
using BloomModeParameter = eng::EnumParameter<BloomMode>;

class Bloom : public eng::VolumeComponentT<Bloom> {
public:
    // Members are initialised before this body runs, so the registered addresses already point at
    // parameters holding their defaults. A new parameter needs both a member and an entry here.
    Bloom() {
        RegisterParameters({&maxIterations, &threshold, &thresholdKnee, &intensity, &mode, &scatter,
                            &quantization, &quantizationCurve, &dither, &halfResolution,
                            &highQualityFiltering, &fadeFireflies, &ignoreRenderScale, &samplerBlackBorder});
    }
    std::string_view MenuPath() const override { return "Post-processing/Bloom"; }

    eng::ClampedIntParameter maxIterations{8, 0, 16};
    eng::MinFloatParameter threshold{0.9f, 0.0f};
    eng::ClampedFloatParameter thresholdKnee{0.0f, 0.0f, 1.0f};
    eng::MinFloatParameter intensity{0.0f, 0.0f};
    BloomModeParameter mode{BloomMode::Additive};
    // The limits keep scatter away from both 0 and 1.
    eng::ClampedFloatParameter scatter{0.7f, 0.05f, 0.95f};
    eng::ClampedIntParameter quantization{64, 0, 256};
    // The default equals the lower limit, so the curve can only be raised.
    eng::ClampedFloatParameter quantizationCurve{1.0f, 1.0f, 32.0f};
    eng::ClampedFloatParameter dither{1.0f, 0.0f, 1.0f};
    eng::BoolParameter halfResolution{false};
    eng::BoolParameter highQualityFiltering{true};
    eng::BoolParameter fadeFireflies{true};
    eng::BoolParameter ignoreRenderScale{true};
    eng::BoolParameter samplerBlackBorder{true};
};

}  // namespace vantrel
