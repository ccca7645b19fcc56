/*
 * Checks curve evaluation between and outside the keys from a table of cases, and the place AddKey
 * gives a new key.
 */
#include "engine/anim/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

using namespace eng;

namespace {

struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float time;
    float expected;
};

class AnimationCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(AnimationCurveTest, Evaluates) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Curves, AnimationCurveTest,
    ::testing::Values(
        CurveCase{"linear middle", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.0f},
        CurveCase{"before the first key", AnimationCurve::Linear(1, 3, 2, 4), 0.0f, 3.0f},
        CurveCase{"after the last key", AnimationCurve::Linear(1, 3, 2, 4), 9.0f, 4.0f},
        CurveCase{"ease in-out middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        CurveCase{"ease in-out starts slowly", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        CurveCase{"no keys", AnimationCurve(), 0.3f, 0.0f},
        CurveCase{"infinite slope holds", AnimationCurve({{0, 1, 0, kInf}, {1, 5}}), 0.9f, 1.0f},
        CurveCase{"unsorted keys", AnimationCurve({{1, 10, 10, 10}, {0, 0, 10, 10}}), 0.5f, 5.0f}));

TEST(AnimationCurveAddKeyTest, KeysStaySortedByTime) {
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 2, 2);
    // The returned index is the one after sorting: time 1 falls between the keys at 0 and 2.
    EXPECT_EQ(curve.AddKey({1.0f, 10.0f}), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 10.0f);
    EXPECT_FLOAT_EQ(curve.EndTime(), 2.0f);
}

}  // namespace
