/*
 * Checks the axis-aligned box Bounds on boxes small enough to work out by hand: how it grows, what
 * it contains or touches, and where a ray enters it. A box is built from its centre and full size,
 * while extents holds half the size. Faces belong to the box in the containment, overlap and ray
 * tests.
 */
#include "engine/math/Bounds.h"

#include <gtest/gtest.h>

#include "engine/math/NearMatchers.h"

using eng::Bounds;
using eng::Ray;
using eng::Vector3;
using mathtest::Near;

namespace {

TEST(BoundsTest, SizeMinMaxAndGrowth) {
    Bounds b{{1, 2, 3}, {2, 4, 6}};
    EXPECT_TRUE(Near(b.extents, {1, 2, 3}));
    EXPECT_TRUE(Near(b.min(), {0, 0, 0}));
    EXPECT_TRUE(Near(b.max(), {2, 4, 6}));
    b.Encapsulate(Vector3{-1, 0, 0});
    EXPECT_TRUE(Near(b.min(), {-1, 0, 0}));
    EXPECT_TRUE(Near(b.max(), {2, 4, 6}));
    // This box spans 9 to 11 in x and -1 to 1 in y and z, so the union takes its x maximum and its
    // y and z minimum.
    b.Encapsulate(Bounds{{10, 0, 0}, {2, 2, 2}});
    EXPECT_TRUE(Near(b.max(), {11, 4, 6}));
    EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
    // The amount is added to the full size, so each face moves out by 1 and not by 2.
    b.Expand(2.0f);
    EXPECT_TRUE(Near(b.min(), {-2, -2, -2}));
}

TEST(BoundsTest, ContainmentAndDistance) {
    const Bounds b{{0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces count
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    EXPECT_TRUE(b.Intersects({{2, 0, 0}, {2, 2, 2}}));  // touching
    EXPECT_FALSE(b.Intersects({{3, 0, 0}, {1, 1, 1}}));
    // Each coordinate is clamped on its own: 5 to 1, 0.5 stays, -3 to -1.
    EXPECT_TRUE(Near(b.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}));
    // The nearest face is at x = 1, so the result is (4 - 1) squared.
    EXPECT_EQ(b.SqrDistance({4, 0, 0}), 9.0f);
    EXPECT_EQ(b.SqrDistance({0.5f, 0, 0}), 0.0f);
}

TEST(BoundsTest, IntersectRay) {
    const Bounds b{{0, 0, 10}, {2, 2, 2}};
    struct Case {
        Vector3 origin, direction;
        bool hit;
        float distance;
    };
    // The near face is at z = 9. The first slanted ray reaches it at x = 0.9, inside the
    // half-width of 1, after 9 * sqrt(101) / 10 = 9.0449; the second is already at x = 3 there and
    // misses.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, true, 9.0f},                          // straight on
        {{0, 0, 0}, {0, 0, -1}, false, 0.0f},                        // box behind
        {{0, 5, 0}, {0, 0, 1}, false, 0.0f},                         // parallel, passing above
        {{0, 1, 0}, {0, 0, 1}, true, 9.0f},                          // grazing the top face
        {{0, 0, 10}, {1, 0, 0}, true, 0.0f},                         // starting inside
        {{-5, 0, 10}, {1, 0, 0}, true, 4.0f},                        // from the side
        {{0, 0, 0}, Vector3{1, 0, 10}.normalized(), true, 9.0449f},  // slanted
        {{0, 0, 0}, Vector3{1, 0, 3}.normalized(), false, 0.0f},     // slanted, missing
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a miss has to write 0 itself.
        float distance = -1.0f;
        EXPECT_EQ(b.IntersectRay(Ray{c.origin, c.direction}, distance), c.hit) << c.origin << c.direction;
        EXPECT_NEAR(distance, c.distance, 1e-3f) << c.origin << c.direction;
    }
}

}  // namespace
