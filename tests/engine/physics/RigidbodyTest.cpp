/*
 * Checks how velocity, pose and settings of a body change over fixed physics steps of 0.02 s. A
 * test builds its objects with Make, Box and Body, sets forces or velocities, advances the world
 * with Steps and compares the body and its transform with values worked out by hand. Forces and
 * kinematic moves wait for the next step, so a result is read after Steps unless the test is about
 * a value that must be there at once. Body leaves gravity off unless its second argument is true,
 * and a true third argument makes the body kinematic.
 */
#include "engine/physics/Rigidbody.h"

#include "PhysicsTestSupport.h"

#include <cmath>

namespace {

using eng::ForceMode;
using eng::Quaternion;
using eng::RigidbodyConstraints;
using eng::Vector3;
using phystest::PhysicsTest;

class RigidbodyTest : public PhysicsTest {};

// Compares each component with an absolute tolerance. A tolerance of 0 demands equal values, which
// the frozen rotation test relies on.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST_F(RigidbodyTest, ForceModesOverOneStep) {
    struct Case {
        ForceMode mode;
        float expectedVelocity;  // for a push of 10 on a 2 kg body over 0.02 s
    };
    // Mass counts for Force and Impulse, and the step length for Force and Acceleration. The same
    // push of 10 so gives 0.1, 0.2, 5 and 10 m/s.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        auto* go = Make("Body", Vector3::zero());
        Box(go);
        auto* rb = Body(go);
        rb->mass = 2.0f;
        rb->AddForce(Vector3(10.0f, 0.0f, 0.0f), c.mode);
        Steps(1);
        ExpectNear(rb->velocity, Vector3(c.expectedVelocity, 0, 0));
        // The position moves by the velocity after the push, not the one before it: the body
        // starts at rest, yet Impulse has already carried it 5 * 0.02 = 0.1 along x.
        ExpectNear(go->transform()->position(), Vector3(c.expectedVelocity * 0.02f, 0, 0));
        // Forces last one step only.
        Steps(1);
        ExpectNear(rb->velocity, Vector3(c.expectedVelocity, 0, 0));
        // Each case puts its box at the origin, so the old one must be gone before the next pass
        // or the two would overlap and push each other apart.
        eng::Object::DestroyImmediate(go);
    }
}

TEST_F(RigidbodyTest, RelativeForceUsesTheBodyAxes) {
    auto* go = Make("Body", Vector3::zero());
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // +Z turned to +X
    Box(go);
    auto* rb = Body(go);
    // The push is along the body's own +Z. The turn of 90 degrees makes that world +X; a push
    // taken in world axes would show up in z instead.
    rb->AddRelativeForce(Vector3(0, 0, 1), ForceMode::VelocityChange);
    Steps(1);
    ExpectNear(rb->velocity, Vector3(1, 0, 0));
}

TEST_F(RigidbodyTest, DragDividesVelocityEachStep) {
    struct Case {
        float drag;
        int steps;
    };
    // With drag 5 a step divides by 1 + 5 * 0.02 = 1.1, so two steps take the speed from 10 to
    // about 8.264 and the spin from 2 to about 1.653.
    const Case cases[] = {{0.0f, 3}, {1.0f, 1}, {5.0f, 2}, {-1.0f, 1} /* counts as 0 */};
    for (const Case& c : cases) {
        auto* go = Make("Body", Vector3::zero());
        Box(go);
        auto* rb = Body(go);
        rb->drag = c.drag;
        rb->angularDrag = c.drag;
        rb->velocity = Vector3(10, 0, 0);
        rb->angularVelocity = Vector3(0, 2, 0);
        float v = 10.0f, w = 2.0f;
        for (int i = 0; i < c.steps; ++i) {
            // The divisor is at least 1, so drag can slow a body but neither reverse it nor speed
            // it up.
            v *= 1.0f / (1.0f + std::max(c.drag, 0.0f) * 0.02f);
            w *= 1.0f / (1.0f + std::max(c.drag, 0.0f) * 0.02f);
        }
        Steps(c.steps);
        EXPECT_NEAR(rb->velocity.x, v, 1e-4f) << "drag " << c.drag;
        EXPECT_NEAR(rb->angularVelocity.y, w, 1e-4f) << "drag " << c.drag;
        eng::Object::DestroyImmediate(go);
    }
}

TEST_F(RigidbodyTest, GravityFollowsUseGravityAndTheWorldSetting) {
    auto* falling = Make("Falling", Vector3(0, 10, 0));
    Box(falling);
    auto* a = Body(falling, true);
    auto* floating = Make("Floating", Vector3(5, 10, 0));
    Box(floating);
    auto* b = Body(floating, false);
    Steps(1);
    // One step from rest gives -9.81 * 0.02 = -0.1962 m/s.
    ExpectNear(a->velocity, Vector3(0, -9.81f * 0.02f, 0));
    ExpectNear(b->velocity, Vector3::zero());
    eng::Physics::SetGravity(Vector3(0, 0, 5));
    // Clearing the fall of the first step leaves just the new gravity to measure: 5 * 0.02 = 0.1
    // along z.
    a->velocity = Vector3::zero();
    Steps(1);
    ExpectNear(a->velocity, Vector3(0, 0, 0.1f));
}

TEST_F(RigidbodyTest, KinematicMovePositionReachesTheTargetAndPushes) {
    auto* mover = Make("Mover", Vector3(0, 0, 0));
    Box(mover);
    auto* kin = Body(mover, true, true);
    kin->AddForce(Vector3(100, 0, 0), ForceMode::VelocityChange);  // ignored while kinematic
    // The boxes are one unit wide, so the gap between them is 0.05. The first move closes it and
    // the later ones press into the dynamic body.
    auto* pushed = Make("Pushed", Vector3(1.05f, 0, 0));
    Box(pushed);
    auto* dyn = Body(pushed);

    // Each target is 0.05 further on and is reached in one step, which amounts to 2.5 m/s. The
    // last one is at x = 0.25.
    for (int i = 1; i <= 5; ++i) {
        kin->MovePosition(Vector3(0.05f * i, 0, 0));
        EXPECT_EQ(kin->position().x, 0.05f * i);  // the pending target reads back
        Steps(1);
        EXPECT_FLOAT_EQ(mover->transform()->position().x, 0.05f * i);
        EXPECT_EQ(mover->transform()->position().y, 0.0f);  // no gravity, no force
    }
    EXPECT_GT(dyn->velocity.x, 0.0f);
    EXPECT_GT(pushed->transform()->position().x, 1.05f);
}

TEST_F(RigidbodyTest, KinematicMoveRotationsCompose) {
    auto* go = Make("Turner", Vector3::zero());
    Box(go);
    auto* rb = Body(go, false, true);
    rb->MoveRotation(rb->rotation() * Quaternion::AngleAxis(10, Vector3::up()));
    // Here rotation() has to return the pending target of 10 degrees, so that the second call
    // builds on it and one step ends at 15. Were it to return the old pose, the last call would
    // win with 5.
    rb->MoveRotation(rb->rotation() * Quaternion::AngleAxis(5, Vector3::up()));
    Steps(1);
    EXPECT_NEAR(go->transform()->eulerAngles().y, 15.0f, 1e-3f);
}

TEST_F(RigidbodyTest, DynamicMoveRotationPlacesAtOnceAndKeepsVelocity) {
    auto* go = Make("Boat", Vector3::zero());
    Box(go);
    auto* rb = Body(go);
    // The freeze keeps the simulation from turning the body, but a direct MoveRotation still does.
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    rb->velocity = Vector3(0, 0, 1);
    rb->MoveRotation(rb->rotation() * Quaternion::AngleAxis(-1.2f, Vector3::up()));
    rb->MoveRotation(rb->rotation() * Quaternion::AngleAxis(0.5f, Vector3::up()));
    // The turns add up to -0.7 degrees, which eulerAngles gives as 359.3. This is read before any
    // step, because the call itself turns a dynamic body.
    EXPECT_NEAR(go->transform()->eulerAngles().y, 359.3f, 1e-3f);
    Steps(1);
    EXPECT_NEAR(go->transform()->eulerAngles().y, 359.3f, 1e-3f);
    ExpectNear(rb->velocity, Vector3(0, 0, 1));
}

TEST_F(RigidbodyTest, ConstraintsFreezeAxes) {
    struct Case {
        RigidbodyConstraints constraints;
        bool rotationFrozen;
        bool heightFrozen;
    };
    // The last case freezes rotation through three separate axis flags, which together must act
    // like FreezeRotation.
    const Case cases[] = {
        {RigidbodyConstraints::None, false, false},
        {RigidbodyConstraints::FreezeRotation, true, false},
        {RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
             RigidbodyConstraints::FreezeRotationY | RigidbodyConstraints::FreezeRotationZ,
         true, true},
    };
    for (const Case& c : cases) {
        auto* go = Make("Body", Vector3(0, 3, 0));
        Box(go);
        auto* rb = Body(go, true);
        rb->constraints = c.constraints;
        const Quaternion start = go->transform()->rotation();
        for (int i = 0; i < 10; ++i) {
            // A torque is used up by one step, so each pass adds it again.
            rb->AddTorque(Vector3(3, 4, 5), ForceMode::Force);
            Steps(1);
        }
        if (c.rotationFrozen) {
            // The comparisons are exact: ten steps of torque may not leave even a rounding error
            // in a frozen rotation.
            ExpectNear(rb->angularVelocity, Vector3::zero(), 0.0f);
            EXPECT_EQ(go->transform()->rotation(), start);
        } else {
            EXPECT_GT(rb->angularVelocity.magnitude(), 0.1f);
            EXPECT_NE(go->transform()->rotation(), start);
        }
        if (c.heightFrozen) {
            // Gravity is on, so a free body has fallen by now, while a frozen one must keep its
            // start height exactly.
            EXPECT_EQ(go->transform()->position().y, 3.0f);
            EXPECT_EQ(rb->velocity.y, 0.0f);
        } else {
            EXPECT_LT(go->transform()->position().y, 3.0f);
        }
        eng::Object::DestroyImmediate(go);
    }
}

TEST_F(RigidbodyTest, TransformWriteTeleportsAndKeepsVelocity) {
    auto* go = Make("Body", Vector3::zero());
    Box(go);
    auto* rb = Body(go);
    rb->velocity = Vector3(1, 0, 0);
    Steps(1);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 0.02f);
    // The next step goes on from the written place: 10 + 1 * 0.02 = 10.02. If the jump counted as
    // motion, the velocity would come out near 499 m/s.
    go->transform()->SetPosition(Vector3(10, 2, 0));
    Steps(1);
    ExpectNear(go->transform()->position(), Vector3(10.02f, 2, 0));
    ExpectNear(rb->velocity, Vector3(1, 0, 0));
    // A second, tiny write still counts.
    go->transform()->SetPosition(Vector3(10.0200005f, 2, 0));
    // Without velocity the step adds nothing, so the exact comparison sees the written value
    // itself.
    rb->velocity = Vector3::zero();
    Steps(1);
    EXPECT_EQ(go->transform()->position().x, 10.0200005f);
}

TEST_F(RigidbodyTest, InactiveBodyIsNotSimulated) {
    auto* go = Make("Body", Vector3::zero());
    Box(go);
    auto* rb = Body(go);
    rb->velocity = Vector3(1, 0, 0);
    go->SetActive(false);
    Steps(3);
    EXPECT_EQ(go->transform()->position().x, 0.0f);
    // The velocity set before survives the pause, and the three missed steps are not made up for:
    // x is 0.02 after this step, not 0.08.
    go->SetActive(true);
    Steps(1);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 0.02f);
}

TEST_F(RigidbodyTest, RestsOnTheGround) {
    // The ground is 1 thick and centred at -0.5, so its top is at 0 and a unit crate rests with
    // its centre at 0.5.
    auto* ground = Make("Ground", Vector3(0, -0.5f, 0));
    Box(ground, Vector3(20, 1, 20));
    auto* go = Make("Crate", Vector3(0, 2, 0));
    Box(go);
    auto* rb = Body(go, true);
    // The fall of 1.5 takes about 0.55 s; 150 steps are 3 s, which leaves time to settle.
    Steps(150);
    EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(rb->velocity.magnitude(), 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, DeterministicForAFixedStep) {
    auto run = [this] {
        // The reset comes before the scene is built, so both runs start alike. Crates left from
        // the first run would collide with those of the second.
        eng::PlayerLoop::ResetForTests();
        auto* ground = Make("Ground", Vector3(0, -0.5f, 0));
        Box(ground, Vector3(20, 1, 20));
        std::vector<eng::GameObject*> crates;
        for (int i = 0; i < 6; ++i) {
            // Each crate is shifted and turned a little against the one below, so the pile lands
            // unevenly and a change in the order of contacts can alter the outcome.
            auto* go = Make("Crate", Vector3(0.1f * i, 0.6f + 1.05f * i, 0.05f * i));
            go->transform()->SetRotation(Quaternion::Euler(0, 7.0f * i, 3.0f));
            Box(go);
            Body(go, true);
            crates.push_back(go);
        }
        Steps(120);
        std::vector<float> out;
        for (auto* go : crates) {
            const Vector3 p = go->transform()->position();
            const Quaternion q = go->transform()->rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    const auto first = run();
    const auto second = run();
    // Compares 6 * 7 = 42 floats without tolerance, as a run must repeat exactly and not just
    // closely.
    EXPECT_EQ(first, second);
}

TEST_F(RigidbodyTest, ClonedBodyKeepsSettingsButNotPendingForces) {
    auto* go = Make("Body", Vector3::zero());
    Box(go);
    auto* rb = Body(go);
    rb->mass = 3.0f;
    rb->drag = 0.5f;
    // No step has run when the clone is made, so this push is still pending. Only the original may
    // receive it.
    rb->AddForce(Vector3(0, 0, 100), ForceMode::VelocityChange);
    // The clone stands 10 away, since a touching box could give it a velocity of its own.
    auto* clone = eng::Object::Instantiate(go, Vector3(10, 0, 0), Quaternion::identity());
    auto* crb = clone->GetComponent<eng::Rigidbody>();
    ASSERT_NE(crb, nullptr);
    EXPECT_EQ(crb->mass, 3.0f);
    EXPECT_EQ(crb->drag, 0.5f);
    Steps(1);
    EXPECT_EQ(crb->velocity, Vector3::zero());
    EXPECT_GT(rb->velocity.z, 50.0f);
}

}  // namespace
