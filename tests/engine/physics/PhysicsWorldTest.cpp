// Contacts: trigger and collision pairs, their callbacks and how pairs end.

#include "engine/physics/PhysicsWorld.h"

#include "PhysicsTestSupport.h"

#include <btBulletDynamicsCommon.h>

#include <type_traits>

namespace {

using eng::Vector3;
using phystest::Calls;
using phystest::ContactRecorder;
using phystest::PhysicsTest;
using Lines = std::vector<std::string>;

class PhysicsWorldTest : public PhysicsTest {
protected:
    // A boat-like rig: a kinematic body "Boat" (no collider of its own) with a trigger child "Collector",
    // and a static trigger "Pickup" ahead of it. Recorders on all three objects.
    void BuildRig() {
        boat = Make("Boat", Vector3(0, 0, 0));
        // Kinematic, so it moves only where the test sends it. The collector below has no body and
        // is carried by this one.
        body = Body(boat, false, true);
        boat->AddComponent<ContactRecorder>("boat");
        collector = Make("Collector", Vector3(0, 0, 0), boat->transform());
        collectorBox = Box(collector, Vector3::one(), true);
        collector->AddComponent<ContactRecorder>("collector");
        pickup = Make("Pickup", Vector3(0, 0, 5));
        pickupBox = Box(pickup, Vector3::one(), true);
        pickup->AddComponent<ContactRecorder>("pickup");
    }
    void MoveBoat(float z) {
        // The target is an absolute z, and it takes effect during the step that follows, so the
        // move and its callbacks belong to one call.
        body->MovePosition(Vector3(0, 0, z));
        Steps(1);
    }

    eng::GameObject* boat = nullptr;
    eng::GameObject* collector = nullptr;
    eng::GameObject* pickup = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::BoxCollider* collectorBox = nullptr;
    eng::BoxCollider* pickupBox = nullptr;
};

TEST_F(PhysicsWorldTest, TriggerEnterStayExitReachBothObjectsInOrder) {
    BuildRig();
    // The collector now covers z 1.5 to 2.5 and the pickup 4.5 to 5.5, so there is still a gap.
    MoveBoat(2.0f);
    EXPECT_TRUE(Calls().empty());
    MoveBoat(4.5f);  // overlapping now
    // The collider's own object hears first, then the object with its body, then the other side.
    // The pickup is told about the Collector, the collider that touched it, and not about the
    // Boat.
    EXPECT_EQ(Calls(), (Lines{"collector.OnTriggerEnter(Pickup)", "boat.OnTriggerEnter(Pickup)",
                              "pickup.OnTriggerEnter(Collector)"}));
    Calls().clear();
    MoveBoat(5.0f);
    EXPECT_EQ(Calls(), (Lines{"collector.OnTriggerStay(Pickup)", "boat.OnTriggerStay(Pickup)",
                              "pickup.OnTriggerStay(Collector)"}));
    Calls().clear();
    // At 7 the collector covers 6.5 to 7.5 and has left the pickup behind. Exit comes once, and
    // the next move is silent.
    MoveBoat(7.0f);
    EXPECT_EQ(Calls(), (Lines{"collector.OnTriggerExit(Pickup)", "boat.OnTriggerExit(Pickup)",
                              "pickup.OnTriggerExit(Collector)"}));
    Calls().clear();
    MoveBoat(9.0f);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PhysicsWorldTest, DisablingOrDeactivatingDropsThePairWithoutExit) {
    enum class How { DisableCollider, DeactivateObject, DestroyCollider };
    for (How how : {How::DisableCollider, How::DeactivateObject, How::DestroyCollider}) {
        // Each way of removal starts from a new scene and an empty list, or callbacks from the
        // round before would be counted.
        eng::PlayerLoop::ResetForTests();
        Calls().clear();
        BuildRig();
        MoveBoat(5.0f);
        ASSERT_EQ(Calls().size(), 3u);
        Calls().clear();
        switch (how) {
            case How::DisableCollider:
                pickupBox->SetEnabled(false);
                break;
            case How::DeactivateObject:
                pickup->SetActive(false);
                break;
            case How::DestroyCollider:
                eng::Object::DestroyImmediate(pickupBox);
                break;
        }
        // Two steps, so that an exit arriving one step late would be caught too.
        Steps(2);
        EXPECT_TRUE(Calls().empty()) << static_cast<int>(how) << ": " << (Calls().empty() ? "" : Calls()[0]);
        // A destroyed collider cannot be brought back, so the return half of the test does not
        // apply.
        if (how == How::DestroyCollider) continue;
        // Back again while still overlapping: a fresh enter.
        if (how == How::DisableCollider) pickupBox->SetEnabled(true);
        if (how == How::DeactivateObject) pickup->SetActive(true);
        // The boat has not moved, so the overlap is the same as before. Enter instead of stay
        // shows that the old pair was forgotten.
        Steps(1);
        EXPECT_EQ(Calls(), (Lines{"collector.OnTriggerEnter(Pickup)", "boat.OnTriggerEnter(Pickup)",
                                  "pickup.OnTriggerEnter(Collector)"}));
    }
}

// Turns its collider off on the first trigger callback it hears.
class DisableOnEnter : public eng::Behaviour {
    ENG_COMPONENT(DisableOnEnter)
    void OnTriggerEnter(eng::Collider& other) override {
        Calls().push_back("disabler.OnTriggerEnter(" + other.gameObject()->name + ")");
        // The line is recorded first, so the log shows that this behaviour was reached before it
        // switched the collider off.
        GetComponent<eng::Collider>()->SetEnabled(false);
    }
};

TEST_F(PhysicsWorldTest, DisablingInsideACallbackStopsTheRestOfThatStep) {
    BuildRig();
    // Added after the collector's recorder, so it hears the callback second.
    collector->AddComponent<DisableOnEnter>();
    MoveBoat(5.0f);
    // The collector's first behaviour still hears it, then the collector is off: nobody else does.
    EXPECT_EQ(Calls(), (Lines{"collector.OnTriggerEnter(Pickup)", "disabler.OnTriggerEnter(Pickup)"}));
    Calls().clear();
    // Nothing follows later either: no exit for the pair cut short, and no enter for the boat or
    // the pickup.
    Steps(2);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PhysicsWorldTest, PairsNeedARigidBodyAndTriggersMeetTriggers) {
    struct Case {
        bool aHasBody;
        bool aTrigger;
        bool bTrigger;
        bool expectEvents;
    };
    // The boxes are 0.5 apart and 1 wide, so they overlap in every row and only the flags decide.
    // Where there is a body it is kinematic, which is enough for trigger events.
    const Case cases[] = {
        {false, true, true, false},   // two static triggers
        {false, true, false, false},  // static trigger on static solid
        {true, true, true, true},     // trigger on a body meets a static trigger
        {true, true, false, true},    // ... and a static solid
        {true, false, true, true},    // a body's solid collider enters a static trigger
    };
    for (const Case& c : cases) {
        eng::PlayerLoop::ResetForTests();
        Calls().clear();
        auto* a = Make("A", Vector3(0, 0, 0));
        Box(a, Vector3::one(), c.aTrigger);
        if (c.aHasBody) Body(a, false, true);
        a->AddComponent<ContactRecorder>("a");
        auto* b = Make("B", Vector3(0.5f, 0, 0));
        Box(b, Vector3::one(), c.bTrigger);
        b->AddComponent<ContactRecorder>("b");
        Steps(1);
        if (c.expectEvents) {
            EXPECT_EQ(Calls(), (Lines{"a.OnTriggerEnter(B)", "b.OnTriggerEnter(A)"}))
                << c.aHasBody << c.aTrigger << c.bTrigger;
        } else {
            EXPECT_TRUE(Calls().empty()) << c.aHasBody << c.aTrigger << c.bTrigger;
        }
    }
}

TEST_F(PhysicsWorldTest, LayerMatrixFiltersTriggers) {
    BuildRig();
    collector->SetLayer(8);
    pickup->SetLayer(9);
    // Set as (9, 8) and lifted below as (8, 9), so the order of the two layers must not matter.
    eng::Physics::IgnoreLayerCollision(9, 8);
    MoveBoat(5.0f);
    EXPECT_TRUE(Calls().empty());
    // The boxes already overlap when the filter is lifted. The next step must notice this without
    // any movement and send the three enter callbacks.
    eng::Physics::IgnoreLayerCollision(8, 9, false);
    Steps(1);
    EXPECT_EQ(Calls().size(), 3u);
}

TEST_F(PhysicsWorldTest, TransformWriteOfAStaticTriggerCounts) {
    BuildRig();
    // A step at the old place comes first, so the pickup is already in the world when its
    // transform is written.
    Steps(1);
    // Written through the transform with no body and no sync call; the next step has to pick it
    // up. At 0.5 the pickup overlaps the collector by half.
    pickup->transform()->SetPosition(Vector3(0, 0, 0.5f));
    Steps(1);
    EXPECT_EQ(Calls().size(), 3u);
}

TEST_F(PhysicsWorldTest, CollisionEnterAndExit) {
    auto* ground = Make("Ground", Vector3(0, -0.5f, 0));
    Box(ground, Vector3(10, 1, 10));
    ground->AddComponent<ContactRecorder>("ground");
    auto* crate = Make("Crate", Vector3(0, 0.7f, 0));
    Box(crate);
    auto* rb = Body(crate, true);
    auto* rec = crate->AddComponent<ContactRecorder>("crate");
    // The crate's underside starts at 0.7 - 0.5 = 0.2 above the ground's top at 0. That fall takes
    // about 0.2 seconds, or 10 steps, so the rest of the 40 are spent lying on the ground.
    Steps(40);
    // The collider created first hears it first.
    ASSERT_GE(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0], "ground.OnCollisionEnter(Crate)");
    EXPECT_EQ(Calls()[1], "crate.OnCollisionEnter(Ground)");
    EXPECT_EQ(rec->lastCollision.gameObject(), ground);
    // The ground has no body, so the crate's collision carries a null rigidbody.
    EXPECT_EQ(rec->lastCollision.rigidbody, nullptr);
    ASSERT_GT(rec->lastCollision.contactCount(), 0);
    EXPECT_GT(rec->lastCollision.contacts[0].normal.y, 0.9f);  // from the ground towards the crate
    // Taken at the moment of landing, when the crate was still moving down; a value read at rest
    // would be about zero.
    EXPECT_LT(rec->lastCollision.relativeVelocity.y, 0.0f);
    // After the two enters only stays may follow. An exit or a second enter here would mean that
    // contact flickers while the crate settles.
    for (size_t i = 2; i < Calls().size(); ++i)
        EXPECT_NE(Calls()[i].find("OnCollisionStay"), std::string::npos);

    Calls().clear();
    crate->transform()->SetPosition(Vector3(0, 5, 0));
    // Placing the crate by its transform is kept apart from its speed, which is cleared here so
    // that the step starts from rest well above the ground.
    rb->velocity = Vector3::zero();
    Steps(1);
    EXPECT_EQ(Calls(), (Lines{"ground.OnCollisionExit(Crate)", "crate.OnCollisionExit(Ground)"}));
}

TEST_F(PhysicsWorldTest, LayerMatrixFiltersCollisions) {
    auto* ground = Make("Ground", Vector3(0, -0.5f, 0));
    Box(ground, Vector3(10, 1, 10));
    ground->SetLayer(3);
    auto* crate = Make("Crate", Vector3(0, 0.6f, 0));
    Box(crate);
    crate->SetLayer(4);
    Body(crate, true);
    eng::Physics::IgnoreLayerCollision(3, 4);
    EXPECT_TRUE(eng::Physics::GetIgnoreLayerCollision(4, 3));
    // Fifty steps are one second of free fall, about 4.9 units. A crate stopped by the ground
    // would rest near y = 0.5, so -1 separates the two outcomes clearly.
    Steps(50);
    EXPECT_LT(crate->transform()->position().y, -1.0f);  // fell through
}

TEST_F(PhysicsWorldTest, KinematicAgainstStaticMakesNoCollision) {
    auto* wall = Make("Wall", Vector3(0, 0, 0));
    Box(wall);
    wall->AddComponent<ContactRecorder>("wall");
    // The boxes overlap by half, yet a solid pair needs a body that can be pushed, and neither
    // side has one. With a trigger on either side the same arrangement would report.
    auto* mover = Make("Mover", Vector3(0.5f, 0, 0));
    Box(mover);
    Body(mover, false, true);
    Steps(3);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace

// ---- the entries behind the components ----

namespace {

static_assert(!std::is_copy_constructible_v<eng::physics_detail::ColliderEntry> &&
                  !std::is_copy_assignable_v<eng::physics_detail::ColliderEntry>,
              "a collider entry owns Bullet objects and is never copied");
// Moves must not throw: a failure halfway would leave the Bullet objects divided between two
// entries.
static_assert(std::is_nothrow_move_constructible_v<eng::physics_detail::ColliderEntry> &&
                  std::is_nothrow_move_assignable_v<eng::physics_detail::ColliderEntry>,
              "a collider entry moves");
static_assert(!std::is_copy_constructible_v<eng::physics_detail::BodyEntry>, "a body entry is never copied");

TEST(ColliderEntryTest, AMoveHandsTheBulletObjectsOverAndPointsThemAtTheNewEntry) {
    using eng::physics_detail::BodyEntry;
    using eng::physics_detail::ColliderEntry;
    // Declared before the entries so that it is destroyed after them, since they hold a pointer to
    // it.
    BodyEntry body;
    ColliderEntry a;
    a.id = 7;
    a.shape = new btSphereShape(1.0f);
    a.shape->setUserPointer(&a);
    a.object = new btCollisionObject();
    a.object->setUserPointer(&a);
    a.body = &body;
    // The body refers to the entry from two lists, and a move has to correct both. Bullet's user
    // pointers are two further links back to the entry's address.
    body.children.push_back({&a, {}, a.shape});
    body.nextChildren.push_back({&a, {}, a.shape});
    // Remembered here because the move clears these fields in a.
    btCollisionShape* shape = a.shape;
    btCollisionObject* object = a.object;

    ColliderEntry b(std::move(a));
    EXPECT_EQ(b.id, 7);
    EXPECT_EQ(b.shape, shape);
    EXPECT_EQ(b.object, object);
    EXPECT_EQ(shape->getUserPointer(), &b);
    EXPECT_EQ(object->getUserPointer(), &b);
    EXPECT_EQ(body.children[0].entry, &b);
    EXPECT_EQ(body.nextChildren[0].entry, &b);
    // The emptied source is read on purpose: null pointers mean its destructor has nothing left to
    // free.
    EXPECT_EQ(a.shape, nullptr);
    EXPECT_EQ(a.object, nullptr);
    EXPECT_EQ(a.body, nullptr);

    // Assigning over an entry frees what it owned (AddressSanitizer reports a leak or a double free).
    ColliderEntry c;
    // Gives c a shape of its own, so the assignment has something to release before it takes over
    // the sphere.
    c.shape = new btBoxShape(btVector3(1, 1, 1));
    c = std::move(b);
    EXPECT_EQ(c.shape, shape);
    EXPECT_EQ(shape->getUserPointer(), &c);
    EXPECT_EQ(body.children[0].entry, &c);
    // The lists still point at c, which is destroyed before body, so they are emptied while c is
    // alive.
    body.children.clear();
    body.nextChildren.clear();
}

}  // namespace
