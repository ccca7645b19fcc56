/*
 * Feeds SDL events to SdlInput and checks the devices and state that come out in InputSystem.
 * Controller tests use a virtual joystick: Attach plugs it in, a test changes its buttons or axes,
 * Pump hands SDL's events to SdlInput::HandleEvent, and Step makes InputSystem process what was
 * queued. Both calls are needed in that order before device state can be read. Keyboard and finger
 * tests skip SDL's queue and pass hand-made events straight to HandleEvent.
 */
#include "engine/input/SdlInput.h"

#include "InputTestSupport.h"
#include "support/VirtualPad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace eng;

// A game controller that SDL reports like a plugged-in pad: a virtual joystick of controller type.
class SdlInputTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // The last argument 0 keeps a driver that is already set in the environment. This and the
        // hint below have to come before SDL is initialised to take effect.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // Stops SDL from installing its own SIGINT and SIGTERM handlers, so an interrupt still
        // ends the test program in the usual way.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
    }
    void TearDown() override {
        // Controllers are closed before their joystick is detached, and Pump then drains the
        // events left over from that, so they do not reach the next test. SDL is shut down after
        // this, since Pump needs it.
        SdlInput::CloseControllers();
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        Pump();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        InputFixture::TearDown();
    }

    void Attach() {
        deviceIndex = testsupport::AttachVirtualPad("Test Pad");
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        // Attaching only makes SDL report a new device. The gamepad appears in InputSystem once
        // that event has gone through HandleEvent.
        Pump();
        ASSERT_EQ(InputSystem::gamepads().size(), 1u);
        pad = InputSystem::gamepads()[0];
        // SDL uses two numbers: a device index, which can shift as devices come and go, and an
        // instance id, which stays with one connection. The lookup by id finds only joysticks that
        // are open, so a non-null result also shows that SdlInput opened this one.
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
        ASSERT_NE(joystick, nullptr);
    }

    void Pump() {
        SDL_Event e;
        SDL_PumpEvents();
        while (SDL_PollEvent(&e) != 0) SdlInput::HandleEvent(&e);
    }

    Keyboard* keyboard = nullptr;
    Gamepad* pad = nullptr;
    SDL_Joystick* joystick = nullptr;
    // Negative while no virtual pad is attached; TearDown detaches only when it is 0 or more.
    int deviceIndex = -1;
};

TEST_F(SdlInputTest, AControllerBecomesANativeGamepadAndLeavesAgain) {
    std::vector<InputDeviceChange> changes;
    // Registered before Attach so that the Added change is seen too. The keyboard and other kinds
    // are filtered out.
    InputSystem::AddDeviceChangeListener([&](InputDevice& d, InputDeviceChange c) {
        if (d.kind() == DeviceKind::Gamepad) changes.push_back(c);
    });
    Attach();
    EXPECT_TRUE(pad->native());
    EXPECT_EQ(pad->name(), "Test Pad");
    SdlInput::OpenConnectedControllers();  // already open: no second device
    EXPECT_EQ(InputSystem::gamepads().size(), 1u);
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex), 0);
    // The pad is already detached, so TearDown must not detach this index again.
    deviceIndex = -1;
    Pump();
    EXPECT_TRUE(InputSystem::gamepads().empty());
    // The Gamepad object can still be read through the old pointer after its removal; only its
    // added state has changed.
    EXPECT_FALSE(pad->added());
    EXPECT_EQ(changes,
              (std::vector<InputDeviceChange>{InputDeviceChange::Added, InputDeviceChange::Removed}));
}

TEST_F(SdlInputTest, ButtonsAndAxesArriveAsDeltaStateEvents) {
    Attach();
    std::vector<InputEventType> types;
    InputSystem::AddEventListener([&](const InputEvent& e, InputDevice&) { types.push_back(e.type); });
    struct Case {
        SDL_GameControllerButton sdl;
        GamepadButton button;
    };
    const Case buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, GamepadButton::South},
        {SDL_CONTROLLER_BUTTON_B, GamepadButton::East},
        {SDL_CONTROLLER_BUTTON_X, GamepadButton::West},
        {SDL_CONTROLLER_BUTTON_Y, GamepadButton::North},
        {SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
        {SDL_CONTROLLER_BUTTON_BACK, GamepadButton::Select},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, GamepadButton::LeftStick},
    };
    for (const Case& c : buttons) {
        // Sets the value in the virtual joystick. SDL turns it into an event when Pump next runs.
        SDL_JoystickSetVirtualButton(joystick, c.sdl, 1);
        Pump();
        Step();
        // The whole mask is compared, not one bit, so a button that also set a neighbour's bit
        // would fail.
        EXPECT_EQ(pad->current().buttons, 1u << static_cast<int>(c.button)) << static_cast<int>(c.button);
        SDL_JoystickSetVirtualButton(joystick, c.sdl, 0);
        Pump();
        Step();
        EXPECT_EQ(pad->current().buttons, 0u);
    }
    // SDL counts stick movement downwards as positive, so the sign has to be flipped. The negative
    // side reaches one step further than the positive: dividing -32768 by 32767 would give about
    // 1.00003, which the check for 1 below rejects.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Pump();
    Step();
    const GamepadState s = pad->current();
    EXPECT_FLOAT_EQ(s.leftStickY, 1.0f);  // up is positive
    EXPECT_FLOAT_EQ(s.rightStickX, 1.0f);
    EXPECT_FLOAT_EQ(s.rightTrigger, 1.0f);
    EXPECT_FLOAT_EQ(s.leftTrigger, 0.0f);
    // Without this the loop below would pass when no event had arrived at all.
    ASSERT_FALSE(types.empty());
    for (InputEventType t : types) EXPECT_EQ(t, InputEventType::DeltaState);
}

TEST_F(SdlInputTest, KeysMapByScancodePosition) {
    struct Case {
        SDL_Scancode scancode;
        Key key;
    };
    // SDL numbers the digit row and the keypad from 1 to 9 with 0 after 9, so a plain offset from
    // 0 would give wrong keys. Both zeros are listed for that reason, and the last entry shows
    // that a key without a match gives None.
    const Case cases[] = {{SDL_SCANCODE_W, Key::W},
                          {SDL_SCANCODE_1, Key::Digit1},
                          {SDL_SCANCODE_0, Key::Digit0},
                          {SDL_SCANCODE_SPACE, Key::Space},
                          {SDL_SCANCODE_ESCAPE, Key::Escape},
                          {SDL_SCANCODE_UP, Key::UpArrow},
                          {SDL_SCANCODE_LSHIFT, Key::LeftShift},
                          {SDL_SCANCODE_F5, Key::F5},
                          {SDL_SCANCODE_KP_0, Key::Numpad0},
                          {SDL_SCANCODE_KP_7, Key::Numpad7},
                          {SDL_SCANCODE_RETURN, Key::Enter},
                          {SDL_SCANCODE_BACKSPACE, Key::Backspace},
                          {SDL_SCANCODE_VOLUMEUP, Key::None}};
    for (const Case& c : cases) EXPECT_EQ(SdlInput::KeyFromScancode(c.scancode), c.key) << c.scancode;

    SDL_Event e;
    // Clears the fields that are not set below, among them repeat, which must be 0 for the first
    // press.
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_D;
    SdlInput::HandleEvent(&e);
    e.key.repeat = 1;  // key repeat is not a new press
    SdlInput::HandleEvent(&e);
    // Two key-down events went in and one was queued: the repeat is dropped in HandleEvent, before
    // InputSystem sees it.
    EXPECT_EQ(InputSystem::queuedEventCount(), 1u);
    Step();
    EXPECT_TRUE(keyboard->IsPressed(Key::D));
    e.type = SDL_KEYUP;
    e.key.repeat = 0;
    SdlInput::HandleEvent(&e);
    Step();
    EXPECT_FALSE(keyboard->IsPressed(Key::D));
}

TEST_F(SdlInputTest, FingersGetSmallIdsFromZero) {
    auto* screen = InputSystem::AddDevice<Touchscreen>("Touch");
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 7;
    // SDL finger ids can be any number, so they are mapped to small ones in order of arrival:
    // 123456789 becomes 0 and 42 becomes 1.
    e.tfinger.fingerId = 123456789;
    SdlInput::HandleEvent(&e);
    e.tfinger.fingerId = 42;
    SdlInput::HandleEvent(&e);
    Step();
    ASSERT_EQ(screen->touches().size(), 2u);
    EXPECT_EQ(screen->touches()[0].touchId, 0);
    EXPECT_EQ(screen->touches()[1].touchId, 1);
    e.type = SDL_FINGERUP;
    // Lifts the first finger while the second stays down, leaving a gap at id 0.
    e.tfinger.fingerId = 123456789;
    SdlInput::HandleEvent(&e);
    Step();
    Step();
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 99;
    SdlInput::HandleEvent(&e);  // takes the freed id 0
    Step();
    // The new finger fills the gap and does not become 2, while finger 42 keeps id 1 throughout.
    EXPECT_NE(screen->FindTouch(0), nullptr);
    EXPECT_NE(screen->FindTouch(1), nullptr);
    e.tfinger.touchId = SDL_MOUSE_TOUCHID;  // SDL's copy of a mouse click is not a finger
    e.tfinger.fingerId = 5;
    SdlInput::HandleEvent(&e);
    // Checked without a Step: the previous one emptied the queue, so 0 means HandleEvent queued
    // nothing for this event.
    EXPECT_EQ(InputSystem::queuedEventCount(), 0u);
}

}  // namespace
