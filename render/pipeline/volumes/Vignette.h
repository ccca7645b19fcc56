/*
 * Holds the vignette's settings as volume parameters whose defaults count as not visible, because
 * strength starts at zero. The clamped kinds take the default first and then the lowest and
 * highest value; the minimum kinds take the default and the lowest value. The constructor
 * registers the whole set with the component base, and isVisible sums up from strength alone
 * whether there is anything to draw.
 */
#pragma once
// Post-processing override "Post-processing/Vignette": a darkened (or coloured) edge drawn over the picture
// before or after colour grading. The screen fade drives it through a volume profile.

#include "engine/gfx/volume/VolumeComponent.h"
#include "engine/math/Vector2.h"

namespace vantrel {

enum class VignetteShape { Ellipse = 0, Rectangle = 1 };
enum class VignetteRenderingTime { AfterColorGrading = 0, BeforeColorGrading = 1 };

using VignetteShapeParameter = eng::EnumParameter<VignetteShape>;
using VignetteRenderingTimeParameter = eng::EnumParameter<VignetteRenderingTime>;

class Vignette : public eng::VolumeComponentT<Vignette> {
public:
    Vignette() {
        // The body runs after the member initialisers below, so these addresses point at finished
        // parameters. A new parameter needs an entry here as well as its declaration.
        RegisterParameters({&color, &strength, &start, &centerTexture, &curve, &sharpness, &ditherSteps,
                            &shape, &expandCenter, &aspectRatioMinimum, &aspectRatioMaximum, &noiseAmplitude1,
                            &noiseFrequency1, &noiseSpeed1, &noiseAmplitude2, &noiseFrequency2, &noiseSpeed2,
                            &forceDisableSubpixelPanning, &renderingTime});
    }
    std::string_view MenuPath() const override { return "Post-processing/Vignette"; }

    eng::ColorParameter color{eng::Color(0.0f, 0.0f, 0.0f, 1.0f)};
    eng::ClampedFloatParameter strength{0.0f, 0.0f, 4.0f};
    eng::ClampedFloatParameter start{0.0f, -1.0f, 4.0f};
    eng::TextureParameter centerTexture{nullptr};
    // The limits are reciprocals, 1 / 2.2 and 2.2, so the exponent can bend equally far to either
    // side of the neutral 1.
    eng::ClampedFloatParameter curve{1.0f, 0.45454544f, 2.2f};
    eng::ClampedFloatParameter sharpness{0.0f, 0.0f, 1.0f};
    eng::ClampedIntParameter ditherSteps{256, 1, 256};
    VignetteShapeParameter shape{VignetteShape::Ellipse};
    eng::ClampedFloatParameter expandCenter{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter aspectRatioMinimum{0.0f, 0.0f, 4.0f};
    eng::ClampedFloatParameter aspectRatioMaximum{4.0f, 0.0f, 4.0f};
    eng::MinFloatParameter noiseAmplitude1{0.0f, 0.0f};
    eng::Vector2Parameter noiseFrequency1{eng::Vector2(1.0f, 1.0f)};
    eng::Vector2Parameter noiseSpeed1{eng::Vector2(1.0f, 1.0f)};
    eng::MinFloatParameter noiseAmplitude2{0.0f, 0.0f};
    eng::Vector2Parameter noiseFrequency2{eng::Vector2(1.0f, 1.0f)};
    eng::Vector2Parameter noiseSpeed2{eng::Vector2(1.0f, 1.0f)};
    eng::BoolParameter forceDisableSubpixelPanning{true};
    VignetteRenderingTimeParameter renderingTime{VignetteRenderingTime::AfterColorGrading};

    // Strength cannot go below 0, so exactly 0 is the off state.
    bool isVisible() const { return strength.value() > 0.0f; }
};

}  // namespace vantrel
