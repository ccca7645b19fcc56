/*
 * Checks rectangle edges, containment, overlap and normalized coordinates, including rectangles
 * with negative width or height, which need an extra flag to count as covering an area.
 */
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

using eng::Rect;
using eng::Vector2;

namespace {

TEST(RectTest, EdgesAndCentre) {
    Rect r{1, 2, 4, 6};
    EXPECT_EQ(r.xMax(), 5.0f);
    EXPECT_EQ(r.yMax(), 8.0f);
    EXPECT_EQ(r.center(), Vector2(3, 5));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 8), r);
    // Moving the left edge keeps the right edge at 5, so the width grows from 4 to 5.
    r.SetXMin(0);
    EXPECT_EQ(r.width, 5.0f);
    EXPECT_EQ(r.xMax(), 5.0f);
    r.SetCenter({0, 0});
    // Centring keeps the size of 5 by 6, so the corner is at minus half of each.
    EXPECT_EQ(r.position(), Vector2(-2.5f, -3));
}

TEST(RectTest, ContainsIsHalfOpen) {
    const Rect r{0, 0, 2, 2};
    struct Case {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true}, {{1, 1}, true}, {{2, 1}, false}, {{1, 2}, false}, {{-0.1f, 1}, false}};
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p;

    // Spans 0 to 2 on both axes, but is stored from its far corner.
    const Rect flipped{2, 2, -2, -2};
    EXPECT_FALSE(flipped.Contains(Vector2{1, 1}));
    EXPECT_TRUE(flipped.Contains(Vector2{1, 1}, true));
}

TEST(RectTest, Overlaps) {
    const Rect a{0, 0, 2, 2};
    EXPECT_TRUE(a.Overlaps({1, 1, 2, 2}));
    EXPECT_FALSE(a.Overlaps({2, 0, 2, 2}));  // touching edges
    EXPECT_FALSE(a.Overlaps({3, 3, 1, 1}));
    EXPECT_TRUE(a.Overlaps({3, 3, -2, -2}, true));
    // y = 3 would be 1.5 of the height and is clamped to 1.
    EXPECT_EQ(Rect::PointToNormalized(a, {1, 3}), Vector2(0.5f, 1));
    EXPECT_EQ(Rect::NormalizedToPoint(a, {0.25f, 0.5f}), Vector2(0.5f, 1));
}

}  // namespace
