#pragma once
// Colour preparations that grading shaders need from the CPU side: the white-balance coefficients in LMS cone
// space and the shadows / midtones / highlights vectors.

#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace eng {

class ColorUtils {
public:
    // The chromaticity (CIE 1931 x, y) of the white that a temperature and tint (each -100..100, 0 = the D65
    // white) balance for. It moves along the daylight locus (a positive temperature picks a bluer white, so
    // the balanced picture comes out warmer) and across it by the tint (a positive tint picks a
    // greener white).
    static void WhiteBalanceChromaticity(float temperature, float tint, float& x, float& y);
    // CIE xy of a white → its LMS response (CAT02 cone space, luminance Y = 1).
    static Vector3 ChromaticityToLMS(float x, float y);
    // Per-channel LMS factors that map the white of (temperature, tint) onto D65: a colour in LMS multiplied
    // by them is white-balanced (von Kries adaptation). (1, 1, 1) within float rounding for (0, 0).
    static Vector3 ColorBalanceToLMSCoeffs(float temperature, float tint);
    // A trackball vector (rgb = colour in gamma space, w = an offset -1..1) → the factor per channel that the
    // grading shader multiplies into its range: rgb converted to linear plus the offset, at least 0; w = 0.
    // The shadows, midtones and highlights are prepared alike; (1, 1, 1, 0) stays (1, 1, 1, 0).
    static Vector4 PrepareTrackball(const Vector4& value);
    static void PrepareShadowsMidtonesHighlights(const Vector4& inShadows, const Vector4& inMidtones,
                                                 const Vector4& inHighlights, Vector4& outShadows,
                                                 Vector4& outMidtones, Vector4& outHighlights);
};

}  // namespace eng
