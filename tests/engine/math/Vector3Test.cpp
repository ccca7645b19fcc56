/*
 * Checks 3D vector equality, normalization, products, angles, projections, limited moves,
 * smoothing and conversion to and from 2D. Expected values are small enough to work out by hand
 * and fix the axis convention, with right cross up giving forward. Zero vectors are tried where a
 * formula would divide by a length. The smoothing test is the stateful one: each step feeds its
 * position and velocity into the next.
 */
#include "engine/math/Vector3.h"

#include <gtest/gtest.h>

#include "engine/math/NearMatchers.h"

using eng::Mathf;
using eng::Vector3;
using mathtest::Near;

namespace {

TEST(Vector3Test, EqualityIsApproximate) {
    EXPECT_TRUE((Vector3{1, 2, 3} == Vector3{1, 2, 3.000005f}));
    // The tolerance lies between 5e-6, accepted above, and 1e-4, rejected here.
    EXPECT_FALSE((Vector3{1, 2, 3} == Vector3{1, 2, 3.0001f}));
    EXPECT_TRUE((Vector3{1, 2, 3} != Vector3{1, 2, 3.0001f}));
}

TEST(Vector3Test, NormalizeZeroesTinyVectors) {
    EXPECT_TRUE(Near(Vector3{3, 0, 4}.normalized(), Vector3{0.6f, 0, 0.8f}));
    // A vector this short becomes zero, so callers must not assume a normalized vector has length
    // 1.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized().sqrMagnitude(), 0.0f);
    Vector3 v{0, 0, 0};
    v.Normalize();
    EXPECT_EQ(v.sqrMagnitude(), 0.0f);
}

TEST(Vector3Test, CrossFollowsTheLeftHandedAxes) {
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right()));
}

TEST(Vector3Test, Angles) {
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::forward()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::left()), 180.0f, 1e-4f);
    // A zero vector has no direction; the angle is defined as 0 instead of NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
    // The third argument is the axis that decides the sign: seen about up, turning from forward to
    // right is positive.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
}

TEST(Vector3Test, Projections) {
    const Vector3 v{3, 4, 5};
    // The axis need not be of unit length: the dot product 8 over the squared length 4 gives 2,
    // and 2 * (0, 2, 0) is (0, 4, 0).
    EXPECT_TRUE(Near(Vector3::Project(v, {0, 2, 0}), Vector3{0, 4, 0}));
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3::zero()), Vector3::zero()));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3::up()), Vector3{3, 0, 5}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3{1, 1, 0}));
}

TEST(Vector3Test, LengthLimitedMoves) {
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 10, 0}, 2.0f), Vector3{0, 2, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 1, 0}, 2.0f), Vector3{0, 1, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3.0f), Vector3{3, 0, 0}));
    // One unit remains and the step is 3, so the move stops at the target.
    EXPECT_TRUE(Near(Vector3::MoveTowards({9, 0, 0}, {10, 0, 0}, 3.0f), Vector3{10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3{10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3{20, 0, 0}));
}

TEST(Vector3Test, SmoothDampReachesTheTargetWithoutPassingIt) {
    const Vector3 target{4, -2, 7};
    Vector3 velocity;
    Vector3 p;
    float previousDistance = Vector3::Distance(p, target);
    for (int i = 0; i < 400; ++i) {
        p = Vector3::SmoothDamp(p, target, velocity, 0.25f, Mathf::Infinity, 0.02f);
        const float d = Vector3::Distance(p, target);
        // The distance may never grow, which rules out both overshoot and oscillation; 1e-6 allows
        // for rounding.
        ASSERT_LE(d, previousDistance + 1e-6f) << "step " << i;
        previousDistance = d;
    }
    EXPECT_TRUE(Near(p, target, 1e-3f));

    // One huge step lands on the target and stops.
    velocity = {100, 0, 0};
    // The time step is 100 times the smoothing time and the speed of 100 points at the target, so
    // an unchecked step could fly past it.
    EXPECT_TRUE(
        Near(Vector3::SmoothDamp({3.9f, -2, 7}, target, velocity, 0.01f, Mathf::Infinity, 1.0f), target));
    // The velocity must be cleared too, or the next call would push the point off the target.
    EXPECT_EQ(velocity.sqrMagnitude(), 0.0f);

    // The speed cap limits the length of each step.
    velocity = {};
    p = {};
    for (int i = 0; i < 20; ++i) {
        const Vector3 next = Vector3::SmoothDamp(p, {1000, 1000, 0}, velocity, 0.5f, 3.0f, 0.1f);
        // A speed of 3 over 0.1 seconds allows 0.3 per step. The target is diagonal, so capping
        // each axis separately would allow about 0.42 and fail.
        EXPECT_LE(Vector3::Distance(next, p), 3.0f * 0.1f + 1e-3f);
        p = next;
    }
}

TEST(Vector3Test, ConversionsAndIndexing) {
    Vector3 v{1, 2, 3};
    v[2] = 9;
    EXPECT_EQ(v.z, 9.0f);
    const eng::Vector2 flat = v;
    EXPECT_EQ(flat.y, 2.0f);
    // Going through 2D drops z, so the 9 is lost and comes back as 0.
    const Vector3 back = flat;
    EXPECT_EQ(back.z, 0.0f);
}

}  // namespace
