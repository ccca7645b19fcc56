// Splines against closed forms: straight lines of any handle lengths evaluate at even spacing, a circle's
// quarter measures π r / 2, lengths and ends of degenerate splines, and the change notification.

#include "engine/anim/Spline.h"

#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using eng::BezierKnot;
using eng::Spline;
using eng::Vector3;

TEST(SplineTest, StraightLinesEvaluateByArcLength) {
    // Handles of very different lengths along the line: the curve's own parameter runs unevenly, its
    // arc-length evaluation must not.
    struct Case {
        float handleOut, handleIn;
    };
    // Handles are offsets from their knots. The second case puts the control points at 2 and 4,
    // the one spacing where the parameter runs evenly; the last two crowd them towards the end or
    // the start.
    const Case cases[] = {{0, 0}, {1.0f / 3.0f * 6, -1.0f / 3.0f * 6}, {5.5f, -0.1f}, {0.1f, -5.5f}};
    for (const Case& c : cases) {
        Spline s(
            {BezierKnot{{0, 0, 0}, {}, {c.handleOut, 0, 0}}, BezierKnot{{6, 0, 0}, {c.handleIn, 0, 0}, {}}});
        EXPECT_NEAR(s.GetLength(), 6.0f, 1e-3f);
        for (int i = 0; i <= 12; ++i) {
            const float t = static_cast<float>(i) / 12.0f;
            // Equal steps of t must cover equal distance: t = 3/12 lands at x = 1.5 whatever the
            // handles are.
            EXPECT_NEAR(s.EvaluatePosition(t).x, 6.0f * t, 0.02f) << c.handleOut << " t " << t;
            EXPECT_NEAR(s.EvaluatePosition(t).y, 0.0f, 1e-5f);
        }
    }
}

TEST(SplineTest, QuarterCircleLengthAndMidpoint) {
    // The usual four-Bézier circle handle length 0.5523 r.
    const float r = 3.0f, k = 0.5522847f * r;
    // The handles follow the circle's tangents: +z when leaving (r, 0, 0), and an offset towards
    // +x at (0, 0, r). For r = 3 the length is about 4.712, and by symmetry half of it lies at 45
    // degrees, where x and z are both about 2.121.
    Spline s({BezierKnot{{r, 0, 0}, {}, {0, 0, k}}, BezierKnot{{0, 0, r}, {k, 0, 0}, {}}});
    EXPECT_NEAR(s.GetLength(), eng::Mathf::PI * r / 2.0f, 2e-3f);
    const Vector3 mid = s.EvaluatePosition(0.5f);
    EXPECT_NEAR(mid.x, r * std::sqrt(0.5f), 5e-3f);
    EXPECT_NEAR(mid.z, r * std::sqrt(0.5f), 5e-3f);
}

TEST(SplineTest, PolylineThroughSeveralKnotsAndClosing) {
    Spline s({BezierKnot{{0, 0, 0}}, BezierKnot{{3, 0, 0}}, BezierKnot{{3, 4, 0}}});
    EXPECT_EQ(s.curveCount(), 2);
    EXPECT_NEAR(s.GetLength(), 7.0f, 1e-3f);
    // The sides are 3 and 4 long, so the middle knot sits at 3/7 of the length and not at half the
    // parameter.
    EXPECT_TRUE(s.EvaluatePosition(3.0f / 7.0f) == Vector3(3, 0, 0));
    EXPECT_TRUE(s.EvaluatePosition(1.0f) == Vector3(3, 4, 0));
    EXPECT_TRUE(s.EvaluatePosition(2.0f) == Vector3(3, 4, 0));  // clamped
    // Closing adds a curve from the last knot back to the first. It is 5 long, which makes 12 in
    // all, and t = 1 now falls on the first knot.
    s.SetClosed(true);
    EXPECT_EQ(s.curveCount(), 3);
    EXPECT_NEAR(s.GetLength(), 12.0f, 1e-3f);
    EXPECT_TRUE(s.EvaluatePosition(1.0f) == Vector3(0, 0, 0));
}

TEST(SplineTest, DegenerateSplines) {
    Spline none;
    EXPECT_EQ(none.GetLength(), 0.0f);
    EXPECT_TRUE(none.EvaluatePosition(0.5f) == Vector3());
    Spline one({BezierKnot{{1, 2, 3}}});
    EXPECT_EQ(one.GetLength(), 0.0f);
    EXPECT_TRUE(one.EvaluatePosition(0.7f) == Vector3(1, 2, 3));
    Spline same({BezierKnot{{1, 1, 1}}, BezierKnot{{1, 1, 1}}});
    // The total length is 0 here, so dividing by it would give NaN and the comparison would fail.
    EXPECT_TRUE(same.EvaluatePosition(0.5f) == Vector3(1, 1, 1));
    // Index 2 is one past the last knot; editing does not append.
    EXPECT_THROW(same.SetKnot(2, BezierKnot{}), std::out_of_range);
    EXPECT_THROW(same.RemoveAt(-1), std::out_of_range);
}

TEST(SplineTest, AutoSmoothPassesThroughTheKnots) {
    Spline s({BezierKnot{{0, 0, 0}}, BezierKnot{{2, 1, 0}}, BezierKnot{{4, 0, 0}}});
    s.SetAutoSmooth();
    // Symmetric about x = 2: the middle of the length is the middle knot.
    EXPECT_NEAR(s.EvaluatePosition(0.5f).x, 2.0f, 1e-3f);
    EXPECT_NEAR(s.EvaluatePosition(0.5f).y, 1.0f, 1e-3f);
    // A curve through the three knots cannot be shorter than the two straight chords, each √5
    // long.
    EXPECT_GT(s.GetLength(), 2.0f * std::sqrt(5.0f) - 1e-3f);
}

TEST(SplineTest, EveryEditRaisesTheChangeNotification) {
    std::vector<std::pair<int, eng::SplineModification>> seen;
    Spline s;
    // Changed is shared by all splines, so the handler picks out its own by address. It captures
    // locals by reference and must be removed before they go out of scope.
    const eng::EventToken token = Spline::Changed +=
        [&](Spline* spline, int knot, eng::SplineModification kind) {
            if (spline == &s) seen.emplace_back(knot, kind);
        };
    s.Add(BezierKnot{{0, 0, 0}});
    s.Add(BezierKnot{{1, 0, 0}});
    s.SetKnot(1, BezierKnot{{2, 0, 0}});
    s.RemoveAt(0);
    s.SetClosed(true);
    Spline::Changed -= token;
    // Inserted knots report the index they end up at. Closing concerns the spline as a whole and
    // no single knot, hence -1.
    const std::vector<std::pair<int, eng::SplineModification>> expected{
        {0, eng::SplineModification::KnotInserted},
        {1, eng::SplineModification::KnotInserted},
        {1, eng::SplineModification::KnotModified},
        {0, eng::SplineModification::KnotRemoved},
        {-1, eng::SplineModification::ClosedModified}};
    EXPECT_EQ(seen, expected);
    // The length follows the edit.
    Spline t({BezierKnot{{0, 0, 0}}, BezierKnot{{1, 0, 0}}});
    // Measuring before the edit matters: a length remembered from this call would make the check
    // for 5 fail.
    EXPECT_NEAR(t.GetLength(), 1.0f, 1e-4f);
    t.SetKnot(1, BezierKnot{{5, 0, 0}});
    EXPECT_NEAR(t.GetLength(), 5.0f, 1e-4f);
}

}  // namespace
