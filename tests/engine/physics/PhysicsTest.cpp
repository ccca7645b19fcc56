/*
 * Checks the static Physics interface: stepping from the player loop, the layer matrix, the global
 * settings and odd step lengths. The first test installs physics into the loop and runs whole
 * frames; the others call Physics directly. Gravity, the trigger setting and the layer matrix are
 * shared by the whole process, so the fixture resets them around each test.
 */
#include "engine/physics/Physics.h"

#include "PhysicsTestSupport.h"

#include "engine/core/Time.h"

namespace {

using eng::Physics;
using eng::Vector3;
using phystest::Calls;
using phystest::ContactRecorder;

class PhysicsFacadeTest : public phystest::PhysicsTest {};

TEST_F(PhysicsFacadeTest, InstallStepsOncePerFixedStepAndSendsCallbacks) {
    Physics::Install();
    Physics::Install();                        // replaces, never doubles
    eng::PlayerLoop::SetFixedFrameTime(0.04);  // two fixed steps of 0.02 per frame
    auto* go = Make("Body", Vector3::zero());
    // Both boxes are triggers, so they report contact without pushing each other and the body's
    // path stays a plain 1 unit per second.
    Box(go, Vector3::one(), true);
    auto* rb = Body(go);
    rb->velocity = Vector3(1, 0, 0);
    go->AddComponent<ContactRecorder>("body");
    auto* pickup = Make("Pickup", Vector3(0.1f, 0, 0));
    Box(pickup, Vector3::one(), true);
    for (int i = 0; i < 3; ++i) eng::PlayerLoop::RunFrame();
    // The step count comes from the clock, not from 3 frames times 2. Adding 0.5 rounds to the
    // nearest step: 0.12 / 0.02 + 0.5 is about 6.5 and is cut to 6. A doubled install would move
    // the body twice as far.
    const int steps = static_cast<int>(eng::Time::fixedTime() / 0.02f + 0.5f);
    EXPECT_NEAR(go->transform()->position().x, 0.02f * steps, 1e-4f);
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls()[0], "body.OnTriggerEnter(Pickup)");
    Physics::Uninstall();
    const float x = go->transform()->position().x;
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(go->transform()->position().x, x);
}

TEST_F(PhysicsFacadeTest, LayerMatrixIsSymmetricAndChecksLayers) {
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 2));
    Physics::IgnoreLayerCollision(1, 2);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(2, 1));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 1));
    Physics::IgnoreLayerCollision(2, 1, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 2));
    // Layers run from 0 to 31. Either argument out of range logs one error, and asking about such
    // a pair answers false.
    for (auto [a, b] : {std::pair{-1, 0}, std::pair{0, 32}}) {
        errors.clear();
        Physics::IgnoreLayerCollision(a, b);
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(a, b));
    }
}

TEST_F(PhysicsFacadeTest, ResetRestoresDefaults) {
    Physics::SetGravity(Vector3(1, 2, 3));
    Physics::SetQueriesHitTriggers(false);
    Physics::IgnoreLayerCollision(4, 5);
    Physics::ResetForTests();
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    EXPECT_TRUE(Physics::queriesHitTriggers());
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(4, 5));
}

TEST_F(PhysicsFacadeTest, ZeroOrBadStepDoesNothing) {
    auto* go = Make("Body", Vector3::zero());
    Box(go);
    Body(go)->velocity = Vector3(1, 0, 0);
    for (float dt : {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN()}) Physics::Simulate(dt);
    EXPECT_EQ(go->transform()->position().x, 0.0f);
}

}  // namespace
