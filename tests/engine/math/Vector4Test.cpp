/*
 * Checks 4D vector arithmetic and the implicit conversions to and from the smaller vector types.
 */
#include "engine/math/Vector4.h"

#include <gtest/gtest.h>

#include "engine/math/NearMatchers.h"

using eng::Vector2;
using eng::Vector3;
using eng::Vector4;
using mathtest::Near;

namespace {

TEST(Vector4Test, ConversionsFillWithZeroAndDropExtras) {
    const Vector4 fromV3 = Vector3{1, 2, 3};
    // Widening sets w to 0, not 1, so a converted point would ignore translation in a matrix
    // product.
    EXPECT_TRUE(Near(fromV3, Vector4{1, 2, 3, 0}));
    const Vector4 fromV2 = Vector2{1, 2};
    EXPECT_TRUE(Near(fromV2, Vector4{1, 2, 0, 0}));
    const Vector4 v{1, 2, 3, 4};
    const Vector3 v3 = v;
    const Vector2 v2 = v;
    EXPECT_TRUE(Near(v3, Vector3{1, 2, 3}));
    EXPECT_TRUE(Near(v2, Vector2{1, 2}));
    EXPECT_EQ(v[3], 4.0f);
}

TEST(Vector4Test, Arithmetic) {
    const Vector4 a{1, 2, 3, 4};
    EXPECT_EQ(Vector4::Dot(a, a), 30.0f);
    EXPECT_TRUE(Near(Vector4::Lerp(a, Vector4::zero(), 0.5f), a * 0.5f));
    // The dot product 8 over the squared length 4 gives 2, so the result is (0, 0, 0, 4).
    EXPECT_TRUE(Near(Vector4::Project(a, {0, 0, 0, 2}), {0, 0, 0, 4}));
    EXPECT_TRUE(Near(Vector4::MoveTowards(Vector4::zero(), {0, 0, 0, 10}, 1.0f), {0, 0, 0, 1}));
    // Too short to normalize, so it becomes zero.
    EXPECT_TRUE(Near(Vector4{0, 0, 0, 1e-7f}.normalized(), Vector4::zero()));
    EXPECT_TRUE((a == Vector4{1, 2, 3, 4.000001f}));
}

}  // namespace
