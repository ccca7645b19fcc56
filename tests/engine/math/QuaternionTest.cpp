/*
 * Checks rotations mostly by what they do to axis vectors, or by the angle between two
 * quaternions, since q and -q are the same rotation and comparing components would reject valid
 * results. The early tests fix the turning direction and the Euler order, and later ones rely on
 * Quaternion::Euler to build their expected values. If those early tests fail, failures further
 * down may be consequences. Inputs with no unique answer, such as a zero axis or opposite vectors,
 * are covered next to the ordinary ones.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include "engine/math/NearMatchers.h"

using eng::Quaternion;
using eng::Vector3;
using mathtest::Near;
using mathtest::SameRotation;

namespace {

TEST(QuaternionTest, SingleAxisTurnsFollowTheLeftHandedFrame) {
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::up(), Vector3::forward()));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up()));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right()));
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, in, out;
    };
    // Each case tells apart one pair of axes: the other order would give a different result.
    const Case cases[] = {
        {{90, 90, 0}, Vector3::right(), Vector3::back()},     // X before Y (Y then X gives up)
        {{0, 90, 90}, Vector3::right(), Vector3::up()},       // Z before Y (Y then Z gives back)
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},  // Z before X (X then Z gives up)
    };
    // Quarter turns map axes onto axes, so a wrong order lands on a different axis and not merely
    // a little off.
    for (const Case& c : cases) EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out)) << c.euler;

    const Vector3 euler{30, -50, 70};
    // The rightmost factor acts on a vector first, so this product turns about Z, then X, then Y.
    const Quaternion composed = Quaternion::AngleAxis(euler.y, Vector3::up()) *
                                Quaternion::AngleAxis(euler.x, Vector3::right()) *
                                Quaternion::AngleAxis(euler.z, Vector3::forward());
    EXPECT_TRUE(SameRotation(Quaternion::Euler(euler), composed));
}

TEST(QuaternionTest, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // Negative angles and full turns wrap: -124.5 reads back as 235.5 and 370 as 10. A pitch
    // beyond 90 comes back in another form, so 100 about X becomes 180 - 100 = 80 with yaw and
    // roll both turned by 180.
    const Case cases[] = {
        {{0, -124.5f, 0}, {0, 235.5f, 0}}, {{10, 20, 30}, {10, 20, 30}},  {{-10, 370, -45}, {350, 10, 315}},
        {{45, 180, 270}, {45, 180, 270}},  {{100, 0, 0}, {80, 180, 180}}, {{0, 0, 0}, {0, 0, 0}},
        {{0, 360, 0}, {0, 0, 0}},          {{-89, 12, 0}, {271, 12, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.in).eulerAngles(), c.out, 2e-4f)) << c.in;
}

TEST(QuaternionTest, EulerReadBackStaysBelow360AndReproducesTheRotation) {
    // Tiny negative angles are risky because 360 - 1e-6 rounds to exactly 360 in float. At a pitch
    // of 90 or -90 yaw and roll turn about the same line, so the original angles cannot be
    // recovered.
    const Vector3 inputs[] = {{0, -1e-6f, 0},  {-1e-5f, -1e-5f, -1e-5f}, {90, 30, 0},      {-90, 45, 20},
                              {89.99f, 10, 5}, {270, 123, 321},          {359.9999f, 0, 0}};
    for (const Vector3& in : inputs) {
        const Quaternion q = Quaternion::Euler(in);
        const Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f) << in;
            EXPECT_LT(e[i], 360.0f) << in;
        }
        // Compares rotations and not angles, since several angle triples can describe the same
        // orientation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f)) << in << " -> " << e;
    }
}

TEST(QuaternionTest, LookRotation) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0)));

    const Vector3 dir = Vector3{1, -2, 3}.normalized();
    const Quaternion q = Quaternion::LookRotation(dir, Vector3::up());
    EXPECT_TRUE(Near(q * Vector3::forward(), dir));
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0.0f, 1e-5f);  // no roll
    // An upside-down result would also keep the right axis level, so the up direction is checked
    // as well.
    EXPECT_GT((q * Vector3::up()).y, 0.0f);

    // Degenerate inputs still give a rotation.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
    // Looking along the up hint leaves the roll undetermined, so the check covers the forward
    // direction alone.
    EXPECT_TRUE(
        Near(Quaternion::LookRotation(Vector3::up(), Vector3::up()) * Vector3::forward(), Vector3::up()));
}

TEST(QuaternionTest, AngleAxisAndBack) {
    // The axis is not of unit length; the angle must be unaffected and the axis read back
    // normalized.
    const Quaternion q = Quaternion::AngleAxis(73.0f, Vector3{1, 2, -1});
    float angle = 0.0f;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 73.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3{1, 2, -1}.normalized()));
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(10, Vector3::zero()), Quaternion::identity()));
}

TEST(QuaternionTest, FromToRotation) {
    struct Case {
        Vector3 from, to;
    };
    // Covers inputs that are not unit length, equal and exactly opposite. Opposite vectors have a
    // zero cross product and so no single turning axis.
    const Case cases[] = {{Vector3::forward(), Vector3::right()},
                          {{1, 2, 3}, {-3, 0.5f, 2}},
                          {Vector3::up(), Vector3::up()},
                          {Vector3::up(), Vector3::down()},
                          {Vector3::right(), Vector3::left()}};
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        // Checks where the vector ends up, which holds whichever axis was chosen for a half turn.
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized())) << c.from << " -> " << c.to;
    }
}

TEST(QuaternionTest, SlerpAndLerp) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Slerp limits t to 1 and stops at b, while the unclamped form carries on past it, from 90 to
    // 180 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
    // Halfway along, linear interpolation agrees with Slerp by symmetry; at other values of t the
    // two generally differ.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    // The shorter arc is taken even when the second quaternion has the opposite sign.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Equal ends make the angle between them zero, where the usual slerp formula would divide by
    // sin(0).
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(b, b, 0.3f), b));
}

TEST(QuaternionTest, RotateTowardsStepsByAtMostTheGivenAngle) {
    const Quaternion from = Quaternion::identity();
    const Quaternion to = Quaternion::Euler(0, 100, 0);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 30.0f), Quaternion::Euler(0, 30, 0)));
    // A step larger than the remaining 100 degrees stops at the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 500.0f), to));
    EXPECT_NEAR(Quaternion::Angle(from, to), 100.0f, 1e-3f);
    EXPECT_EQ(Quaternion::Angle(to, to), 0.0f);
}

TEST(QuaternionTest, InverseUndoesAndMultiplicationComposes) {
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
    const Quaternion r = Quaternion::Euler(-5, 70, 10);
    const Vector3 v{0.3f, -2, 5};
    // The product applies r first and then q, matching the nested form on the right.
    EXPECT_TRUE(Near((q * r) * v, q * (r * v), 1e-4f));
}

TEST(QuaternionTest, EqualityIsApproximate) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    Quaternion nudged = q;
    nudged.x += 1e-7f;
    EXPECT_TRUE(q == nudged);
    EXPECT_TRUE(q != Quaternion::Euler(10, 20, 31));
    EXPECT_EQ(Quaternion(0, 0, 0, 2).normalized().w, 1.0f);
    // A zero quaternion has no length to divide by and normalizes to w = 1, the identity.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized().w, 1.0f);
}

}  // namespace
