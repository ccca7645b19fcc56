#pragma once
// The gamepad's state record as devices and state events carry it: a button mask and six floats, 28 bytes,
// laid out in this order so a delta-state event can address one field by its byte offset.

#include <cstddef>
#include <cstdint>

namespace eng {

// Gamepad button numbers. 0-13 are bits of the button mask; 32 and 33 name the two triggers, which are
// floats in the record rather than bits.
enum class GamepadButton : int {
    DpadUp = 0,
    DpadDown = 1,
    DpadLeft = 2,
    DpadRight = 3,
    North = 4,
    East = 5,
    South = 6,
    West = 7,
    LeftStick = 8,
    RightStick = 9,
    LeftShoulder = 10,
    RightShoulder = 11,
    Start = 12,
    Select = 13,
    LeftTrigger = 32,
    RightTrigger = 33,
};

struct GamepadState {
    uint32_t buttons = 0;  // bit n is button n (0-13)
    float leftStickX = 0.0f;
    float leftStickY = 0.0f;  // up is positive
    float rightStickX = 0.0f;
    float rightStickY = 0.0f;
    float leftTrigger = 0.0f;   // 0..1
    float rightTrigger = 0.0f;  // 0..1

    static constexpr int kButtonBitCount = 14;

    // Byte offsets of the fields, for delta-state events.
    static constexpr size_t kButtonsOffset = 0;
    static constexpr size_t kLeftStickOffset = 4;
    static constexpr size_t kRightStickOffset = 12;
    static constexpr size_t kLeftTriggerOffset = 20;
    static constexpr size_t kRightTriggerOffset = 24;

    // True for the numbers that name a button: 0-13, 32 and 33.
    static bool IsValidButton(int button);

    // Sets one button: a bit for 0-13, the trigger float (1 or 0) for 32 and 33. Any other number changes
    // nothing and returns false.
    bool SetButton(int button, bool pressed);
    bool SetButton(GamepadButton button, bool pressed) {
        return SetButton(static_cast<int>(button), pressed);
    }

    // Pressed state of a button; triggers count as pressed from 0.5.
    bool IsPressed(int button) const;
    bool IsPressed(GamepadButton button) const { return IsPressed(static_cast<int>(button)); }
};

static_assert(sizeof(GamepadState) == 28, "the gamepad state record is 28 bytes");
static_assert(offsetof(GamepadState, leftStickX) == GamepadState::kLeftStickOffset);
static_assert(offsetof(GamepadState, rightStickX) == GamepadState::kRightStickOffset);
static_assert(offsetof(GamepadState, leftTrigger) == GamepadState::kLeftTriggerOffset);
static_assert(offsetof(GamepadState, rightTrigger) == GamepadState::kRightTriggerOffset);

}  // namespace eng
