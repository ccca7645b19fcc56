// Raycasts and sphere overlaps.

#include "PhysicsTestSupport.h"
#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using eng::Physics;
using eng::QueryTriggerInteraction;
using eng::RaycastHit;
using eng::Vector3;
using phystest::PhysicsTest;

class PhysicsQueriesTest : public PhysicsTest {};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST_F(PhysicsQueriesTest, RaycastReportsPointNormalDistanceAndCollider) {
    auto* boxGo = Make("Box", Vector3(0, 0, 5));
    auto* box = Box(boxGo);
    auto* sphereGo = Make("Sphere", Vector3(3, 0, 0));
    auto* sphere = sphereGo->AddComponent<eng::SphereCollider>();
    sphere->radius = 1.0f;
    auto* capsuleGo = Make("Capsule", Vector3(0, 4, 0));
    auto* capsule = capsuleGo->AddComponent<eng::CapsuleCollider>();  // Y axis, 2 high, radius 0.5

    struct Case {
        Vector3 origin, direction;
        eng::Collider* collider;
        Vector3 point, normal;
        float distance;
    };
    // Expected points follow from the sizes: the box spans z 4.5 to 5.5, the sphere's near side is
    // x = 3 - 1 = 2 and the capsule's lowest point is y = 4 - 1 = 3. The direction of length 7
    // must still give 4.5, so distance is measured in world units and not in multiples of the
    // direction.
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 1), box, Vector3(0, 0, 4.5f), Vector3(0, 0, -1), 4.5f},
        {Vector3(0, 0, 0), Vector3(0, 0, 7), box, Vector3(0, 0, 4.5f), Vector3(0, 0, -1), 4.5f},  // not unit
        {Vector3(0, 0, 10), Vector3(0, 0, -1), box, Vector3(0, 0, 5.5f), Vector3(0, 0, 1), 4.5f},
        {Vector3(0, 0, 0), Vector3(1, 0, 0), sphere, Vector3(2, 0, 0), Vector3(-1, 0, 0), 2.0f},
        {Vector3(0, 0, 0), Vector3(0, 1, 0), capsule, Vector3(0, 3, 0), Vector3(0, -1, 0), 3.0f},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit)) << c.collider->gameObject()->name;
        EXPECT_EQ(hit.collider, c.collider);
        ExpectNear(hit.point, c.point);
        ExpectNear(hit.normal, c.normal);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // Only mesh hits carry a triangle number; the primitive shapes report -1.
        EXPECT_EQ(hit.triangleIndex, -1);
        EXPECT_EQ(hit.transform(), c.collider->transform());
    }
}

TEST_F(PhysicsQueriesTest, RaycastMisses) {
    auto* go = Make("Box", Vector3(0, 0, 5));
    Box(go);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 direction;
        float maxDistance;
    };
    // The box's near face is at 4.5, so a limit of 4.0 falls short while the 4.6 used after the
    // loop just reaches it. A zero direction, a negative limit and a NaN limit all count as a
    // miss.
    const Case cases[] = {
        {Vector3(0, 0, 1), 4.0f},     // too short
        {Vector3(0, 0, -1), 100.0f},  // wrong way
        {Vector3(0, 0, 0), 100.0f},   // no direction
        {Vector3(0, 0, 1), -1.0f},   {Vector3(0, 0, 1), nan},
    };
    for (const Case& c : cases) EXPECT_FALSE(Physics::Raycast(Vector3::zero(), c.direction, c.maxDistance));
    EXPECT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), 4.6f));
}

TEST_F(PhysicsQueriesTest, RaycastFromInsideAShapeSkipsIt) {
    for (int kind = 0; kind < 3; ++kind) {
        // Each round needs a scene of its own: shapes left over from the previous kind would stand
        // in the same places and could be the ones hit.
        eng::PlayerLoop::ResetForTests();
        auto* inner = Make("Inner", Vector3(0, 0, 0));
        if (kind == 0) Box(inner, Vector3(2, 2, 2));
        if (kind == 1) inner->AddComponent<eng::SphereCollider>()->radius = 1.0f;
        if (kind == 2) inner->AddComponent<eng::CapsuleCollider>()->direction = 2;
        auto* far = Make("Far", Vector3(0, 0, 6));
        auto* farBox = Box(far);
        RaycastHit hit;
        // The origin is 0.2 off centre yet inside all three shapes, the thinnest being the capsule
        // with radius 0.5. The ray must pass out through the inner shape without reporting it and
        // reach the far box.
        ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0.2f), Vector3(0, 0, 1), hit)) << kind;
        EXPECT_EQ(hit.collider, farBox) << kind;
    }
}

TEST_F(PhysicsQueriesTest, MeshHitReportsTheTriangleFromTheFrontOnly) {
    // A quad at z = 3 facing -Z (corners clockwise seen from -Z): triangle 0 on the left, 1 on the right.
    auto* go = Make("Wall", Vector3(0, 0, 3));
    auto* mesh = go->AddComponent<eng::MeshCollider>();
    // The quad is split along the diagonal from top left to bottom right. Points with x + y below
    // 0 belong to triangle 0 and the others to triangle 1: (-0.5, -0.2) sums to -0.7 and (0.5,
    // 0.2) to 0.7.
    ASSERT_TRUE(mesh->SetMesh({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 3, 3, 1, 2}));
    struct Case {
        Vector3 origin, direction;
        bool hits;
        int triangle;
    };
    const Case cases[] = {
        {Vector3(-0.5f, -0.2f, 0), Vector3(0, 0, 1), true, 0},
        {Vector3(0.5f, 0.2f, 0), Vector3(0, 0, 1), true, 1},
        {Vector3(0.5f, 0.2f, 6), Vector3(0, 0, -1), false, -1},  // back face
        {Vector3(2.0f, 0.0f, 0), Vector3(0, 0, 1), false, -1},   // beside it
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast(c.origin, c.direction, hit), c.hits) << c.origin.x;
        // The fields of hit are checked only where a hit is expected.
        if (!c.hits) continue;
        EXPECT_EQ(hit.collider, mesh);
        EXPECT_EQ(hit.triangleIndex, c.triangle);
        EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
        ExpectNear(hit.normal, Vector3(0, 0, -1));
    }
    // A mirroring scale keeps the same side in front.
    go->transform()->SetLocalScale(Vector3(-1, 1, 1));
    Physics::SyncTransforms();
    // A negative X scale reverses the winding of the corners as seen in the world. If the collider
    // did not make up for that, these two results would trade places, with the wall solid from
    // behind and open from the front.
    EXPECT_TRUE(Physics::Raycast(Vector3(0.5f, 0.2f, 0), Vector3(0, 0, 1)));
    EXPECT_FALSE(Physics::Raycast(Vector3(0.5f, 0.2f, 6), Vector3(0, 0, -1)));
}

TEST_F(PhysicsQueriesTest, LayerMaskAndTriggerInteraction) {
    auto* solid = Make("Solid", Vector3(0, 0, 6));
    auto* solidBox = Box(solid);
    auto* trig = Make("Trigger", Vector3(0, 0, 3));
    auto* trigBox = Box(trig, Vector3::one(), true);
    auto* hidden = Make("Hidden", Vector3(0, 0, 2));
    Box(hidden);
    hidden->SetLayer(2);  // Ignore Raycast
    struct Case {
        int mask;
        QueryTriggerInteraction query;
        bool globalHitsTriggers;
        eng::Collider* expected;
    };
    // All three boxes stand on one ray, with near faces at 1.5 (hidden), 2.5 (trigger) and 5.5
    // (solid), so the nearest one that passes the filters is the answer. The rows with Ignore and
    // Collide set the global switch to the opposite, which shows that an explicit choice overrides
    // it.
    const Case cases[] = {
        {Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true, trigBox},
        {Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false, solidBox},
        {Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, solidBox},
        {Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Collide, false, trigBox},
        {Physics::kAllLayers, QueryTriggerInteraction::Collide, true, nullptr /* hidden */},
        {0, QueryTriggerInteraction::Collide, true, nullptr},
    };
    for (const Case& c : cases) {
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        const bool got = Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 100.0f, c.mask, c.query);
        // A null expected collider has two meanings: with an empty mask nothing may be hit, and
        // with all layers the hidden box must be the one.
        if (c.mask == 0) {
            EXPECT_FALSE(got);
        } else if (c.expected == nullptr) {
            ASSERT_TRUE(got);
            EXPECT_EQ(hit.collider->gameObject(), hidden);
        } else {
            ASSERT_TRUE(got);
            EXPECT_EQ(hit.collider, c.expected);
        }
    }
}

TEST_F(PhysicsQueriesTest, RaycastAllSortsOneHitPerCollider) {
    std::vector<eng::BoxCollider*> boxes;
    // Boxes are created from far to near, at z 9, 6 and 3, so that creation order cannot pass for
    // sorting. boxes[2] is therefore the nearest and comes first in the result.
    for (int i = 3; i >= 1; --i) boxes.push_back(Box(Make("B" + std::to_string(i), Vector3(0, 0, 3.0f * i))));
    auto* wall = Make("Wall", Vector3(0, 0, 12));
    auto* mesh = wall->AddComponent<eng::MeshCollider>();
    // Two stacked quads facing -Z, both crossed by the ray: still one hit for the collider.
    mesh->SetMesh(
        {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}},
        {0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6});
    const auto hits = Physics::RaycastAll(Vector3(0.1f, 0.1f, 0), Vector3(0, 0, 1));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, boxes[2]);
    EXPECT_EQ(hits[1].collider, boxes[1]);
    EXPECT_EQ(hits[2].collider, boxes[0]);
    EXPECT_EQ(hits[3].collider, mesh);
    EXPECT_NEAR(hits[3].distance, 12.0f, 1e-3f);
    // The ray at (0.1, 0.1) crosses triangle 1 at z 12 and triangle 3 at z 13; the single hit kept
    // for the mesh must be the nearer.
    EXPECT_EQ(hits[3].triangleIndex, 1);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

TEST_F(PhysicsQueriesTest, BodyChildrenAreHitOnTheirOwnLayer) {
    auto* boat = Make("Boat", Vector3(0, 0, 5));
    Body(boat);
    auto* hull = Box(boat);
    auto* mast = Make("Mast", Vector3(0, 2, 5), boat->transform());
    auto* mastBox = Box(mast);
    mast->SetLayer(6);
    RaycastHit hit;
    // At y = 2 the ray passes above the hull, which ends at 0.5, so only the mast can be hit.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 2, 0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, mastBox);
    EXPECT_EQ(hit.rigidbody(), boat->GetComponent<eng::Rigidbody>());
    // With a body involved, transform() is the body's and not that of the mast that was struck;
    // hit.collider is the way to the child. Colliders without a body give their own transform.
    EXPECT_EQ(hit.transform(), boat->transform());
    // Leaving out layer 6 hides the mast although the boat that owns the body is on another layer:
    // the mask is tested against the collider's object.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 2, 0), Vector3(0, 0, 1), 100.0f, ~(1 << 6)));
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, hull);
}

TEST_F(PhysicsQueriesTest, QueriesSeeChangesAfterSync) {
    auto* go = Make("Box", Vector3(0, 0, 5));
    auto* box = Box(go);
    EXPECT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1)));
    box->SetEnabled(false);
    // Disabling, enabling and moving an existing collider are each followed by a sync before the
    // next query.
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1)));
    box->SetEnabled(true);
    go->transform()->SetPosition(Vector3(0, 0, 8));
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit));
    // The near face is now at 8 - 0.5 = 7.5; the collider came back at its new place.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // A new collider is seen without an explicit sync.
    auto* other = Make("Other", Vector3(0, 0, 2));
    Box(other);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject(), other);
}

TEST_F(PhysicsQueriesTest, OverlapSphereFindsTouchingAndEnclosingColliders) {
    auto* near = Box(Make("Near", Vector3(1.2f, 0, 0)));
    // The sphere of radius 1 lies wholly inside this cube, whose faces are 5 away, so no surfaces
    // cross. An overlap test on surfaces alone would lose it. Near, Trig and Masked each reach in
    // to 1.2 - 0.5 = 0.7 from the centre.
    auto* big = Box(Make("Big", Vector3(0, 0, 0)), Vector3(10, 10, 10));
    Box(Make("Far", Vector3(5, 8, 0)));
    auto* trig = Box(Make("Trig", Vector3(-1.2f, 0, 0)), Vector3::one(), true);
    auto* masked = Box(Make("Masked", Vector3(0, 1.2f, 0)));
    masked->gameObject()->SetLayer(5);

    // The test asks for no particular order, so both lists are sorted by address and compared as
    // sets.
    auto sorted = [](std::vector<eng::Collider*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(Physics::OverlapSphere(Vector3::zero(), 1.0f)), sorted({near, big, trig, masked}));
    // The mask removes the box on layer 5 and Ignore removes the trigger, which leaves two of the
    // four.
    EXPECT_EQ(
        sorted(Physics::OverlapSphere(Vector3::zero(), 1.0f, ~(1 << 5), QueryTriggerInteraction::Ignore)),
        sorted({near, big}));
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(0, 100, 0), 1.0f).empty());
    EXPECT_TRUE(Physics::OverlapSphere(Vector3::zero(), -1.0f).empty());
}

}  // namespace

namespace {

using eng::Physics;
using eng::RaycastHit;
using eng::Vector3;

class TerrainColliderTest : public phystest::PhysicsTest {};

// A 3 x 3 grid over 8 x 8 units at (10, 0, 20), 4 high: a ramp rising along X (0, 0.5, 1 of the height).
eng::TerrainCollider* Ramp(eng::GameObject* go) {
    auto* terrain = go->AddComponent<eng::TerrainCollider>();
    // Heights are fractions of size.y, listed with X running fastest: each row of 0, 0.5, 1
    // becomes 0, 2, 4 units. The expectation sits in the helper, so a refused grid shows up in the
    // test that called it.
    EXPECT_TRUE(terrain->SetHeights(3, {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1}, {8, 4, 8}));
    return terrain;
}

TEST_F(TerrainColliderTest, DownwardRaysHitTheGridAtItsInterpolatedHeight) {
    auto* go = Make("Terrain", Vector3(10, 0, 20));
    auto* terrain = Ramp(go);
    // The ramp climbs 4 over 8 units, so the expected height is (x - 10) * 0.5, for example 3.5 at
    // x = 17, whatever z is. The normal leans back against the climb: (-0.5, 1, 0) normalised is
    // about (-0.447, 0.894, 0).
    const float slope = 4.0f / 8.0f;
    const Vector3 up = Vector3(-slope, 1, 0).normalized();
    struct Case {
        float x, z, height;
    } cases[] = {{10.5f, 20.5f, 0.25f}, {14, 24, 2}, {17, 21, 3.5f}, {12, 27.5f, 1}};
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(c.x, 50, c.z), Vector3(0, -1, 0), hit)) << c.x << "," << c.z;
        EXPECT_EQ(hit.collider, terrain);
        EXPECT_NEAR(hit.point.y, c.height, 1e-3f) << c.x;
        EXPECT_NEAR(hit.normal.x, up.x, 1e-3f);
        EXPECT_NEAR(hit.normal.y, up.y, 1e-3f);
    }
    RaycastHit hit;
    // The transform's position is the low corner of the terrain and not its middle, so it covers x
    // 10 to 18 and z 20 to 28. Both x = 9 and z = 28.5 miss.
    EXPECT_FALSE(Physics::Raycast(Vector3(9, 50, 24), Vector3(0, -1, 0), hit)) << "outside the rectangle";
    EXPECT_FALSE(Physics::Raycast(Vector3(14, 50, 28.5f), Vector3(0, -1, 0), hit)) << "outside the rectangle";
    const eng::Bounds b = terrain->bounds();
    EXPECT_NEAR(b.min().x, 10, 1e-4f);
    EXPECT_NEAR(b.max().z, 28, 1e-4f);
    EXPECT_NEAR(b.max().y, 4, 1e-4f);
}

TEST_F(TerrainColliderTest, NewHeightsReplaceTheShapeAndBadGridsAreRefused) {
    auto* go = Make("Terrain", Vector3(0, 0, 0));
    auto* terrain = Ramp(go);
    const std::vector<float> flat(9, 0.25f);
    ASSERT_TRUE(terrain->SetHeights(3, flat, {8, 4, 8}));
    RaycastHit hit;
    // At x = 6 the old ramp would give 3, while the flat grid gives 0.25 * 4 = 1, so the two
    // shapes cannot be confused. No sync is called in between.
    ASSERT_TRUE(Physics::Raycast(Vector3(6, 50, 2), Vector3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    // Refused in turn: a resolution of 1, which has no cell; 8 heights where 3 x 3 needs 9; a
    // height that is not a number; a zero width; and a negative height.
    struct Case {
        int resolution;
        std::vector<float> heights;
        Vector3 size;
    } bad[] = {{1, {0}, {8, 4, 8}},
               {3, std::vector<float>(8, 0.0f), {8, 4, 8}},
               {2, {0, 0, 0, std::numeric_limits<float>::quiet_NaN()}, {8, 4, 8}},
               {2, {0, 0, 0, 0}, {0, 4, 8}},
               {2, {0, 0, 0, 0}, {8, -1, 8}}};
    for (const Case& c : bad) {
        EXPECT_FALSE(terrain->SetHeights(c.resolution, c.heights, c.size)) << c.resolution;
        EXPECT_EQ(terrain->resolution(), 3) << "the old grid stays";
    }
    // One error for each refused grid. Nothing clears the list in this test, so the two accepted
    // grids must have logged none.
    EXPECT_EQ(errors.size(), std::size(bad));
    ASSERT_TRUE(Physics::Raycast(Vector3(6, 50, 2), Vector3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

}  // namespace
