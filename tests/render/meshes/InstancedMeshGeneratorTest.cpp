// The instancer's placement generators: grid layouts and estimates per generator, the random sequences a
// seed fixes, raycast placement against small collider fixtures (hit masks, slopes, sphere rays), the
// colliding-position discard, the GPU records, and the one-point sphere.

#include "render/meshes/InstancedMeshGenerator.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using eng::Vector3;
using namespace vantrel;

// Each test builds its own colliders, points a generator at origin and checks the records that
// Generate returns. Scene, physics and the random sequence are shared engine state, so tests whose
// result hangs on the draws seed the sequence themselves.
class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the Instancer is created, so origin belongs to the fresh scene
        // and no collider from an earlier test can catch a ray or cause a discard.
        eng::PlayerLoop::ResetForTests();
        eng::Physics::ResetForTests();
        origin = eng::GameObject::Create("Instancer")->transform();
    }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    // The translation sits in elements 12 to 14 of the 16-float matrix. The index is not checked,
    // so callers assert instanceCount first or loop up to the record count.
    static Vector3 PositionOf(const InstancedMeshProperties& p, std::size_t i) {
        const float* m = p.transformData[i].transformMatrix;
        return {m[12], m[13], m[14]};
    }

    eng::Transform* origin = nullptr;
};

TEST_F(GeneratorTest, EvenGridRowsEstimateAndFirstPoint) {
    struct Case {
        Vector3 size;
        float density;
        eng::Vector3Int rows;
        Vector3 first;  // relative to the box centre
    };
    // With step 1 / density, the first point lies at -(rows - 1) × step / 2 from the centre on
    // each axis. For size 3 at density 1 that is -(3 - 1) × 1 / 2 = -1; for size 1 at density 2 it
    // is -(2 - 1) × 0.5 / 2 = -0.25.
    const Case cases[] = {
        {{1, 1, 1}, 2.0f, {2, 2, 2}, {-0.25f, -0.25f, -0.25f}},
        // Below one point per unit an axis still gets one row, centred.
        {{1, 1, 1}, 0.5f, {1, 1, 1}, {0, 0, 0}},
        {{3, 1, 2}, 1.0f, {3, 1, 2}, {-1.0f, 0.0f, -0.5f}},
        // 2.5 units at 1 per unit: two rows, the spare half unit split on both sides.
        {{2.5f, 1, 1}, 1.0f, {2, 1, 1}, {-0.5f, 0.0f, 0.0f}},
    };
    // Off zero on x and z, so a generator that ignored its origin would fail.
    origin->SetPosition({10, 0, -4});
    for (const Case& c : cases) {
        // Zero jitter keeps the points exactly on the grid, and a zero discard mask keeps them
        // all, so the count can equal the estimate.
        EvenFillInstancedMeshGenerator g(origin, c.size, c.density, 0.0f, 0, 0.1f, {1, 1, 1});
        EXPECT_EQ(g.rows.x, c.rows.x);
        EXPECT_EQ(g.rows.y, c.rows.y);
        EXPECT_EQ(g.rows.z, c.rows.z);
        EXPECT_EQ(g.GetEstimatedPopulation(), c.rows.x * c.rows.y * c.rows.z);
        const InstancedMeshProperties p = g.Generate();
        ASSERT_EQ(p.instanceCount, g.GetEstimatedPopulation());
        EXPECT_TRUE(PositionOf(p, 0) == Vector3(10, 0, -4) + c.first)
            << c.size.x << " " << c.density << " got " << PositionOf(p, 0).x << "," << PositionOf(p, 0).y;
        EXPECT_TRUE(p.bounds.center == Vector3(10, 0, -4));
        // The bounds are the whole box, not a tight fit around the points: in the third case the
        // points span 2 units in x while the bounds span 3.
        EXPECT_TRUE(p.bounds.size() == c.size);
    }
}

TEST_F(GeneratorTest, EvenGridVisitsXOuterZInnerAtOneStep) {
    EvenFillInstancedMeshGenerator g(origin, {1, 1, 1}, 2.0f, 0.0f, 0, 0.1f, {1, 1, 1});
    const InstancedMeshProperties p = g.Generate();
    ASSERT_EQ(p.instanceCount, 8);
    // Instance (i × rows.y + j) × rows.z + k sits at first + (i, j, k) × 0.5.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                // Both inner row counts are 2. For i = 1, j = 0, k = 1 this gives (2 + 0) × 2 + 1
                // = 5, expected at (0.25, -0.25, 0.25).
                const std::size_t n = static_cast<std::size_t>((i * 2 + j) * 2 + k);
                EXPECT_TRUE(PositionOf(p, n) ==
                            Vector3(-0.25f + 0.5f * i, -0.25f + 0.5f * j, -0.25f + 0.5f * k))
                    << n;
            }
}

TEST_F(GeneratorTest, EvenGridJitterStaysInsideHalfAStep) {
    EvenFillInstancedMeshGenerator g(origin, {4, 1, 4}, 1.0f, 1.0f, 0, 0.1f, {1, 1, 1});
    // A fixed seed makes the jitter, and so the outcome of the test, the same on every run.
    eng::Random::InitState(3);
    const InstancedMeshProperties p = g.Generate();
    ASSERT_EQ(p.instanceCount, 16);
    bool moved = false;
    for (int i = 0; i < 16; ++i) {
        const Vector3 at = PositionOf(p, static_cast<std::size_t>(i));
        // The grid is 4 × 1 × 4, so i / 4 is the x row and i % 4 the z row: instance 6 belongs at
        // x = -1.5 + 1 = -0.5 and z = -1.5 + 2 = 0.5.
        const Vector3 grid(-1.5f + static_cast<float>(i / 4), 0.0f, -1.5f + static_cast<float>(i % 4));
        EXPECT_LE(std::fabs(at.x - grid.x), 0.5f);
        EXPECT_LE(std::fabs(at.y - grid.y), 0.5f);  // the y jitter is capped by the box height (1)
        EXPECT_LE(std::fabs(at.z - grid.z), 0.5f);
        // The limits above would also hold if jitter did nothing, so at least one point has to
        // leave its grid place.
        moved = moved || !(at == grid);
    }
    EXPECT_TRUE(moved);
}

TEST_F(GeneratorTest, RandomFillIsInsideTheBoxAndFixedBySeed) {
    origin->SetPosition({2, 3, 4});
    RandomFillInstancedMeshGenerator g(origin, {2, 4, 6}, 50, 0, 0.1f, {2, 2, 2});
    // Reseeds before each Generate on the same generator object, so equal seeds give equal results
    // only if the generator carries nothing over from one call to the next.
    auto run = [&](int seed) {
        eng::Random::InitState(seed);
        return g.Generate();
    };
    const InstancedMeshProperties a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.instanceCount, 50);
    EXPECT_EQ(g.GetEstimatedPopulation(), 50);
    bool differs = false;
    for (std::size_t i = 0; i < 50; ++i) {
        const Vector3 p = PositionOf(a, i);
        // The limits are half of each box side, 1, 2 and 3, measured from the origin at (2, 3, 4).
        EXPECT_LE(std::fabs(p.x - 2), 1.0f);
        EXPECT_LE(std::fabs(p.y - 3), 2.0f);
        EXPECT_LE(std::fabs(p.z - 4), 3.0f);
        // 128 bytes are the matrix and its inverse, 2 × 16 floats of 4 bytes. The comparison is
        // bit for bit, stricter than a float tolerance.
        EXPECT_EQ(std::memcmp(&a.transformData[i], &b.transformData[i], 128), 0);
        EXPECT_GE(a.spriteData[i].height, 0.0f);
        EXPECT_LE(a.spriteData[i].height, 1.0f);
        differs = differs || std::memcmp(&a.transformData[i], &c.transformData[i], 128) != 0;
        // Scale on the diagonal, no rotation.
        EXPECT_FLOAT_EQ(a.transformData[i].transformMatrix[0], 2.0f);
        EXPECT_FLOAT_EQ(a.transformData[i].transformMatrix[1], 0.0f);
    }
    EXPECT_TRUE(differs);
}

TEST_F(GeneratorTest, RandomFillDrawsXYZThenHeightPerInstance) {
    RandomFillInstancedMeshGenerator g(origin, {2, 2, 2}, 2, 0, 0.1f, {1, 1, 1});
    eng::Random::InitState(11);
    const InstancedMeshProperties p = g.Generate();
    // Reseeding replays the sequence Generate consumed. Any extra, missing or reordered draw in
    // the generator shifts the values, and the second instance also catches a change after the
    // first one's height: its x must be the fifth draw.
    eng::Random::InitState(11);
    for (std::size_t i = 0; i < 2; ++i) {
        const float x = eng::Random::Range(-1.0f, 1.0f);
        const float y = eng::Random::Range(-1.0f, 1.0f);
        const float z = eng::Random::Range(-1.0f, 1.0f);
        const float h = eng::Random::Range(0.0f, 1.0f);
        EXPECT_TRUE(PositionOf(p, i) == Vector3(x, y, z));
        EXPECT_FLOAT_EQ(p.spriteData[i].height, h);
    }
}

TEST_F(GeneratorTest, DiscardRemovesInstancesTouchingMaskedColliders) {
    // A wall filling the box's positive-x half, on layer 3.
    auto* wall = eng::GameObject::Create("Wall");
    wall->SetLayer(3);
    // With a width of 3 the wall spans x from 0 to 3, and it is taller and deeper than the fill
    // box, so only x decides whether an instance touches it.
    wall->transform()->SetPosition({1.5f, 0, 0});
    wall->AddComponent<eng::BoxCollider>()->size = {3, 4, 4};
    RandomFillInstancedMeshGenerator g(origin, {4, 2, 2}, 60, 1 << 3, 0.1f, {1, 1, 1});
    // The two count checks below need points on both sides of x = 0; the seed keeps that from
    // being left to chance.
    eng::Random::InitState(5);
    const InstancedMeshProperties p = g.Generate();
    EXPECT_GT(p.instanceCount, 0);
    EXPECT_LT(p.instanceCount, 60);
    for (std::size_t i = 0; i < p.transformData.size(); ++i) EXPECT_LT(PositionOf(p, i).x, 0.0f + 0.1f);
    // The wall's layer not in the mask: nothing is discarded.
    RandomFillInstancedMeshGenerator other(origin, {4, 2, 2}, 60, 1 << 4, 0.1f, {1, 1, 1});
    // Needs no seed, since the count is 60 wherever the points fall.
    EXPECT_EQ(other.Generate().instanceCount, 60);
}

TEST_F(GeneratorTest, TopDownRaysPlaceOnTheGroundWithinTheSlope) {
    auto* ground = eng::GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -1, 0});
    // The top face is at -1 + 0.5 / 2 = -0.75, inside the ray box, and the ground is wider than
    // the 4 × 4 footprint, so every ray that is cast hits it.
    ground->AddComponent<eng::BoxCollider>()->size = {10, 0.5f, 10};
    struct Case {
        int hitMask;
        float maxSlope;
        int expected;
    };
    const Case cases[] = {
        {0, 45.0f, 0},   // "nothing": no rays are cast
        {-1, 45.0f, 0},  // "everything" reads as negative: no rays either
        {1, 45.0f, 4 * 4},
        {1, 0.0f, 4 * 4},  // a flat floor at exactly the steepest accepted slope
    };
    for (const Case& c : cases) {
        TopDownRaycastInstancedMeshGenerator g(origin, {4, 4, 4}, 1.0f, 0.0f, c.hitMask, 0, 0.1f, c.maxSlope,
                                               {1, 1, 1});
        // The estimate counts the grid's rays, not their hits, so it stays 16 even for the masks
        // that place nothing.
        EXPECT_EQ(g.GetEstimatedPopulation(), 16);
        const InstancedMeshProperties p = g.Generate();
        ASSERT_EQ(p.instanceCount, c.expected) << c.hitMask << " " << c.maxSlope;
        for (std::size_t i = 0; i < p.spriteData.size(); ++i) {
            EXPECT_NEAR(PositionOf(p, i).y, -0.75f, 1e-4f);
            EXPECT_TRUE(p.spriteData[i].normal == Vector3(0, 1, 0));
        }
    }
}

TEST_F(GeneratorTest, TopDownRejectsSlopesSteeperThanTheLimit) {
    // A ramp tilted 60 degrees about z, facing up.
    auto* ramp = eng::GameObject::Create("Ramp");
    ramp->transform()->SetPosition({0, -1, 0});
    // On the ramp the height changes by tan 60° ≈ 1.73 per unit of x. The rays at x = ±0.5 meet it
    // at about y = -1.87 and -0.13, within the box's range of -3 to 3, so only the slope limit can
    // reject them.
    ramp->transform()->SetRotation(eng::Quaternion::Euler(0, 0, 60));
    auto* mesh = ramp->AddComponent<eng::MeshCollider>();
    ASSERT_TRUE(mesh->SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}));
    TopDownRaycastInstancedMeshGenerator steep(origin, {2, 6, 2}, 1.0f, 0.0f, 1, 0, 0.1f, 45.0f, {1, 1, 1});
    EXPECT_EQ(steep.Generate().instanceCount, 0);
    // One degree above the ramp's tilt, so rounding in the hit normal cannot tip the comparison.
    // All 2 × 2 rays are then accepted.
    TopDownRaycastInstancedMeshGenerator loose(origin, {2, 6, 2}, 1.0f, 0.0f, 1, 0, 0.1f, 61.0f, {1, 1, 1});
    const InstancedMeshProperties p = loose.Generate();
    ASSERT_EQ(p.instanceCount, 4);
    // The up component of the normal is the cosine of the slope, and cos 60° = 0.5.
    EXPECT_NEAR(Vector3::Dot(p.spriteData[0].normal, Vector3::up()), 0.5f, 1e-3f);
}

TEST_F(GeneratorTest, SphereRaysCountAndLandOnTheCentralBody) {
    // The estimate is density times sphere area, rounded up: 2 × 4π × 1² ≈ 25.13 gives 26.
    SphereRaycastInstancedMeshGenerator estimate(origin, 1.0f, 2.0f, 0.0f, 1, 0.0f, 0, 0.1f, {1, 1, 1});
    EXPECT_EQ(estimate.GetEstimatedPopulation(), 26);  // ceil(2 × 4π)

    origin->SetPosition({0, 5, 0});
    auto* body = eng::GameObject::Create("Body");
    body->transform()->SetPosition({0, 5, 0});
    // The body shares the centre of the ray sphere and is smaller than it, so every ray hits and
    // each hit is the same distance from the centre.
    body->AddComponent<eng::SphereCollider>()->radius = 0.5f;
    struct Case {
        int hitMask;
        float hitOffset;
        int expected;
        float distance;
    };
    // The expected distance is the body's radius plus the hit offset: 0.5 + 0.2 = 0.7 in the last
    // case.
    const Case cases[] = {{0, 0.0f, 0, 0}, {-1, 0.0f, 0, 0}, {1, 0.0f, 26, 0.5f}, {1, 0.2f, 26, 0.7f}};
    for (const Case& c : cases) {
        SphereRaycastInstancedMeshGenerator g(origin, 1.0f, 2.0f, 0.0f, c.hitMask, c.hitOffset, 0, 0.1f,
                                              {1, 1, 1});
        const InstancedMeshProperties p = g.Generate();
        ASSERT_EQ(p.instanceCount, c.expected) << c.hitMask;
        for (std::size_t i = 0; i < p.transformData.size(); ++i)
            EXPECT_NEAR((PositionOf(p, i) - Vector3(0, 5, 0)).magnitude(), c.distance, 2e-3f);
        if (c.expected > 0) {
            EXPECT_TRUE(p.bounds.center == Vector3(0, 5, 0));
            // Twice the ray sphere's radius of 1, not the size of the body that was hit.
            EXPECT_TRUE(p.bounds.size() == Vector3(2, 2, 2));
        }
    }
}

TEST_F(GeneratorTest, FibonacciSpherePointsAreUnitAndOnePointIsFinite) {
    // One point is the special case: the points run from pole to pole, and even spacing over n - 1
    // gaps would divide by zero there.
    for (int n : {1, 2, 26, 100}) {
        const auto points = SphereRaycastInstancedMeshGenerator::GetFibonacciUnitSpherePoints(n);
        ASSERT_EQ(static_cast<int>(points.size()), n);
        for (const Vector3& p : points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << n;
            EXPECT_NEAR(p.magnitude(), 1.0f, 1e-5f) << n;
        }
        if (n > 1) {
            EXPECT_FLOAT_EQ(points.front().y, 1.0f);
            EXPECT_FLOAT_EQ(points.back().y, -1.0f);
        }
    }
    // One point: the equator, where the spiral starts (angle 0).
    EXPECT_TRUE(SphereRaycastInstancedMeshGenerator::GetFibonacciUnitSpherePoints(1)[0] == Vector3(1, 0, 0));
    // A sphere whose estimate is exactly 1 generates without a NaN position.
    origin->SetPosition({0, 0, 0});
    eng::GameObject::Create("Body")->AddComponent<eng::SphereCollider>()->radius = 0.2f;
    // 12.566371 is 4π, so the square root gives a sphere of area 1. The factor 0.999 brings the
    // area to about 0.998, so rounding error cannot push the rounded-up estimate to 2.
    const float radius = std::sqrt(1.0f / 12.566371f) * 0.999f;
    SphereRaycastInstancedMeshGenerator one(origin, radius, 1.0f, 0.0f, 1, 0.0f, 0, 0.1f, {1, 1, 1});
    ASSERT_EQ(one.GetEstimatedPopulation(), 1);
    const InstancedMeshProperties p = one.Generate();
    ASSERT_EQ(p.instanceCount, 1);
    // The single direction is (1, 0, 0), so the hit lies on the body's surface at x = 0.2. A NaN
    // would fail this check too.
    EXPECT_NEAR(PositionOf(p, 0).x, 0.2f, 1e-3f);
}

TEST_F(GeneratorTest, TransformRecordsHoldTranslationTimesScaleAndItsInverse) {
    std::vector<InstancedMeshGenerator::Instance> instances(1);
    instances[0].position = {1, 2, 3};
    // A different scale on each axis shows up swapped axes or a wrong order of operations: a
    // scaled translation would read (2, 8, 1.5) instead of (1, 2, 3).
    instances[0].scale = {2, 4, 0.5f};
    instances[0].normal = {0, 0, 1};
    instances[0].height = 0.25f;
    const auto transforms = InstancedMeshGenerator::CreateTransformData(instances);
    const auto sprites = InstancedMeshGenerator::CreateSpriteData(instances);
    const float expected[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1};
    // The inverse holds 1 / scale on the diagonal and -position / scale as translation: -1 / 2 =
    // -0.5, -2 / 4 = -0.5 and -3 / 0.5 = -6.
    const float inverse[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -0.5f, -0.5f, -6, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(transforms[0].transformMatrix[i], expected[i]) << i;
        EXPECT_NEAR(transforms[0].transformMatrixInverse[i], inverse[i], 1e-6f) << i;
    }
    EXPECT_TRUE(sprites[0].normal == Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(sprites[0].height, 0.25f);
}

}  // namespace
