/*
 * Checks the easing curves through their common signature of start, end and progress. One test
 * looks up each listed curve by its enumerator and checks both ends, another compares chosen
 * curves with values worked out by hand, and the last confirms that some curves pass beyond their
 * range. The tests share no state.
 */
#include "common/EasingFunction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Ease = EasingFunction::Ease;

// The sweep below covers just what is listed here, so a new curve has to be added by hand.
constexpr Ease kAll[] = {
    Ease::EaseInQuad,     Ease::EaseOutQuad,     Ease::EaseInOutQuad,  Ease::EaseInCubic,
    Ease::EaseOutCubic,   Ease::EaseInOutCubic,  Ease::EaseInQuart,    Ease::EaseOutQuart,
    Ease::EaseInOutQuart, Ease::EaseInQuint,     Ease::EaseOutQuint,   Ease::EaseInOutQuint,
    Ease::EaseInSine,     Ease::EaseOutSine,     Ease::EaseInOutSine,  Ease::EaseInExpo,
    Ease::EaseOutExpo,    Ease::EaseInOutExpo,   Ease::EaseInCirc,     Ease::EaseOutCirc,
    Ease::EaseInOutCirc,  Ease::Linear,          Ease::Spring,         Ease::EaseInBounce,
    Ease::EaseOutBounce,  Ease::EaseInOutBounce, Ease::EaseInBack,     Ease::EaseOutBack,
    Ease::EaseInOutBack,  Ease::EaseInElastic,   Ease::EaseOutElastic, Ease::EaseInOutElastic,
};

TEST(EasingFunctionTest, EveryCurveRunsFromStartToEnd) {
    for (Ease ease : kAll) {
        SCOPED_TRACE(static_cast<int>(ease));
        auto f = EasingFunction::GetEasingFunction(ease);
        // The exponential curves reach their ends to within 2^-10 of the range, by their formula.
        const float tolerance =
            (ease == Ease::EaseInExpo || ease == Ease::EaseOutExpo || ease == Ease::EaseInOutExpo) ? 0.01f
                                                                                                   : 1e-4f;
        // The range is 5 wide, so 2^-10 of it is about 0.0049: within 0.01, but far outside 1e-4.
        EXPECT_NEAR(f(2.0f, 7.0f, 0.0f), 2.0f, tolerance);
        EXPECT_NEAR(f(2.0f, 7.0f, 1.0f), 7.0f, tolerance);
        // The exponential error scales with the range, so at width 0 the tight tolerance holds for
        // those curves too.
        EXPECT_NEAR(f(-3.0f, -3.0f, 0.5f), -3.0f, 1e-4f);  // an empty range stays put
    }
}

// One row of the table: the curve, its progress, and the result expected on the range 0 to 1.
struct Point {
    EasingFunction::Function f;
    float value;
    float expected;
};

TEST(EasingFunctionTest, KnownPoints) {
    // The values follow from the powers: EaseOutQuart at 0.5 is 1 - 0.5^4 = 0.9375, and
    // EaseInOutQuint at 0.25 doubles the progress to 0.5 and halves 0.5^5, giving 0.015625.
    const Point points[] = {
        {&EasingFunction::EaseInCubic, 0.5f, 0.125f},
        {&EasingFunction::EaseInCubic, 2.0f, 8.0f},  // not clamped: (5t - 1)^3 style uses rely on it
        {&EasingFunction::EaseInCubic, -1.0f, -1.0f},
        {&EasingFunction::EaseOutQuad, 0.5f, 0.75f},
        {&EasingFunction::EaseInOutQuad, 0.25f, 0.125f},
        {&EasingFunction::EaseInOutQuint, 0.5f, 0.5f},
        {&EasingFunction::EaseInOutQuint, 0.25f, 0.015625f},
        {&EasingFunction::EaseInQuart, 0.5f, 0.0625f},
        {&EasingFunction::EaseOutQuart, 0.5f, 0.9375f},
        {&EasingFunction::EaseInSine, 0.5f, 1.0f - std::cos(3.14159265f / 4.0f)},
        {&EasingFunction::EaseOutBounce, 0.5f, 0.765625f},
        {&EasingFunction::Linear, 0.3f, 0.3f},
    };
    for (const Point& p : points) {
        // Many rows share the progress 0.5; their expected values differ, so the failure message
        // still tells them apart.
        SCOPED_TRACE(p.value);
        EXPECT_NEAR(p.f(0.0f, 1.0f, p.value), p.expected, 1e-5f);
    }
}

// Callers can't assume that a result lies between start and end. EaseInBack dips below the start
// early on, and EaseOutBack mirrors it near the end, hence the paired 0.3 and 0.7.
TEST(EasingFunctionTest, OvershootingCurvesLeaveTheRange) {
    EXPECT_LT(EasingFunction::EaseInBack(0.0f, 1.0f, 0.3f), 0.0f);
    EXPECT_GT(EasingFunction::EaseOutBack(0.0f, 1.0f, 0.7f), 1.0f);
    EXPECT_GT(EasingFunction::Spring(0.0f, 1.0f, 0.5f), 1.0f);
    EXPECT_GT(EasingFunction::EaseOutElastic(0.0f, 1.0f, 0.1f), 1.0f);
}

}  // namespace
