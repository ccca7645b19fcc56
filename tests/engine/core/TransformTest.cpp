/*
 * Checks how transforms derive world position, rotation and scale from the local values of a
 * parent chain, and how writes in one space show up in the other. The tests build small
 * hierarchies through GameObject::Create, write through one accessor and read back through
 * another, so that setters, conversions and matrices are held to the same pose. Reparenting, child
 * lookup, relative turns and the change flag are covered as well. Expected vectors are worked out
 * by hand and compared through ExpectNear; refused calls are checked by exception, null result or
 * the errors list.
 */
#include "engine/core/Transform.h"

#include "CoreTestSupport.h"

#include <gmock/gmock.h>

using coretest::CoreTest;

namespace {

class TransformTest : public CoreTest {};

// Compares component by component with a tolerance, because a 90 degree turn in floats leaves tiny
// remainders where the exact answer is 0.
void ExpectNear(const eng::Vector3& a, const eng::Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, WorldValuesFollowTheParent) {
    eng::Transform* parent = eng::GameObject::Create("P")->transform();
    eng::Transform* child = eng::GameObject::Create("C", parent)->transform();
    parent->SetPosition({1, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    // Scale applies first, then rotation, then position: (0,0,1) becomes (0,0,2), turns to (2,0,0)
    // and moves to (3,0,0).
    child->SetLocalPosition({0, 0, 1});
    // Yaw 90 turns +Z towards +X.
    ExpectNear(child->position(), {3, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    // A direction is only rotated, so its length stays 1; a vector is also scaled, which gives 2
    // below. Neither takes the parent's position.
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(parent->InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectNear(parent->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(parent->localToWorldMatrix().MultiplyPoint3x4({0, 0, 1}), {3, 0, 0});
    ExpectNear(parent->worldToLocalMatrix().MultiplyPoint3x4({3, 0, 0}), {0, 0, 1});
    // The world offset from the parent is (0,0,4); undoing the yaw gives (-4,0,0) and undoing the
    // scale gives (-2,0,0).
    child->SetPosition({1, 0, 4});
    ExpectNear(child->localPosition(), {-2, 0, 0});
}

TEST_F(TransformTest, EulerReadBackIsInZeroTo360) {
    eng::Transform* t = eng::GameObject::Create("T")->transform();
    // Negative angles come back wrapped: -124.5 + 360 = 235.5.
    t->SetEulerAngles({0, -124.5f, 0});
    ExpectNear(t->eulerAngles(), {0, 235.5f, 0});
    t->SetLocalEulerAngles({30, 0, 0});
    ExpectNear(t->localEulerAngles(), {30, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    eng::Transform* parent = eng::GameObject::Create("P")->transform();
    parent->SetPosition({0, 5, 0});
    eng::Transform* a = eng::GameObject::Create("A")->transform();
    a->SetPosition({1, 1, 1});
    // With true the world position stays and the local one is recomputed: 1 - 5 = -4 in y.
    a->SetParent(parent, true);
    ExpectNear(a->position(), {1, 1, 1});
    ExpectNear(a->localPosition(), {1, -4, 1});
    eng::Transform* b = eng::GameObject::Create("B")->transform();
    b->SetPosition({1, 1, 1});
    // With false the local (1,1,1) stays, so the world y becomes 5 + 1 = 6. The one-argument call
    // further down keeps the world pose again.
    b->SetParent(parent, false);
    ExpectNear(b->position(), {1, 6, 1});
    b->SetParent(nullptr);
    ExpectNear(b->position(), {1, 6, 1});
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(parent->childCount(), 1);
    // An ancestor cannot become a child of its descendant.
    parent->SetParent(a);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TransformTest, ChildrenByIndexAndPath) {
    eng::Transform* root = eng::GameObject::Create("Root")->transform();
    eng::Transform* a = eng::GameObject::Create("A", root)->transform();
    eng::Transform* b = eng::GameObject::Create("B", a)->transform();
    b->gameObject()->SetActive(false);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_THROW(root->GetChild(1), std::out_of_range);
    EXPECT_THROW(root->GetChild(-1), std::out_of_range);
    EXPECT_EQ(root->Find("A/B"), b);  // inactive children are found too
    // Find takes each path part from direct children and does not search deeper, so the grandchild
    // B needs its full path.
    EXPECT_EQ(root->Find("B"), nullptr);
    EXPECT_EQ(b->root(), root);
    EXPECT_TRUE(b->IsChildOf(root));
    EXPECT_EQ(b->gameObject()->GetPath(), "Root/A/B");
}

TEST_F(TransformTest, RotateTranslateAndLookAt) {
    eng::Transform* t = eng::GameObject::Create("T")->transform();
    t->Rotate({0, 90, 0});
    t->Translate({0, 0, 1});  // along its own forward, now +X
    ExpectNear(t->position(), {1, 0, 0});
    t->Translate({0, 0, 1}, eng::Space::World);
    ExpectNear(t->position(), {1, 0, 1});
    t->Rotate({0, 0, 45}, eng::Space::World);
    // Drops the roll, so that the following yaw starts from no rotation and forward ends up
    // exactly on +X.
    t->SetRotation(eng::Quaternion::identity());
    t->Rotate(eng::Vector3::up(), 90.0f, eng::Space::World);
    ExpectNear(t->forward(), {1, 0, 0});
    t->LookAt(eng::Vector3{1, 0, 5});
    ExpectNear(t->forward(), {0, 0, 1});
    // The offset from the pivot, (1,0,0), turns to (-1,0,0), and the object's own rotation turns
    // with it.
    t->RotateAround({0, 0, 1}, eng::Vector3::up(), 180.0f);
    ExpectNear(t->position(), {-1, 0, 1});
    ExpectNear(t->forward(), {0, 0, -1});
}

TEST_F(TransformTest, WritesMarkTheSubtreeChanged) {
    eng::Transform* parent = eng::GameObject::Create("P")->transform();
    eng::Transform* child = eng::GameObject::Create("C", parent)->transform();
    // Cleared after the hierarchy is built, so a true flag on the child can only come from the
    // write to its parent.
    parent->hasChanged = child->hasChanged = false;
    parent->SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(child->hasChanged);
    ExpectNear(child->position(), {1, 0, 0});
}

}  // namespace
