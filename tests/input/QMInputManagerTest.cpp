/*
 * Checks how the manager tells a physical gamepad in use from the virtual pad it brings along, and
 * when it informs subscribers. Queued input takes effect in Frame(), whereas RemoveDevice notifies
 * before it returns, so the tests run a frame after the first and none after the second. The
 * fixture records the notifications in order, which lets a test catch a repeated or missing call
 * as well as a wrong final state.
 */
#include "input/QMInputManager.h"

#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "InputGameTestSupport.h"
#include "input/VirtualInputGamepad.h"
#include "support/VirtualPad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace eng;
using Quillmarch::Input::QMInputManager;
using Quillmarch::Input::VirtualInputGamepad;

class QMInputManagerTest : public inputtest::GameInputFixture {
protected:
    void SetUp() override {
        GameInputFixture::SetUp();
        manager = GameObject::Create("QMInputManager")->AddComponent<QMInputManager>();
        // AddComponent has already run Awake by now, so a notification raised during Awake would
        // not be recorded.
        manager->OnGamepadStatusChanged += [this](bool connected) { notifications.push_back(connected); };
    }
    // Only queues the change: the pad's state and the notifications follow in the next Frame().
    void Press(Gamepad& pad, GamepadButton button, bool down) {
        InputSystem::QueueGamepadButton(pad, static_cast<int>(button), down);
    }

    QMInputManager* manager = nullptr;
    std::vector<bool> notifications;
};

TEST_F(QMInputManagerTest, AwakeMakesThePersistentSingletonWithItsVirtualPad) {
    EXPECT_EQ(LogCount("-- QMInputManager -- Awake"), 1);
    EXPECT_EQ(QMInputManager::Instance(), manager);
    EXPECT_EQ(manager->gameObject()->scene(), &SceneManager::GetPersistentScene());
    EXPECT_NE(manager->GetComponent<VirtualInputGamepad>(), nullptr);
    EXPECT_TRUE(manager->HasMobileTouchControlsActive());
    EXPECT_FALSE(manager->IsPhysicalGamepadConnected());
    EXPECT_TRUE(manager->IsMobilePlatform());  // no scene coordinator needed
}

// The copy's Awake logs before the copy gives way, hence two log lines in total, and the frame
// lets the destruction of its object take effect.
TEST_F(QMInputManagerTest, ALaterCopyDestroysItsOwnObject) {
    GameObject* second = GameObject::Create("Second");
    second->AddComponent<QMInputManager>();
    Frame();
    EXPECT_EQ(QMInputManager::Instance(), manager);
    EXPECT_EQ(GameObject::Find("Second"), nullptr);
    EXPECT_EQ(LogCount("-- QMInputManager -- Awake"), 2);
    EXPECT_EQ(InputSystem::gamepads().size(), 1u);  // still one virtual pad
}

TEST_F(QMInputManagerTest, APadCountsOnceItSendsInput) {
    Gamepad* pad = InputSystem::AddDevice<Gamepad>("Pad");
    Frame();
    EXPECT_TRUE(notifications.empty());  // plugged in is not yet in use
    EXPECT_TRUE(manager->HasMobileTouchControlsActive());
    Press(*pad, GamepadButton::South, true);
    Frame();
    EXPECT_EQ(notifications, std::vector<bool>{true});
    EXPECT_FALSE(manager->HasMobileTouchControlsActive());
    EXPECT_TRUE(manager->IsPhysicalGamepadConnected());
    Press(*pad, GamepadButton::South, false);
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftStickOffset, 0.5f);
    Frame();
    EXPECT_EQ(notifications, std::vector<bool>{true});  // once only
}

// The first false follows a real change of state, but the second comes while the touch controls
// are already active, so subscribers must cope with false twice in a row.
TEST_F(QMInputManagerTest, EveryRemovalOfAPhysicalPadSaysFalse) {
    Gamepad* used = InputSystem::AddDevice<Gamepad>("Used");
    Gamepad* idle = InputSystem::AddDevice<Gamepad>("Idle");
    Press(*used, GamepadButton::East, true);
    Frame();
    InputSystem::RemoveDevice(*used);
    EXPECT_EQ(notifications, (std::vector<bool>{true, false}));
    EXPECT_TRUE(manager->HasMobileTouchControlsActive());
    InputSystem::RemoveDevice(*idle);  // never used, still reported
    EXPECT_EQ(notifications, (std::vector<bool>{true, false, false}));
}

// All the sources are queued into one frame, so a notification caused by any one of them fails the
// test. IsVirtualPad must also take a null device and answer false.
TEST_F(QMInputManagerTest, TheVirtualPadKeyboardAndTouchNeverCount) {
    auto* virtualPad = VirtualInputGamepad::Instance();
    virtualPad->PressButtonAndKeepPressed(6, true);
    virtualPad->SetBoatThrust(1.0f);
    Key(Key::W, true);
    TouchState touch;
    touch.phase = static_cast<int>(TouchPhase::Began);
    InputSystem::QueueTouch(*InputSystem::touchscreen(), touch);
    Frame();
    EXPECT_TRUE(notifications.empty());
    EXPECT_TRUE(manager->HasMobileTouchControlsActive());
    EXPECT_TRUE(QMInputManager::IsVirtualPad(virtualPad->VirtualGamepad()));
    EXPECT_FALSE(QMInputManager::IsVirtualPad(InputSystem::keyboard()));
    EXPECT_FALSE(QMInputManager::IsVirtualPad(nullptr));
}

// The input system outlives the manager, so a handler left registered would run on a destroyed
// object. The manager pointer must not be used after DestroyImmediate; the checks need just the
// static Instance and the fixture's own list.
TEST_F(QMInputManagerTest, DestroyedManagersStopListening) {
    Object::DestroyImmediate(manager->gameObject());
    EXPECT_EQ(QMInputManager::Instance(), nullptr);
    Gamepad* pad = InputSystem::AddDevice<Gamepad>("Pad");
    Press(*pad, GamepadButton::South, true);
    Frame();
    InputSystem::RemoveDevice(*pad);
    EXPECT_TRUE(notifications.empty());
}

// A game controller the way SDL reports a plugged-in one.
TEST_F(QMInputManagerTest, DetectsAnSdlControllerOnceItIsUsed) {
    const int index = testsupport::AttachVirtualPad("Attached Pad");
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    Frame();
    ASSERT_EQ(InputSystem::gamepads().size(), 2u);  // the virtual pad and the controller
    EXPECT_TRUE(InputSystem::gamepads()[1]->native());
    EXPECT_TRUE(notifications.empty());

    // SDL finds a joystick by instance id only while it is open, so this lookup has to come after
    // the frame in which the engine picked up the controller.
    joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    EXPECT_EQ(notifications, std::vector<bool>{true});
    EXPECT_FALSE(manager->HasMobileTouchControlsActive());

    // Detaching takes the device index, not the instance id, and the following frame lets the
    // engine notice the removal.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    Frame();
    EXPECT_EQ(notifications, (std::vector<bool>{true, false}));
    EXPECT_TRUE(manager->HasMobileTouchControlsActive());
    EXPECT_EQ(InputSystem::gamepads().size(), 1u);
}

}  // namespace
