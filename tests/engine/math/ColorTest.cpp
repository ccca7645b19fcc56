/*
 * Checks the float colour Color, the byte colour Color32 and the conversions between them, along
 * with sRGB, HSV, blending and grayscale. Going from Color to Color32 rounds and clamps, whereas
 * Color32::Lerp cuts the fraction off, so the two can differ by one for the same value.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <limits>

using eng::Color;
using eng::Color32;

namespace {

TEST(ColorTest, LinearAndGammaUseTheSrgbCurveOnRgbOnly) {
    const Color c{0.5f, 0.0f, 1.0f, 0.5f};
    const Color lin = c.linear();
    EXPECT_FLOAT_EQ(lin.r, 0.21404114f);
    EXPECT_EQ(lin.g, 0.0f);
    EXPECT_FLOAT_EQ(lin.b, 1.0f);
    // Alpha is coverage and not light, so it passes through both conversions unchanged.
    EXPECT_EQ(lin.a, 0.5f);
    const Color back = lin.gamma();
    EXPECT_FLOAT_EQ(back.r, 0.5f);
    EXPECT_EQ(back.a, 0.5f);
}

TEST(ColorTest, Color32RoundsHalvesToEvenAndClamps) {
    struct Case {
        float in;
        int out;
    };
    // 0.5 * 255 = 127.5 -> 128 (even); 2.5 / 255 * 255 lands on 2.5 -> 2.
    const Case cases[] = {{0.0f, 0},
                          {1.0f, 255},
                          {0.5f, 128},
                          {2.5f / 255.0f, 2},
                          {-1.0f, 0},
                          {7.0f, 255},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    // NaN fails every comparison, so a clamp written with comparisons could let it through to the
    // integer cast; the expected result is 0.
    for (const Case& c : cases) EXPECT_EQ(Color32(Color{c.in, 0, 0, 1}).r, c.out) << c.in;

    const Color32 px{10, 20, 30, 255};
    const Color asColor = px;
    EXPECT_FLOAT_EQ(asColor.g, 20.0f / 255.0f);
    EXPECT_EQ(Color32(asColor), px);
    // No byte value may drift when it goes to float and back.
    for (int i = 0; i <= 255; ++i) {
        const Color32 c{static_cast<std::uint8_t>(i), 0, 0, 0};
        EXPECT_EQ(Color32(Color(c)).r, i);
    }
}

TEST(ColorTest, Color32Lerp) {
    // 255 * 0.5 = 127.5 becomes 127 here, while converting a Color of 0.5 gives 128.
    EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 100, 10, 255}, 0.5f), Color32(127, 50, 5, 127));
    // The factor is not clamped but the channels are: 200 * 2 = 400 ends at 255, and 100 + 100 *
    // -2 = -100 on the next line ends at 0 instead of wrapping round.
    EXPECT_EQ(Color32::LerpUnclamped({0, 0, 0, 0}, {200, 200, 200, 200}, 2.0f), Color32(255, 255, 255, 255));
    EXPECT_EQ(Color32::LerpUnclamped({100, 0, 0, 0}, {200, 0, 0, 0}, -2.0f).r, 0);
}

TEST(ColorTest, HsvRoundTrip) {
    const Color colours[] = {
        Color::red(), Color::green(), Color::blue(), {0.2f, 0.7f, 0.4f}, {0.9f, 0.1f, 0.6f}};
    for (const Color& c : colours) {
        float h = 0, s = 0, v = 0;
        Color::RGBToHSV(c, h, s, v);
        EXPECT_GE(h, 0.0f);
        // Hue is a fraction of a full turn and stays below 1, so red has the single value 0.
        // Green, at 120 of 360 degrees, is 1/3.
        EXPECT_LT(h, 1.0f);
        const Color back = Color::HSVToRGB(h, s, v);
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
    }
    float h = 0, s = 0, v = 0;
    Color::RGBToHSV(Color::green(), h, s, v);
    EXPECT_NEAR(h, 1.0f / 3.0f, 1e-6f);
    // The last argument allows values above 1. With false, the 2 is cut to 1.
    EXPECT_EQ(Color::HSVToRGB(0.0f, 1.0f, 2.0f, true).r, 2.0f);
    EXPECT_EQ(Color::HSVToRGB(0.0f, 1.0f, 2.0f, false).r, 1.0f);
    // A hue of 1 is accepted as input and wraps to the same red as 0.
    EXPECT_EQ(Color::HSVToRGB(1.0f, 1.0f, 1.0f), Color::red());
}

TEST(ColorTest, OperatorsAndGrayscale) {
    // Scaling by a number includes alpha.
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1.0f));
    EXPECT_NEAR(Color(1, 1, 1).grayscale(), 1.0f, 1e-6f);
    // Red alone gives its own weight, and white above shows that the three weights add up to 1.
    EXPECT_NEAR(Color::red().grayscale(), 0.299f, 1e-6f);
    EXPECT_EQ(Color(0.2f, 0.9f, 0.5f).maxColorComponent(), 0.9f);
}

}  // namespace
