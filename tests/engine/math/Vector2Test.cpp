/*
 * Checks 2D vector angles, length-limited moves, reflection, approximate equality and smoothing.
 * Most results go through Near, while exact comparisons are kept for values such as the 3-4-5
 * length.
 */
#include "engine/math/Vector2.h"

#include <gtest/gtest.h>

#include "engine/math/NearMatchers.h"

using eng::Mathf;
using eng::Vector2;
using mathtest::Near;

namespace {

TEST(Vector2Test, SignedAngleIsPositiveCounterClockwise) {
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle({1, 1}, {-1, 1}), 90.0f, 1e-4f);
    EXPECT_TRUE(Near(Vector2::Perpendicular(Vector2::right()), Vector2::up()));
}

TEST(Vector2Test, BasicsAndApproximateEquality) {
    // Equality accepts a difference of about 1e-6 but rejects 1e-3.
    EXPECT_TRUE((Vector2{1, 1} == Vector2{1, 1.000001f}));
    EXPECT_FALSE((Vector2{1, 1} == Vector2{1, 1.001f}));
    EXPECT_TRUE(Near(Vector2{3, 4}.normalized(), {0.6f, 0.8f}));
    EXPECT_EQ(Vector2(3, 4).magnitude(), 5.0f);
    // A length of 50 is cut to 5, keeping the direction.
    EXPECT_TRUE(Near(Vector2::ClampMagnitude({30, 40}, 5.0f), {3, 4}));
    EXPECT_TRUE(Near(Vector2::MoveTowards({0, 0}, {0, 10}, 4.0f), {0, 4}));
    EXPECT_TRUE(Near(Vector2::Reflect({1, -1}, Vector2::up()), {1, 1}));
    Vector2 v{1, 2};
    v[0] = 5;
    EXPECT_EQ(v.x, 5.0f);
}

TEST(Vector2Test, SmoothDampConverges) {
    Vector2 velocity;
    Vector2 p{10, -10};
    // The velocity carries over between calls; 400 steps of 0.02 make 8 seconds, 40 times the
    // smoothing time.
    for (int i = 0; i < 400; ++i) p = Vector2::SmoothDamp(p, {0, 0}, velocity, 0.2f, Mathf::Infinity, 0.02f);
    EXPECT_TRUE(Near(p, {0, 0}, 1e-3f));
}

}  // namespace
