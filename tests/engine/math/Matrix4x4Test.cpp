/*
 * Checks the 4x4 matrix against hand-worked values: storage order, composing and inverting
 * position, rotation and scale, projection to clip space, and look-at. Expected results are
 * compared through tolerance helpers that print both operands on failure, with NearMatrix here
 * covering whole matrices. The projection tests share ToClip, which turns a distance ahead of the
 * camera into clip coordinates, so the depth and edge checks all start from the same view
 * convention.
 */
#include "engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include "engine/math/NearMatchers.h"

using eng::Matrix4x4;
using eng::Quaternion;
using eng::Vector3;
using eng::Vector4;
using mathtest::Near;
using mathtest::SameRotation;

namespace {

// Walks the flat array, so a reported element i sits at row i % 4, column i / 4. A difference
// equal to the tolerance passes, which lets callers use 0 for an exact match.
testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > tolerance)
            return testing::AssertionFailure() << a << " vs " << b << " at element " << i;
    return testing::AssertionSuccess();
}

TEST(Matrix4x4Test, LayoutIsColumnMajor) {
    const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_TRUE(Near(t.GetColumn(3), Vector4{1, 2, 3, 1}));
    EXPECT_TRUE(Near(t.GetRow(0), Vector4{1, 0, 0, 1}));

    Matrix4x4 m;
    m.SetRow(1, {5, 6, 7, 8});
    EXPECT_EQ(m(1, 2), 7.0f);
    // Element (row, column) lives at column * 4 + row, so row 1, column 2 is index 9.
    EXPECT_EQ(m.m[2 * 4 + 1], 7.0f);
    m.SetColumn(0, {9, 8, 7, 6});
    EXPECT_EQ(m(3, 0), 6.0f);
    // SetColumn has replaced element (1, 0) with 8 by now, so both sides are 8, 6, 7, 8.
    EXPECT_TRUE(Near(m.transpose().GetColumn(1), m.GetRow(1)));
}

TEST(Matrix4x4Test, TrsTimesInverseIsIdentity) {
    struct Case {
        Vector3 position, euler, scale;
    };
    // The last case mirrors X, so its determinant is -1 and the inverse must handle a negative
    // one.
    const Case cases[] = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                          {{1, -2, 3}, {10, 20, 30}, {2, 2, 2}},
                          {{-50, 4, 0.5f}, {-80, 135, 290}, {0.5f, 3, 1.5f}},
                          {{7, 7, 7}, {0, 45, 0}, {-1, 1, 1}}};
    for (const Case& c : cases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        EXPECT_TRUE(NearMatrix(m * m.inverse(), Matrix4x4::identity(), 1e-4f)) << c.euler;
        EXPECT_TRUE(NearMatrix(m.inverse() * m, Matrix4x4::identity(), 1e-4f)) << c.euler;
        // Rotation and translation leave the determinant alone, so it equals the product of the
        // scales: 0.5 * 3 * 1.5 = 2.25 in the third case.
        EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-3f);
    }
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenMoves) {
    const Quaternion rot = Quaternion::Euler(0, 90, 0);
    const Matrix4x4 m = Matrix4x4::TRS({10, 0, 0}, rot, {2, 1, 1});
    const Vector3 p{1, 0, 0};
    // Scaling takes (1, 0, 0) to (2, 0, 0), the quarter turn takes that to (0, 0, -2), and the
    // move adds 10 on X. Rotating before scaling would give (10, 0, -1).
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), Vector3{10, 0, -2}));
    EXPECT_TRUE(Near(m.MultiplyPoint(p), Vector3{10, 0, -2}));
    // A direction ignores the translation, so the 10 on X is gone.
    EXPECT_TRUE(Near(m.MultiplyVector(p), Vector3{0, 0, -2}));
    EXPECT_TRUE(NearMatrix(
        m, Matrix4x4::Translate({10, 0, 0}) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale({2, 1, 1})));
    EXPECT_TRUE(SameRotation(m.rotation(), rot));
    EXPECT_TRUE(Near(m.lossyScale(), Vector3{2, 1, 1}));
    EXPECT_TRUE(Near(m.GetPosition(), Vector3{10, 0, 0}));
    EXPECT_TRUE(Near(Matrix4x4::Rotate(Quaternion::Euler(20, 30, 40)).MultiplyVector({1, 2, 3}),
                     Quaternion::Euler(20, 30, 40) * Vector3{1, 2, 3}));
}

TEST(Matrix4x4Test, SingularMatrixInvertsToZero) {
    const Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
    // A zero Y scale flattens space, so no inverse exists and the result is the zero matrix.
    EXPECT_EQ(flat.determinant(), 0.0f);
    EXPECT_TRUE(NearMatrix(flat.inverse(), Matrix4x4::zero(), 0.0f));
}

// Camera at the origin looking along +Z: view space is the Z-flipped world, so a point d units ahead has
// view-space z = -d.
Vector4 ToClip(const Matrix4x4& projection, float distanceAhead, float x = 0.0f, float y = 0.0f) {
    const Matrix4x4 view = Matrix4x4::Scale({1, 1, -1});
    // The result is still homogeneous, so the perspective checks divide by w themselves.
    return projection * (view * Vector4{x, y, distanceAhead, 1.0f});
}

TEST(Matrix4x4Test, PerspectiveMapsNearAndFarToGlDepth) {
    const Matrix4x4 p = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
    const Vector4 nearClip = ToClip(p, 0.3f);
    const Vector4 farClip = ToClip(p, 1000.0f);
    EXPECT_NEAR(nearClip.z / nearClip.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farClip.z / farClip.w, 1.0f, 1e-4f);
    EXPECT_GT(nearClip.w, 0.0f);
    // The top edge of the field of view lands on y = +1.
    const float halfHeight = std::tan(30.0f * eng::Mathf::Deg2Rad) * 10.0f;
    const Vector4 top = ToClip(p, 10.0f, 0.0f, halfHeight);
    EXPECT_NEAR(top.y / top.w, 1.0f, 1e-5f);
    // The aspect ratio widens the view: a half height of about 5.77 at 10 units becomes a half
    // width of about 10.26.
    const Vector4 right = ToClip(p, 10.0f, halfHeight * 16.0f / 9.0f, 0.0f);
    EXPECT_NEAR(right.x / right.w, 1.0f, 1e-5f);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxToTheClipCube) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 0.1f, 100.0f);
    EXPECT_TRUE(Near(ToClip(o, 0.1f, -4, -3), Vector4{-1, -1, -1, 1}));
    EXPECT_TRUE(Near(ToClip(o, 100.0f, 4, 3), Vector4{1, 1, 1, 1}, 1e-5f));
    // Edges at 1 on a near plane 1 unit away give a half angle of 45 degrees, hence the 90 degree
    // field of view.
    const Matrix4x4 f = Matrix4x4::Frustum(-1, 1, -1, 1, 1, 10);
    EXPECT_TRUE(NearMatrix(f, Matrix4x4::Perspective(90.0f, 1.0f, 1.0f, 10.0f)));
}

TEST(Matrix4x4Test, LookAtPlacesAnObjectFacingTheTarget) {
    const Matrix4x4 m = Matrix4x4::LookAt({0, 5, -10}, {0, 0, 0}, Vector3::up());
    EXPECT_TRUE(Near(m.GetPosition(), Vector3{0, 5, -10}));
    // The result places an object and is not a view matrix: its forward axis points from the
    // position to the target.
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward()), Vector3{0, -5, 10}.normalized()));
}

TEST(Matrix4x4Test, EqualityAndIdentity) {
    EXPECT_TRUE(Matrix4x4::identity().isIdentity());
    EXPECT_FALSE(Matrix4x4::Translate({0, 0, 1e-3f}).isIdentity());
    EXPECT_TRUE(Matrix4x4::identity() == Matrix4x4::TRS({}, Quaternion::identity(), Vector3::one()));
    EXPECT_TRUE(Matrix4x4::identity() != Matrix4x4::zero());
}

}  // namespace
