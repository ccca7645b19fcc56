#pragma once
// The colour-grading overrides that the colour LUT is built from: "Post-processing/Color Adjustments",
// "White Balance", "Split Toning", "Channel Mixer", "Shadows Midtones Highlights" and "Tonemapping". Every
// default leaves the colours as they are (no tonemapping).

#include "engine/gfx/volume/VolumeComponent.h"

namespace vantrel {

// Exposure, contrast, a colour filter, hue shift and saturation. The story sequences and the end boss drive
// colorFilter (and the story saturation).
class ColorAdjustments : public eng::VolumeComponentT<ColorAdjustments> {
public:
    ColorAdjustments() {
        RegisterParameters({&postExposure, &contrast, &colorFilter, &hueShift, &saturation});
    }
    std::string_view MenuPath() const override { return "Post-processing/Color Adjustments"; }

    eng::FloatParameter postExposure{0.0f};  // stops
    eng::ClampedFloatParameter contrast{0.0f, -100.0f, 100.0f};
    eng::ColorParameter colorFilter{eng::Color(1.0f, 1.0f, 1.0f, 1.0f), true, false};
    eng::ClampedFloatParameter hueShift{0.0f, -180.0f, 180.0f};  // degrees
    eng::ClampedFloatParameter saturation{0.0f, -100.0f, 100.0f};
};

class WhiteBalance : public eng::VolumeComponentT<WhiteBalance> {
public:
    WhiteBalance() { RegisterParameters({&temperature, &tint}); }
    std::string_view MenuPath() const override { return "Post-processing/White Balance"; }

    eng::ClampedFloatParameter temperature{0.0f, -100.0f, 100.0f};
    eng::ClampedFloatParameter tint{0.0f, -100.0f, 100.0f};
};

class SplitToning : public eng::VolumeComponentT<SplitToning> {
public:
    SplitToning() { RegisterParameters({&shadows, &highlights, &balance}); }
    std::string_view MenuPath() const override { return "Post-processing/Split Toning"; }

    eng::ColorParameter shadows{eng::Color(0.5f, 0.5f, 0.5f, 1.0f), false, false};
    eng::ColorParameter highlights{eng::Color(0.5f, 0.5f, 0.5f, 1.0f), false, false};
    eng::ClampedFloatParameter balance{0.0f, -100.0f, 100.0f};
};

// Each output channel as a weighted sum of the input channels, in percent.
class ChannelMixer : public eng::VolumeComponentT<ChannelMixer> {
public:
    ChannelMixer() {
        RegisterParameters({&redOutRedIn, &redOutGreenIn, &redOutBlueIn, &greenOutRedIn, &greenOutGreenIn,
                            &greenOutBlueIn, &blueOutRedIn, &blueOutGreenIn, &blueOutBlueIn});
    }
    std::string_view MenuPath() const override { return "Post-processing/Channel Mixer"; }

    eng::ClampedFloatParameter redOutRedIn{100.0f, -200.0f, 200.0f};
    eng::ClampedFloatParameter redOutGreenIn{0.0f, -200.0f, 200.0f};
    eng::ClampedFloatParameter redOutBlueIn{0.0f, -200.0f, 200.0f};
    eng::ClampedFloatParameter greenOutRedIn{0.0f, -200.0f, 200.0f};
    eng::ClampedFloatParameter greenOutGreenIn{100.0f, -200.0f, 200.0f};
    eng::ClampedFloatParameter greenOutBlueIn{0.0f, -200.0f, 200.0f};
    eng::ClampedFloatParameter blueOutRedIn{0.0f, -200.0f, 200.0f};
    eng::ClampedFloatParameter blueOutGreenIn{0.0f, -200.0f, 200.0f};
    eng::ClampedFloatParameter blueOutBlueIn{100.0f, -200.0f, 200.0f};
};

// Colour factors for the dark, middle and bright tones; the ranges say where shadows end and highlights
// start (in luminance).
class ShadowsMidtonesHighlights : public eng::VolumeComponentT<ShadowsMidtonesHighlights> {
public:
    ShadowsMidtonesHighlights() {
        RegisterParameters(
            {&shadows, &midtones, &highlights, &shadowsStart, &shadowsEnd, &highlightsStart, &highlightsEnd});
    }
    std::string_view MenuPath() const override { return "Post-processing/Shadows Midtones Highlights"; }

    eng::Vector4Parameter shadows{eng::Vector4(1.0f, 1.0f, 1.0f, 0.0f)};
    eng::Vector4Parameter midtones{eng::Vector4(1.0f, 1.0f, 1.0f, 0.0f)};
    eng::Vector4Parameter highlights{eng::Vector4(1.0f, 1.0f, 1.0f, 0.0f)};
    eng::MinFloatParameter shadowsStart{0.0f, 0.0f};
    eng::MinFloatParameter shadowsEnd{0.3f, 0.0f};
    eng::MinFloatParameter highlightsStart{0.55f, 0.0f};
    eng::MinFloatParameter highlightsEnd{1.0f, 0.0f};
};

enum class TonemappingMode { None = 0, Neutral = 1, ACES = 2, Reinhard = 3, GranTurismo = 4 };
using TonemappingModeParameter = eng::EnumParameter<TonemappingMode>;

class Tonemapping : public eng::VolumeComponentT<Tonemapping> {
public:
    Tonemapping() { RegisterParameters({&mode}); }
    std::string_view MenuPath() const override { return "Post-processing/Tonemapping"; }

    TonemappingModeParameter mode{TonemappingMode::None};
};

}  // namespace vantrel
