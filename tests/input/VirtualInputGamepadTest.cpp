/*
 * Checks the virtual pad from the calls that write to it through to the game's actions. A write
 * queues an event for the pad's device, Frame() processes it, and the tests then read the Player
 * actions or the device's current state. Nearly every test depends on that order; in manual update
 * mode some writes run the update themselves. The other concerns are who owns the device and what
 * happens to bad or undeliverable writes.
 */
#include "input/VirtualInputGamepad.h"

#include "engine/input/InputSystem.h"
#include "InputGameTestSupport.h"
#include "input/QMInputManager.h"

#include <gtest/gtest.h>

namespace {

using namespace eng;
using Quillmarch::Input::QMInputManager;
using Quillmarch::Input::VirtualInputGamepad;

class VirtualInputGamepadTest : public inputtest::GameInputFixture {
protected:
    void SetUp() override {
        GameInputFixture::SetUp();
        GameObject::Create("Input")->AddComponent<InputManager>();
        GameObject::Create("QMInputManager")->AddComponent<QMInputManager>();
        // The QMInputManager added above brings this component along, so it is fetched here and
        // not created. If it is missing, the fatal assertion in SetUp keeps the test body from
        // running on a null pointer.
        virtualPad = VirtualInputGamepad::Instance();
        ASSERT_NE(virtualPad, nullptr);
    }
    InputActions::PlayerActions Player() { return InputManager::inputActions->Player(); }
    float Thrust() { return Player().Thrust().ReadValue<float>(); }
    float Rotate() { return Player().Rotate().ReadValue<float>(); }

    VirtualInputGamepad* virtualPad = nullptr;
};

// createdDevice marks ownership: a component that made its device removes it again when destroyed.
// The device object is still read after its removal, so removing must not free it at once.
TEST_F(VirtualInputGamepadTest, MakesItsDeviceAndRemovesItWhenDestroyed) {
    Gamepad* device = virtualPad->VirtualGamepad();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name(), "QMVirtualInput_Gamepad");
    EXPECT_TRUE(virtualPad->createdDevice);
    EXPECT_EQ(virtualPad->gameObject(), QMInputManager::Instance()->gameObject());
    EXPECT_EQ(InputSystem::gamepads(), std::vector<Gamepad*>{device});

    Object::DestroyImmediate(virtualPad);
    EXPECT_FALSE(device->added());
    EXPECT_EQ(VirtualInputGamepad::Instance(), nullptr);
    EXPECT_TRUE(InputSystem::gamepads().empty());
}

// The fixture's component has to go first, since a second one would remove itself while it lives.
// The new component finds the device by its name, leaves createdDevice false and so must not
// remove it.
TEST_F(VirtualInputGamepadTest, ADeviceLeftBehindIsReusedAndKept) {
    Object::DestroyImmediate(virtualPad);
    Gamepad* left = InputSystem::AddDevice<Gamepad>("QMVirtualInput_Gamepad");
    auto* second = GameObject::Create("Other")->AddComponent<VirtualInputGamepad>();
    EXPECT_EQ(second->VirtualGamepad(), left);
    EXPECT_FALSE(second->createdDevice);
    Object::DestroyImmediate(second);
    EXPECT_TRUE(left->added());
}

// Only the component goes and its object stays, unlike a second QMInputManager, which takes its
// whole object with it.
TEST_F(VirtualInputGamepadTest, ASecondComponentRemovesItself) {
    auto* extra = GameObject::Create("Extra")->AddComponent<VirtualInputGamepad>();
    Frame();  // destruction happens at the end of the frame
    EXPECT_EQ(VirtualInputGamepad::Instance(), virtualPad);
    EXPECT_EQ(GameObject::Find("Extra")->GetComponent<VirtualInputGamepad>(), nullptr);
    (void)extra;
    EXPECT_EQ(InputSystem::gamepads().size(), 1u);
}

TEST_F(VirtualInputGamepadTest, BoatThrustIsAllOrNothing) {
    struct Case {
        float value;
        float thrust;
    };
    // The value must lie beyond 0.1 on either side, the limit itself excluded: 0.11 gives full
    // thrust, 0.1 gives none and -0.11 gives full reverse.
    const Case cases[] = {{1.0f, 1.0f},  {0.11f, 1.0f},   {0.1f, 0.0f},   {0.0f, 0.0f},
                          {-0.1f, 0.0f}, {-0.11f, -1.0f}, {-1.0f, -1.0f}, {0.5f, 1.0f}};
    for (const Case& c : cases) {
        virtualPad->SetBoatThrust(c.value);
        Frame();
        EXPECT_EQ(Thrust(), c.thrust) << c.value;
    }
    // The last case, 0.5, came after -1.0, so a zero left trigger shows that forward thrust also
    // clears the trigger held for reverse.
    const GamepadState s = virtualPad->VirtualGamepad()->current();
    EXPECT_EQ(s.rightTrigger, 1.0f);
    EXPECT_EQ(s.leftTrigger, 0.0f);
}

TEST_F(VirtualInputGamepadTest, SteeringWritesTheLeftStick) {
    virtualPad->SetBoatDirection(-0.5f);
    Frame();
    EXPECT_FLOAT_EQ(Rotate(), -0.5f);
    virtualPad->SetLeftStickX(3.0f);  // clamped
    Frame();
    EXPECT_FLOAT_EQ(Rotate(), 1.0f);
    virtualPad->SetLeftStickY(-7.0f);
    Frame();
    EXPECT_FLOAT_EQ(virtualPad->VirtualGamepad()->current().leftStickY, -1.0f);
    // The single-axis setters limit 3 to 1 and -7 to -1, but this one passes 2 through, so callers
    // must keep the range themselves.
    virtualPad->SetLeftStick(2.0f, 0.25f);  // unclamped
    virtualPad->SetRightStick(-0.5f, 0.5f);
    Frame();
    const GamepadState s = virtualPad->VirtualGamepad()->current();
    EXPECT_EQ(s.leftStickX, 2.0f);
    EXPECT_EQ(s.leftStickY, 0.25f);
    EXPECT_EQ(s.rightStickX, -0.5f);
    EXPECT_FLOAT_EQ(Rotate(), 2.0f);  // the most actuated binding: the left stick's x
}

// Each write must carry over the rest of the pad's state. A button event built from an empty state
// would drop the thrust and the steering, and releasing button 4 would let go of button 7 too.
TEST_F(VirtualInputGamepadTest, AButtonKeepsThrustAndSteeringHeld) {
    virtualPad->SetBoatThrust(1.0f);
    virtualPad->SetBoatDirection(0.8f);
    Frame();
    virtualPad->PressButtonAndKeepPressed(4, true);  // north: Spray
    Frame();
    EXPECT_TRUE(Player().Spray().IsPressed());
    EXPECT_EQ(Thrust(), 1.0f);
    EXPECT_FLOAT_EQ(Rotate(), 0.8f);
    virtualPad->PressButtonAndKeepPressed(7, true);  // west: Magnet, while Spray stays held
    Frame();
    EXPECT_TRUE(Player().Spray().IsPressed());
    EXPECT_TRUE(Player().Magnet().IsPressed());
    virtualPad->PressButtonAndKeepPressed(4, false);
    Frame();
    EXPECT_TRUE(Player().Spray().WasReleasedThisFrame());
    EXPECT_TRUE(Player().Magnet().IsPressed());
    EXPECT_EQ(Thrust(), 1.0f);
}

TEST_F(VirtualInputGamepadTest, ButtonNumbersThirtyTwoAndThirtyThreeAreTheTriggers) {
    virtualPad->QueueButtonInternal(33, true);
    Frame();
    EXPECT_EQ(Thrust(), 1.0f);
    virtualPad->QueueButtonInternal(33, false);
    // Queued in the same frame as the release of 33, so this write must build on that pending
    // release and not on the state last processed.
    virtualPad->QueueButtonInternal(32, true);
    Frame();
    EXPECT_EQ(Thrust(), -1.0f);
    EXPECT_EQ(virtualPad->VirtualGamepad()->current().buttons, 0u);  // no d-pad bit was touched
    virtualPad->QueueTrigger(33, 0.25f);
    Frame();
    EXPECT_EQ(virtualPad->VirtualGamepad()->current().rightTrigger, 0.25f);
}

TEST_F(VirtualInputGamepadTest, OtherNumbersAreRejected) {
    virtualPad->SetBoatThrust(1.0f);
    Frame();
    // Five bad button numbers and one bad trigger number make the six errors expected below. They
    // are refused before anything is queued, so the held thrust survives.
    const size_t before = errors.size();
    for (int bad : {-1, 14, 31, 34, 40}) virtualPad->QueueButtonInternal(bad, true);
    virtualPad->QueueTrigger(12, 1.0f);
    EXPECT_EQ(errors.size(), before + 6);
    EXPECT_EQ(InputSystem::queuedEventCount(), 0u);
    Frame();
    EXPECT_EQ(virtualPad->VirtualGamepad()->current().buttons, 0u);
    EXPECT_EQ(Thrust(), 1.0f);
}

TEST_F(VirtualInputGamepadTest, TimedPressesReleaseAfterTheirHoldTime) {
    virtualPad->PressAButton(0.0f);  // released on the next frame
    Frame();
    EXPECT_TRUE(Player().Upgrade().WasPressedThisFrame());
    Frame();
    EXPECT_TRUE(Player().Upgrade().WasReleasedThisFrame());

    virtualPad->PressBButton(0.1f);
    int frames = 0;
    // At 0.02 s a frame, 0.1 s takes five frames and the release is processed in the sixth; a
    // seventh is allowed for rounding in the summed time. The limit of 20 ends the loop if the
    // release never comes.
    do {
        Frame();
        ++frames;
    } while (Player().DismissKey().IsPressed() && frames < 20);
    EXPECT_GE(frames, 6);  // 0.1 s of game time at 0.02 s per frame, then the release is processed
    EXPECT_LE(frames, 7);

    virtualPad->PressStartButton(0.0f);
    Frame();
    EXPECT_TRUE(Player().Pause().WasPressedThisFrame());
}

// In manual mode, button and thrust writes process the queue before they return, so the action can
// be read without a frame. A stick write waits in the queue until someone calls
// InputSystem::Update.
TEST_F(VirtualInputGamepadTest, ManualUpdatesRunAtOnce) {
    InputSystem::settings()->updateMode = InputSettings::UpdateMode::ProcessEventsManually;
    virtualPad->PressButtonAndKeepPressed(6, true);
    EXPECT_TRUE(Player().Upgrade().IsPressed());
    virtualPad->SetBoatThrust(-1.0f);
    EXPECT_EQ(Thrust(), -1.0f);
    virtualPad->SetLeftStick(0.5f, 0.0f);  // no update of its own
    EXPECT_FLOAT_EQ(Rotate(), 0.0f);
    Frame();  // nor does the frame run one in manual mode
    EXPECT_FLOAT_EQ(Rotate(), 0.0f);
    InputSystem::Update();
    EXPECT_FLOAT_EQ(Rotate(), 0.5f);
}

// The component outlives its device here. Each write must then return quietly, with no event
// queued and no error logged.
TEST_F(VirtualInputGamepadTest, WritesWithoutADeviceAreDropped) {
    InputSystem::RemoveDevice(*virtualPad->VirtualGamepad());
    virtualPad->SetBoatThrust(1.0f);
    virtualPad->PressButtonAndKeepPressed(6, true);
    virtualPad->PressAButton(0.0f);
    virtualPad->SetLeftStick(1.0f, 1.0f);
    EXPECT_EQ(InputSystem::queuedEventCount(), 0u);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
