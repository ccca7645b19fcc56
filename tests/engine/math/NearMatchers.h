/*
 * Vectors match when each component is within an absolute tolerance, and rotations when the angle
 * between them is small enough. The functions return a gtest AssertionResult, so they go inside
 * EXPECT_TRUE or ASSERT_TRUE and callers can stream more context after them. The tolerance does
 * not grow with the values, so large numbers may need a wider one.
 */
#pragma once
// Tolerance comparisons for the maths tests, reporting both values on failure.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace mathtest {

inline testing::AssertionResult Near(const eng::Vector3& a, const eng::Vector3& b, float tolerance = 1e-5f) {
    // A NaN component fails the match, because comparing NaN with <= is false.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " vs " << b << " (tolerance " << tolerance << ")";
}

inline testing::AssertionResult Near(const eng::Vector2& a, const eng::Vector2& b, float tolerance = 1e-5f) {
    // Widening gives both sides the same z, so x and y decide.
    return Near(eng::Vector3(a), eng::Vector3(b), tolerance);
}

inline testing::AssertionResult Near(const eng::Vector4& a, const eng::Vector4& b, float tolerance = 1e-5f) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " vs " << b << " (tolerance " << tolerance << ")";
}

// The same rotation (q and -q count as the same).
inline testing::AssertionResult SameRotation(const eng::Quaternion& a, const eng::Quaternion& b,
                                             float toleranceDegrees = 1e-3f) {
    const float angle = eng::Quaternion::Angle(a, b);
    if (angle <= toleranceDegrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " vs " << b << " differ by " << angle << " degrees";
}

}  // namespace mathtest
