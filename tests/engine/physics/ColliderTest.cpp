/*
 * Checks what colliders report and what they refuse: world bounds under scale and rotation, the
 * body a collider belongs to, mesh data, and shapes that change after creation. Each test builds
 * objects with the fixture's helpers, then reads the answer from the collider or by casting a ray
 * at it. Refused or unsupported input is counted through the fixture's errors list. After new mesh
 * data or a new scale, SyncTransforms runs before the next ray.
 */
#include "engine/physics/Collider.h"

#include "PhysicsTestSupport.h"

namespace {

using eng::Bounds;
using eng::Quaternion;
using eng::Vector3;
using phystest::PhysicsTest;

class ColliderTest : public PhysicsTest {};

void ExpectBounds(const Bounds& b, const Vector3& min, const Vector3& max, float tol = 1e-4f) {
    EXPECT_NEAR(b.min().x, min.x, tol);
    EXPECT_NEAR(b.min().y, min.y, tol);
    EXPECT_NEAR(b.min().z, min.z, tol);
    EXPECT_NEAR(b.max().x, max.x, tol);
    EXPECT_NEAR(b.max().y, max.y, tol);
    EXPECT_NEAR(b.max().z, max.z, tol);
}

TEST_F(ColliderTest, BoundsFollowShapeAndTransform) {
    auto* boxGo = Make("Box", Vector3(1, 2, 3));
    boxGo->transform()->SetLocalScale(Vector3(2, 1, 1));
    auto* box = Box(boxGo, Vector3(1, 2, 4));
    box->center = Vector3(0.5f, 0, 0);
    // Scale applies to the centre offset too: x is centred at 1 + 0.5 * 2 = 2 and the scaled size
    // is 2 x 2 x 4, so x runs from 1 to 3 and z from 1 to 5.
    ExpectBounds(box->bounds(), Vector3(1, 1, 1), Vector3(3, 3, 5));

    boxGo->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    box->center = Vector3::zero();
    // Turned a quarter about Y: x and z swap.
    ExpectBounds(box->bounds(), Vector3(-1, 1, 2), Vector3(3, 3, 4));

    auto* sphereGo = Make("Sphere", Vector3(0, 0, 0));
    sphereGo->transform()->SetLocalScale(Vector3(1, 3, 2));
    auto* sphere = sphereGo->AddComponent<eng::SphereCollider>();
    sphere->radius = 1.0f;
    // A sphere stays round under uneven scale by taking the largest axis: radius 1 * 3 = 3 on all
    // sides.
    ExpectBounds(sphere->bounds(), Vector3(-3, -3, -3), Vector3(3, 3, 3));

    auto* capGo = Make("Capsule", Vector3(0, 0, 0));
    auto* cap = capGo->AddComponent<eng::CapsuleCollider>();
    cap->direction = 2;
    cap->height = 4.0f;
    // The height includes both round ends, so 4 along Z (direction 2) reaches 2 each way.
    ExpectBounds(cap->bounds(), Vector3(-0.5f, -0.5f, -2), Vector3(0.5f, 0.5f, 2));

    box->SetEnabled(false);
    EXPECT_EQ(box->bounds().size(), Vector3::zero());
}

TEST_F(ColliderTest, AttachedRigidbodyIsTheNearestAbove) {
    auto* root = Make("Root", Vector3::zero());
    auto* rootBody = Body(root);
    auto* mid = Make("Mid", Vector3::zero(), root->transform());
    auto* leaf = Make("Leaf", Vector3::zero(), mid->transform());
    auto* leafBox = Box(leaf);
    EXPECT_EQ(leafBox->attachedRigidbody(), rootBody);
    // A body added later, closer to the leaf, takes over from the root's without the collider
    // being touched.
    auto* midBody = Body(mid);
    EXPECT_EQ(leafBox->attachedRigidbody(), midBody);
    auto* loose = Box(Make("Loose", Vector3::zero()));
    EXPECT_EQ(loose->attachedRigidbody(), nullptr);
}

TEST_F(ColliderTest, MeshRejectsBadData) {
    auto* mesh = Make("Mesh", Vector3::zero())->AddComponent<eng::MeshCollider>();
    // A good mesh goes in first, so each refusal below can be shown to leave its one triangle in
    // place.
    ASSERT_TRUE(mesh->SetMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2}));
    struct Case {
        std::vector<Vector3> vertices;
        std::vector<int32_t> indices;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1}},     // not whole triangles
        {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 3}},  // outside the vertices
        {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, -1, 2}},
        {{{0, 0, 0}, {0, inf, 0}, {1, 0, 0}}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_FALSE(mesh->SetMesh(c.vertices, c.indices));
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(mesh->triangleCount(), 1);  // the old mesh stays
    }
}

TEST_F(ColliderTest, EmptyMeshTakesNoPartUntilItGetsTriangles) {
    auto* go = Make("Mesh", Vector3(0, 0, 2));
    auto* mesh = go->AddComponent<eng::MeshCollider>();
    EXPECT_FALSE(eng::Physics::Raycast(Vector3(0.2f, 0.2f, 0), Vector3(0, 0, 1)));
    // Wound to face -Z, towards the ray; the point (0.2, 0.2) lies inside because x + y is below
    // 1.
    mesh->SetMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2});
    eng::Physics::SyncTransforms();
    EXPECT_TRUE(eng::Physics::Raycast(Vector3(0.2f, 0.2f, 0), Vector3(0, 0, 1)));
}

TEST_F(ColliderTest, MeshOnADynamicBodyIsReportedOnce) {
    auto* go = Make("Mesh", Vector3::zero());
    Body(go);
    go->AddComponent<eng::MeshCollider>()->SetMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2});
    Steps(3);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ColliderTest, ScaleChangeRebuildsTheShape) {
    auto* go = Make("Box", Vector3(0, 0, 5));
    Box(go);
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    go->transform()->SetLocalScale(Vector3(1, 1, 4));
    eng::Physics::SyncTransforms();
    ASSERT_TRUE(eng::Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit));
    // The box is now 4 deep, so its near face moves from 5 - 0.5 = 4.5 to 5 - 2 = 3.
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

}  // namespace
