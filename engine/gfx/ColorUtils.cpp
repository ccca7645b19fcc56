#include "engine/gfx/ColorUtils.h"

#include "engine/math/Mathf.h"

namespace eng {

namespace {
// The D65 white the scene is authored for.
constexpr float kD65x = 0.31271f;
constexpr float kD65y = 0.32902f;
// Steps of the sliders: 100 reaches about ±1.54 along and across the locus.
constexpr float kSliderScale = 1.0f / 65.0f;
}  // namespace

void ColorUtils::WhiteBalanceChromaticity(float temperature, float tint, float& x, float& y) {
    const float t1 = Mathf::Clamp(temperature, -100.0f, 100.0f) * kSliderScale;
    const float t2 = Mathf::Clamp(tint, -100.0f, 100.0f) * kSliderScale;
    // Along the daylight locus: cooler whites lie further from D65 than warmer ones for the same step.
    x = kD65x - t1 * (t1 < 0.0f ? 0.1f : 0.05f);
    // The locus near D65 (y as a function of x), then the tint across it.
    const float locusY = 2.87f * x - 3.0f * x * x - 0.27509507f;
    y = locusY + t2 * 0.05f;
}

Vector3 ColorUtils::ChromaticityToLMS(float x, float y) {
    const float Y = 1.0f;
    const float X = Y * x / y;
    const float Z = Y * (1.0f - x - y) / y;
    return {0.7328f * X + 0.4296f * Y - 0.1624f * Z, -0.7036f * X + 1.6975f * Y + 0.0061f * Z,
            0.0030f * X + 0.0136f * Y + 0.9834f * Z};
}

Vector3 ColorUtils::ColorBalanceToLMSCoeffs(float temperature, float tint) {
    float x = 0.0f;
    float y = 0.0f;
    WhiteBalanceChromaticity(temperature, tint, x, y);
    const Vector3 target = ChromaticityToLMS(kD65x, kD65y);
    const Vector3 source = ChromaticityToLMS(x, y);
    return {target.x / source.x, target.y / source.y, target.z / source.z};
}

Vector4 ColorUtils::PrepareTrackball(const Vector4& value) {
    return {Mathf::Max(Mathf::GammaToLinearSpace(value.x) + value.w, 0.0f),
            Mathf::Max(Mathf::GammaToLinearSpace(value.y) + value.w, 0.0f),
            Mathf::Max(Mathf::GammaToLinearSpace(value.z) + value.w, 0.0f), 0.0f};
}

void ColorUtils::PrepareShadowsMidtonesHighlights(const Vector4& inShadows, const Vector4& inMidtones,
                                                  const Vector4& inHighlights, Vector4& outShadows,
                                                  Vector4& outMidtones, Vector4& outHighlights) {
    outShadows = PrepareTrackball(inShadows);
    outMidtones = PrepareTrackball(inMidtones);
    outHighlights = PrepareTrackball(inHighlights);
}

}  // namespace eng
