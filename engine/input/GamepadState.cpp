/*
 * Maps button numbers onto the state record: the two triggers go to their floats before the range
 * check would reject them, and the rest go to mask bits.
 */
#include "engine/input/GamepadState.h"

namespace eng {

namespace {
constexpr int kLeftTrigger = static_cast<int>(GamepadButton::LeftTrigger);
constexpr int kRightTrigger = static_cast<int>(GamepadButton::RightTrigger);
constexpr float kPressPoint = 0.5f;
}  // namespace

bool GamepadState::IsValidButton(int button) {
    return (button >= 0 && button < kButtonBitCount) || button == kLeftTrigger || button == kRightTrigger;
}

bool GamepadState::SetButton(int button, bool pressed) {
    if (button == kLeftTrigger) {
        leftTrigger = pressed ? 1.0f : 0.0f;
        return true;
    }
    if (button == kRightTrigger) {
        rightTrigger = pressed ? 1.0f : 0.0f;
        return true;
    }
    if (button < 0 || button >= kButtonBitCount) return false;
    // Button 6 gives 1 << 6 = 64; the range check above keeps the shift below 32.
    const uint32_t bit = 1u << button;
    buttons = pressed ? (buttons | bit) : (buttons & ~bit);
    return true;
}

bool GamepadState::IsPressed(int button) const {
    if (button == kLeftTrigger) return leftTrigger >= kPressPoint;
    if (button == kRightTrigger) return rightTrigger >= kPressPoint;
    // An unknown number reads as not pressed and never reaches the shift.
    if (button < 0 || button >= kButtonBitCount) return false;
    return (buttons >> button) & 1u;
}

}  // namespace eng
