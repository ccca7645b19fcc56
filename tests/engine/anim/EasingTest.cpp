/*
 * Checks the end points and input clamping of the easing curves, and the overload that maps the
 * result onto a range.
 */
#include "engine/anim/Easing.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOneAndClampsItsInput) {
    // The loop relies on Spring being the last enumerator and on the values running from 0 without
    // gaps; an ease added after it would go untested.
    for (int i = 0; i <= static_cast<int>(Ease::Spring); ++i) {
        const Ease ease = static_cast<Ease>(i);
        EXPECT_NEAR(Easing::Evaluate(ease, 0.0f), 0.0f, 1e-5f) << Easing::Name(ease);
        EXPECT_NEAR(Easing::Evaluate(ease, 1.0f), 1.0f, 1e-5f) << Easing::Name(ease);
        EXPECT_EQ(Easing::Evaluate(ease, -3.0f), Easing::Evaluate(ease, 0.0f)) << Easing::Name(ease);
        EXPECT_EQ(Easing::Evaluate(ease, 7.0f), Easing::Evaluate(ease, 1.0f)) << Easing::Name(ease);
    }
    // A quarter of the way from 10 to 20 is 12.5.
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::Linear, 10.0f, 20.0f, 0.25f), 12.5f);
}

}  // namespace
