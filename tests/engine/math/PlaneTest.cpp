/*
 * Checks signed distances, sides, closest points and ray hits on planes built from a normal and a
 * point, a normal and a distance, or three points.
 */
#include "engine/math/Plane.h"

#include <gtest/gtest.h>

#include "engine/math/NearMatchers.h"

using eng::Plane;
using eng::Ray;
using eng::Vector3;
using mathtest::Near;

namespace {

TEST(PlaneTest, DistancesAndSides) {
    const Plane water{Vector3::up(), Vector3{0, 2, 0}};
    EXPECT_EQ(water.GetDistanceToPoint({5, 5, 5}), 3.0f);
    EXPECT_TRUE(water.GetSide({0, 3, 0}));
    EXPECT_FALSE(water.GetSide({0, 1, 0}));
    EXPECT_TRUE(water.SameSide({0, 1, 0}, {9, -4, 2}));
    EXPECT_TRUE(Near(water.ClosestPointOnPlane({1, 7, 1}), {1, 2, 1}));
    EXPECT_EQ(water.flipped().GetDistanceToPoint({5, 5, 5}), -3.0f);
    // The order of the points sets the normal: swapping the last two would turn it downwards.
    const Plane fromPoints{Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 0}};
    EXPECT_TRUE(Near(fromPoints.normal, Vector3::up()));
}

TEST(PlaneTest, Raycast) {
    const Plane ground{Vector3::up(), 0.0f};
    float enter = 0.0f;
    EXPECT_TRUE(ground.Raycast(Ray{{0, 10, 0}, {0, -1, 1}}, enter));
    // The direction has length sqrt(2), yet enter is a true distance along the ray.
    EXPECT_NEAR(enter, 10.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(ground.Raycast(Ray{{0, 10, 0}, {0, 1, 0}}, enter));
    // A plane behind the ray is a miss, but enter still holds the negative distance.
    EXPECT_LT(enter, 0.0f);
    EXPECT_FALSE(ground.Raycast(Ray{{0, 10, 0}, {1, 0, 0}}, enter));
    EXPECT_EQ(enter, 0.0f);
}

}  // namespace
