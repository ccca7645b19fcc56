/*
 * Checks BoatScript's oil bookkeeping first, then steering, thrust, the full-tank signal, the tank
 * mesh and the timed loss and return of control. Tank level and capacity are static fields of
 * UpgradeStation, so tests set and read them there, while progress per area sits in a list on the
 * boat. The steering and thrust tests call one step method in a loop and count steps; the timer,
 * blink and physics tests run whole frames through PlayerLoop, 0.02 s each unless a test sets
 * another length. The second fixture adds game input and clears the boat's static events after
 * each test.
 */
#include "gameplay/BoatScript.h"

#include "OilGridTestSupport.h"

#include <gtest/gtest.h>

namespace {

class BoatScriptTest : public oiltest::WorldTest {
protected:
    // The progress list gets eight entries, so areas 0 to 7 can be credited; with an index outside
    // that range SlurpOil reaches only the tank. No frame is run here, so a test that depends on
    // elapsed time has to run frames itself.
    BoatScript* MakeBoat() {
        auto* boat = eng::GameObject::Create("Boat")->AddComponent<BoatScript>();
        boat->testOilCollected.assign(8, 0.0f);
        return boat;
    }
};

TEST_F(BoatScriptTest, TheTankTakesOilUntilFull) {
    BoatScript* boat = MakeBoat();
    UpgradeStation::maxOil = 1.0f;
    EXPECT_TRUE(boat->CanSlurpOil());
    // The comparison is strict: 0.99 of 1.0 still accepts oil, 1.0 of 1.0 does not, and neither
    // does 0 of 0.
    UpgradeStation::oil = 0.99f;
    EXPECT_TRUE(boat->CanSlurpOil());
    UpgradeStation::oil = 1.0f;
    EXPECT_FALSE(boat->CanSlurpOil());
    UpgradeStation::maxOil = 0.0f;
    UpgradeStation::oil = 0.0f;
    EXPECT_FALSE(boat->CanSlurpOil());  // no capacity before a station's first frame
}

TEST_F(BoatScriptTest, SlurpOilCreditsTheTankAndTheArea) {
    BoatScript* boat = MakeBoat();
    // The tank gains a quarter of the amount and the area the whole: 2.0 * 0.25 + 1.0 * 0.25 =
    // 0.75 in the tank, 2.0 in area 3. Area -1 means no area, so that slurp credits the tank
    // alone.
    boat->SlurpOil(3, 2.0f);
    boat->SlurpOil(-1, 1.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.75f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[3], 2.0f);
    EXPECT_TRUE(boat->inOil);
    EXPECT_TRUE(boat->IsInvoking("ResetInOil"));
    EXPECT_EQ(boat->PendingInvokeCount("ResetInOil"), 2);  // every slurp schedules its own
}

TEST_F(BoatScriptTest, TakeOilCreditsWithoutMarkingAndMarkInOilSchedulesOneReset) {
    BoatScript* boat = MakeBoat();
    // TakeOil only credits, so a caller can take many cells and then mark the boat once. A hundred
    // cells give 100 * 0.25 = 25 in the tank with no reset pending; through SlurpOil the same loop
    // would leave a hundred.
    for (int cell = 0; cell < 100; ++cell) boat->TakeOil(3, 1.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 25.0f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[3], 100.0f);
    EXPECT_FALSE(boat->inOil);
    EXPECT_FALSE(boat->IsInvoking("ResetInOil"));
    boat->MarkInOil();
    EXPECT_TRUE(boat->inOil);
    EXPECT_EQ(boat->PendingInvokeCount("ResetInOil"), 1);
}

TEST_F(BoatScriptTest, AnAreaPastTheProgressListCreditsOnlyTheTank) {
    BoatScript* boat = MakeBoat();
    // Index 8 is the first one outside the eight entries. The warning counts areas from 1, which
    // is why it says area 9.
    boat->SlurpOil(8, 1.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.25f);
    for (float progress : boat->testOilCollected) EXPECT_FLOAT_EQ(progress, 0.0f);
    EXPECT_TRUE(Contains(warnings, "Oil of area 9 collected"));
}

TEST_F(BoatScriptTest, InOilEndsOneSecondAfterTheLastSlurp) {
    BoatScript* boat = MakeBoat();
    eng::PlayerLoop::RunFrame();
    boat->SlurpOil(0, 1.0f);
    // 25 frames of 0.02 s put the second slurp 0.5 s after the first. After 30 more, the first is
    // 1.1 s old and the second only 0.6 s, so one of the two resets has run and has cleared the
    // flag regardless of the later slurp.
    for (int frame = 0; frame < 25; ++frame) eng::PlayerLoop::RunFrame();
    boat->SlurpOil(0, 1.0f);  // every call schedules its own reset
    for (int frame = 0; frame < 30; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(boat->inOil);  // the first reset ran
    // Raising the flag by hand makes the second reset visible: 25 more frames bring its slurp to
    // 1.1 s.
    boat->inOil = true;
    for (int frame = 0; frame < 25; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(boat->inOil);  // and the second
}

}  // namespace

// ---- driving, tank and boat events ----

#include "engine/core/Time.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "GameInputSupport.h"
#include "input/InputManager.h"

#include <cmath>

namespace {

class BoatScriptDriveTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // An ASSERT inside a helper returns only from that helper. This wrapper ends SetUp as
        // well, and gtest then skips the test body, which would otherwise use a null boat.
        ASSERT_NO_FATAL_FAILURE(oiltest::InstallGameInput());
        // The thrust tests never run a frame, so the static top speed they are limited by has to
        // be set here.
        UpgradeStation::maxSpeed = UpgradeStation::kBoatStartMaxSpeed;
        boat = eng::GameObject::Create("Boat")->AddComponent<BoatScript>();
        boat->testOilCollected.assign(8, 0.0f);
    }
    void TearDown() override {
        eng::Physics::Uninstall();
        eng::Physics::ResetForTests();
        oiltest::UninstallGameInput();
        // The events are static and outlive the test. Handlers added by a test capture its locals
        // by reference, so leaving them subscribed would let a later SetCanDrive call into dead
        // variables.
        BoatScript::OnBoatCanDriveEvent.Clear();
        BoatScript::OnBoatCanNotDriveEvent.Clear();
        WorldTest::TearDown();
    }
    // Presses or releases a key and lets the input system take it.
    void Key(eng::Key key, bool down) {
        eng::InputSystem::QueueKey(*eng::InputSystem::keyboard(), key, down);
        eng::InputSystem::Update();
    }
    // Maps the 0 to 360 degree angle to -180 to 180, so that a left turn reads as negative: 358
    // becomes -2.
    float Yaw() const {
        float y = boat->transform()->eulerAngles().y;
        return y > 180.0f ? y - 360.0f : y;
    }

    BoatScript* boat = nullptr;
};

// Growth is 0.55 per step while the rate is below 60: 109 steps give 59.95, and step 110
// overshoots to 60.5, where it stays. After release each step keeps 96 percent, and a result of
// 0.1 or less becomes exactly 0, so the loop ends after roughly 157 steps; the limit of 1000 only
// stops a rate that never gets there.
TEST_F(BoatScriptDriveTest, KeyboardTurnRateRisesPerStepToSixtyAndDecaysToZero) {
    Key(eng::Key::A, true);
    for (int step = 1; step <= 109; ++step) boat->Drive();
    EXPECT_LT(boat->rotationSpeedLeft(), 60.0f);
    boat->Drive();  // step 110
    EXPECT_NEAR(boat->rotationSpeedLeft(), 60.5f, 1e-3f);
    for (int step = 0; step < 40; ++step) boat->Drive();
    EXPECT_NEAR(boat->rotationSpeedLeft(), 60.5f, 1e-3f);  // held: no further growth
    EXPECT_LT(Yaw(), 0.0f);                                // left turns towards -yaw
    Key(eng::Key::A, false);
    float previous = boat->rotationSpeedLeft();
    int steps = 0;
    while (boat->rotationSpeedLeft() > 0.0f && steps < 1000) {
        boat->Drive();
        ++steps;
        if (boat->rotationSpeedLeft() > 0.0f) {
            EXPECT_NEAR(boat->rotationSpeedLeft(), previous * 0.96f, 1e-4f);
            EXPECT_GT(boat->rotationSpeedLeft(), 0.1f);
        }
        previous = boat->rotationSpeedLeft();
    }
    EXPECT_EQ(boat->rotationSpeedLeft(), 0.0f);
    EXPECT_GT(steps, 100);
}

TEST_F(BoatScriptDriveTest, ThrustRampsFromRestAndStopsAtTheFirstValueNotBelowTopSpeed) {
    std::vector<float> speeds;
    for (int step = 0; step < 30; ++step) {
        boat->ApplyThrust(1.0f);
        speeds.push_back(boat->speed);
    }
    // Full thrust adds 0.15 per step and the limit is checked before adding. After 22 steps the
    // speed is 3.30, still below 3.35, so step 23 takes it to 3.45 and later steps add nothing.
    for (int step = 0; step < 23; ++step) EXPECT_NEAR(speeds[step], 0.15f * (step + 1), 1e-4f) << step;
    for (int step = 23; step < 30; ++step) EXPECT_NEAR(speeds[step], 3.45f, 1e-4f) << step;
    // Reverse is limited the same way.
    boat->speed = 0.0f;
    for (int step = 0; step < 30; ++step) boat->ApplyThrust(-0.5f);
    // Half of 3.35 is 1.675, so half thrust in reverse also ends a little past its share of the
    // top speed.
    EXPECT_NEAR(boat->speed, -1.80f, 1e-4f);
}

TEST_F(BoatScriptDriveTest, ReleasedBoatCoastsToRest) {
    struct Case {
        float start;
        std::vector<float> expected;  // speed after each step
    };
    // Coasting takes 0.11 off per step: 0.26 becomes 0.15, and the 0.04 that would follow is cut
    // to 0 in the same step. The two directions differ here: from -0.26 the value -0.04 is still
    // seen after the second step and becomes 0 in the third.
    const Case cases[] = {
        {0.26f, {0.15f, 0.0f, 0.0f}},
        // A speed just under one step's change comes to rest instead of swinging across zero for good.
        {0.30f, {0.19f, 0.08f, 0.0f, 0.0f}},
        {-0.26f, {-0.15f, -0.04f, 0.0f}},
        {0.03f, {0.0f}},
    };
    for (const Case& c : cases) {
        boat->speed = c.start;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            boat->ApplyThrust(0.0f);
            EXPECT_NEAR(boat->speed, c.expected[i], 1e-5f) << "from " << c.start << " step " << i + 1;
        }
    }
    boat->speed = 3.45f;
    int steps = 0;
    while (boat->speed != 0.0f && steps < 100) {
        boat->ApplyThrust(0.0f);
        ++steps;
    }
    EXPECT_EQ(steps, 31);  // the 31st step leaves 0.04, which the 0.05 rule ends
}

TEST_F(BoatScriptDriveTest, ReverseSwapsKeyboardSteeringFromTheNextStep) {
    boat->reverseBackwards = true;
    Key(eng::Key::D, true);
    Key(eng::Key::S, true);
    // Steering reads the backwards flag left by the step before, and this step sets it only after
    // turning. That is why the mirroring starts one step late with the keyboard.
    boat->Drive();
    const float afterFirst = Yaw();
    EXPECT_GT(afterFirst, 0.0f);  // the first step still turns right
    EXPECT_TRUE(boat->isGoingBackwards());
    boat->Drive();
    EXPECT_LT(Yaw(), afterFirst);  // then mirrored
}

TEST_F(BoatScriptDriveTest, ReverseSwapsTouchSteeringAtOnce) {
    boat->reverseBackwards = true;
    boat->DriveOnMobile(-1.0f, 1.0f);
    EXPECT_NEAR(boat->touchRotationSpeed(), -2.4f, 1e-4f);  // 120 per second towards -60
    EXPECT_LT(Yaw(), 0.0f);
    boat->reverseBackwards = false;
    // One 0.02 s step changes the rate by 120 * 0.02 = 2.4. From -2.4 to 60 takes 26 steps and
    // from 60 back to 0 takes 25, so 100 steps are ample both ways and show that the rate holds
    // its end value.
    for (int step = 0; step < 100; ++step) boat->DriveOnMobile(1.0f, 1.0f);
    EXPECT_NEAR(boat->touchRotationSpeed(), 60.0f, 1e-3f);
    for (int step = 0; step < 100; ++step) boat->DriveOnMobile(0.0f, 0.0f);
    EXPECT_EQ(boat->touchRotationSpeed(), 0.0f);
}

TEST_F(BoatScriptDriveTest, EveryCanDriveWriteIsAnnouncedBeforeItIsStored) {
    int cannot = 0;
    int can = 0;
    std::vector<bool> seen;
    BoatScript::OnBoatCanNotDriveEvent += [&] {
        ++cannot;
        seen.push_back(boat->canDrive());
    };
    BoatScript::OnBoatCanDriveEvent += [&] { ++can; };
    boat->SetCanDrive(false);
    boat->SetCanDrive(false);
    EXPECT_EQ(cannot, 2);
    EXPECT_EQ(can, 0);
    // A handler runs before the new value is stored, so it reads the old one: true on the first
    // call, false on the second. Writing an unchanged value still raises the event.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    boat->SetCanDrive(true);
    EXPECT_EQ(can, 1);
    EXPECT_TRUE(boat->canDrive());
}

TEST_F(BoatScriptDriveTest, HoldPropulsionIsForced) {
    // The setter ignores the false it is given: the property stays true and a log line records it.
    boat->SetHoldPropulsion(false);
    EXPECT_TRUE(boat->holdPropulsion());
    EXPECT_TRUE(Contains(infos, "QM: Forcing HOLD propulsion"));
}

TEST_F(BoatScriptDriveTest, SlurpWithoutAreaFillsOnlyTheTank) {
    boat->SlurpOil(-1, 1.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.25f);
    for (float progress : boat->testOilCollected) EXPECT_EQ(progress, 0.0f);
}

TEST_F(BoatScriptDriveTest, FullTankSoundPlaysOncePerFill) {
    auto count = [&] {
        int n = 0;
        for (const auto& line : infos) n += line == "PLAY TANK FULL SOUND ONCE?";
        return n;
    };
    UpgradeStation::maxOil = 1.0f;
    UpgradeStation::oil = 1.0f;
    boat->inGridOil = true;
    // Three calls in a row log once and queue three blinks. The call stays silent after that until
    // SlurpOil re-arms it, so the order of slurp and check matters below.
    for (int step = 0; step < 3; ++step) boat->PlaySoundIfInOilAndTankFull();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(boat->blinksLeft(), 3);
    boat->SlurpOil(0, 1.0f);  // a new slurp re-arms it
    boat->PlaySoundIfInOilAndTankFull();
    boat->PlaySoundIfInOilAndTankFull();
    EXPECT_EQ(count(), 2);
    boat->coinParticlesPlaying = true;  // no sound while coins fly
    boat->SlurpOil(0, 1.0f);
    boat->PlaySoundIfInOilAndTankFull();
    EXPECT_EQ(count(), 2);
}

TEST_F(BoatScriptDriveTest, TankMeshFollowsTheFill) {
    eng::GameObject* tank = eng::GameObject::Create("Tank", boat->transform());
    tank->transform()->SetLocalPosition({0.3f, 5.0f, -0.2f});
    tank->transform()->SetLocalScale({2.0f, 2.0f, 3.0f});
    boat->tankOil = tank;
    struct Case {
        float oil, maxOil, y, scaleY;
    };
    // With fill f = oil / maxOil, limited to 1, the height is 0.8 + 0.86 * f and the vertical
    // scale 0.1 + 1.4 * f. Half full gives 1.23 and 0.8. An empty tank with capacity keeps 0.8 and
    // 0.1, while no capacity sets both to 0. The other axes keep what the scene gave them.
    const Case cases[] = {
        {10.0f, 20.0f, 1.23f, 0.8f},  // half full
        {0.0f, 0.0f, 0.0f, 0.0f},     // no capacity: flat instead of failing
        {40.0f, 20.0f, 1.66f, 1.5f},  // overfull counts as full
        {0.0f, 20.0f, 0.8f, 0.1f},
    };
    for (const Case& c : cases) {
        UpgradeStation::oil = c.oil;
        UpgradeStation::maxOil = c.maxOil;
        boat->UpdateTankOil();
        const eng::Transform* t = tank->transform();
        EXPECT_NEAR(t->localPosition().y, c.y, 1e-5f) << c.oil << "/" << c.maxOil;
        EXPECT_NEAR(t->localScale().y, c.scaleY, 1e-5f) << c.oil << "/" << c.maxOil;
        EXPECT_FLOAT_EQ(t->localPosition().x, 0.3f);
        EXPECT_FLOAT_EQ(t->localScale().z, 3.0f);
    }
}

TEST_F(BoatScriptDriveTest, FullTankBlinksThreeTimesThenGoesDark) {
    eng::GameObject* tank = eng::GameObject::Create("Tank", boat->transform());
    auto* renderer = tank->AddComponent<eng::MeshRenderer>();
    auto shared = std::make_shared<eng::Material>(nullptr);
    renderer->SetSharedMaterial(shared);
    boat->tankOil = tank;
    boat->blinkColor = eng::Color(1.0f, 0.5f, 0.0f, 1.0f);
    eng::PlayerLoop::RunFrame();  // first frame: the material instance is taken
    ASSERT_NE(boat->materialToBlink(), nullptr);
    EXPECT_NE(boat->materialToBlink(), shared);
    UpgradeStation::maxOil = 1.0f;
    UpgradeStation::oil = 1.0f;
    boat->inGridOil = true;
    boat->PlaySoundIfInOilAndTankFull();
    boat->inGridOil = false;
    float peak = 0.0f;
    int frames = 0;
    while (boat->blinksLeft() > 0 && frames < 200) {
        eng::PlayerLoop::RunFrame();
        // The colour is sampled once per frame and can miss the exact top of a blink, so the check
        // below asks for 0.95 rather than 1.
        peak = std::max(peak, boat->materialToBlink()->GetColor(BoatScript::Emission()).r);
        ++frames;
    }
    EXPECT_NEAR(frames, 75, 1);  // three blinks at two per second, 0.02 s frames
    EXPECT_GT(peak, 0.95f);
    eng::PlayerLoop::RunFrame();
    const eng::Color dark = boat->materialToBlink()->GetColor(BoatScript::Emission());
    EXPECT_EQ(dark.r, 0.0f);
    EXPECT_EQ(dark.a, 1.0f);
    EXPECT_EQ(shared->GetColor(BoatScript::Emission()).r, 0.0f);  // the shared material never blinks
}

TEST_F(BoatScriptDriveTest, DecreaseSpeedTimerMeasuresGameTime) {
    // Frames of 0.05 s: counting 0.01 per wait would take 100 frames (5 s) instead of one second.
    eng::PlayerLoop::SetFixedFrameTime(0.05);
    eng::PlayerLoop::RunFrame();
    boat->SetCanDrive(false);
    boat->speed = 3.0f;
    boat->decreaseSpeed();
    // Ten frames of 0.05 s are half of the one second ramp, so 3.0 has fallen linearly to 1.5; ten
    // more bring it to 0.
    for (int frame = 0; frame < 10; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_NEAR(boat->speed, 1.5f, 1e-3f);
    for (int frame = 0; frame < 10; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_EQ(boat->speed, 0.0f);
    boat->SetCanDrive(true);
    boat->speed = 2.0f;  // control returned: nothing overwrites the speed any more
    eng::PlayerLoop::RunFrame();
    // Normal coasting may already take 0.11 per step from the 2.0, so the bound leaves room for a
    // few steps. A ramp still running would have put the speed back near 0.
    EXPECT_GT(boat->speed, 1.5f);
}

TEST_F(BoatScriptDriveTest, CanDriveTimerGivesControlBackAfterTwoSeconds) {
    eng::PlayerLoop::RunFrame();
    boat->SetCanDrive(false);
    boat->StartRoutine(boat->CanDriveTimer());
    // 99 frames are 1.98 s, just short of the two seconds; the hundredth completes them.
    for (int frame = 0; frame < 99; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(boat->canDrive());
    eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(boat->canDrive());
}

TEST_F(BoatScriptDriveTest, KeyboardDrivesTheBoatAlongItsForwardAxisAndItStopsAfterRelease) {
    eng::Physics::Install();
    boat->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});  // forward is +X
    auto* body = boat->gameObject()->AddComponent<eng::Rigidbody>();
    body->useGravity = false;
    body->drag = 1.0f;
    body->angularDrag = 5.0f;
    body->constraints = eng::RigidbodyConstraints::FreezePositionY |
                        eng::RigidbodyConstraints::FreezeRotationX |
                        eng::RigidbodyConstraints::FreezeRotationZ;
    boat->gameObject()->AddComponent<eng::BoxCollider>()->size = {1.0f, 0.5f, 2.0f};
    eng::PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(UpgradeStation::maxSpeed, 3.35f);
    // The key is only queued, without the helper's Update call, so the frame loop itself has to
    // take the input before the boat can move.
    eng::InputSystem::QueueKey(*eng::InputSystem::keyboard(), eng::Key::W, true);
    for (int frame = 0; frame < 100; ++frame) eng::PlayerLoop::RunFrame();
    const eng::Vector3 moved = boat->transform()->position();
    EXPECT_GT(moved.x, 2.0f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
    EXPECT_NEAR(boat->speed, 3.45f, 1e-4f);
    eng::InputSystem::QueueKey(*eng::InputSystem::keyboard(), eng::Key::W, false);
    // The speed needs only 31 coasting steps to reach 0. The rest of these 8 s gives the drag time
    // to remove any momentum the body still has before its rest position is taken.
    for (int frame = 0; frame < 400; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_EQ(boat->speed, 0.0f);
    const eng::Vector3 rest = boat->transform()->position();
    for (int frame = 0; frame < 50; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_NEAR(boat->transform()->position().x, rest.x, 0.01f);
    EXPECT_LT(body->velocity.magnitude(), 0.01f);
}

}  // namespace
