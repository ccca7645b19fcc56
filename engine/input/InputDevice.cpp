/*
 * Keeps each device's latest state as raw bytes, copies input events into them, and reads single
 * controls out as floats. Most reads decode whatever state buffer the caller passes, so the same
 * code serves the current state and any other snapshot. Mouse movement, scrolling and the touch
 * list are the exception: they build up in the device as events arrive. For those two devices
 * BeginUpdate has to run before an update's events, and ApplyEvent then adds each event in order.
 */
#include "engine/input/InputDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Copying the bytes avoids the alignment and aliasing trouble of casting the buffer to T. A buffer
// shorter than T gives a zeroed value, so controls read as released or centred.
template <typename T>
T DecodeAs(std::span<const uint8_t> state) {
    T value{};
    if (state.size() >= sizeof(T)) std::memcpy(&value, state.data(), sizeof(T));
    return value;
}

// A trigger counts as a pressed button from half travel: 0.5 is pressed, 0.49 is not.
constexpr float kPressPoint = 0.5f;

}  // namespace

// These names are also the layout part of binding paths, so a change here stops existing paths
// from resolving.
const char* DeviceLayoutName(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Keyboard:
            return "Keyboard";
        case DeviceKind::Mouse:
            return "Mouse";
        case DeviceKind::Gamepad:
            return "Gamepad";
        case DeviceKind::Touchscreen:
            return "Touchscreen";
    }
    return "";
}

// ---- InputDevice

InputDevice::InputDevice(DeviceKind kind, std::string name, size_t stateSize)
    : state_(stateSize, 0), queuedState_(stateSize, 0), kind_(kind), name_(std::move(name)) {}

// A state event replaces the bytes from the start, while other events patch a piece beginning at
// their own offset.
void InputDevice::WriteInto(std::vector<uint8_t>& target, const InputEvent& event) const {
    // The input system checked sizes when the event was queued.
    const size_t offset = event.IsStateEvent() ? 0 : event.stateOffset;
    // An event that would run past the end is dropped whole, not clipped: offset 6 with 4 bytes
    // does not fit a target of 8.
    if (offset + event.data.size() > target.size()) return;
    std::memcpy(target.data() + offset, event.data.data(), event.data.size());
}

void InputDevice::ApplyEvent(const InputEvent& event) {
    WriteInto(state_, event);
}

// ---- Keyboard

Keyboard::Keyboard(std::string name) : InputDevice(DeviceKind::Keyboard, std::move(name), kStateSize) {}

// Keys are packed eight to a byte, lowest bit first: key 10 is bit 2 of byte 1. Numbers out of
// range and buffers that are too short read as not pressed.
bool Keyboard::IsPressedIn(std::span<const uint8_t> state, Key key) {
    const int k = static_cast<int>(key);
    if (k <= 0 || k >= static_cast<int>(Key::Count) || state.size() < kStateSize) return false;
    return (state[k / 8] >> (k % 8)) & 1u;
}

void Keyboard::SetKey(std::vector<uint8_t>& state, Key key, bool pressed) {
    const int k = static_cast<int>(key);
    if (k <= 0 || k >= static_cast<int>(Key::Count)) return;
    // A short buffer grows with zero bytes, so the other keys read as up and IsPressedIn accepts
    // the result.
    if (state.size() < kStateSize) state.resize(kStateSize, 0);
    const uint8_t bit = static_cast<uint8_t>(1u << (k % 8));
    if (pressed) {
        state[k / 8] |= bit;
    } else {
        // The complement is computed as an int, so the cast brings it back to one byte before the
        // mask is applied.
        state[k / 8] &= static_cast<uint8_t>(~bit);
    }
}

float Keyboard::ReadControlIn(std::span<const uint8_t> state, int control) const {
    // Each modifier case reads 1 while either side is down, so letting go of one Shift with the
    // other held changes nothing.
    auto pressed = [&](Key k) { return IsPressedIn(state, k); };
    switch (control) {
        case static_cast<int>(KeyboardControl::AnyShift):
            return pressed(Key::LeftShift) || pressed(Key::RightShift) ? 1.0f : 0.0f;
        case static_cast<int>(KeyboardControl::AnyCtrl):
            return pressed(Key::LeftCtrl) || pressed(Key::RightCtrl) ? 1.0f : 0.0f;
        case static_cast<int>(KeyboardControl::AnyAlt):
            return pressed(Key::LeftAlt) || pressed(Key::RightAlt) ? 1.0f : 0.0f;
        default:
            // Other numbers are taken as keys; one outside the key range reads 0 through the check
            // in IsPressedIn.
            return pressed(static_cast<Key>(control)) ? 1.0f : 0.0f;
    }
}

std::vector<int> Keyboard::RebindableControls() const {
    std::vector<int> controls;
    // Starts at 1 because IsPressedIn never reports key 0 as pressed.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) controls.push_back(k);
    return controls;
}

// ---- Mouse

Mouse::Mouse(std::string name) : InputDevice(DeviceKind::Mouse, std::move(name), sizeof(MouseState)) {}

MouseState Mouse::current() const {
    return DecodeAs<MouseState>(state_);
}

// Clears the totals of the previous update. Without this call movement would keep adding up, and a
// mouse at rest would still report a delta.
void Mouse::BeginUpdate() {
    deltaX_ = deltaY_ = scrollX_ = scrollY_ = 0.0f;
}

void Mouse::ApplyEvent(const InputEvent& event) {
    // The old position has to be read before the base class overwrites the state, or both deltas
    // would be zero.
    const MouseState before = current();
    InputDevice::ApplyEvent(event);
    const MouseState after = current();
    // Summing keeps each event of an update: x going from 100 to 103 and then 101 adds 3 and -2,
    // for a total of 1.
    deltaX_ += after.positionX - before.positionX;
    deltaY_ += after.positionY - before.positionY;
    // Scroll values are already amounts, not positions, so they are added as they are.
    scrollX_ += after.scrollX;
    scrollY_ += after.scrollY;
}

// Buttons and position come from the given state. Delta and scroll come from the totals gathered
// since BeginUpdate, whichever state is passed.
float Mouse::ReadControlIn(std::span<const uint8_t> state, int control) const {
    const MouseState s = DecodeAs<MouseState>(state);
    switch (static_cast<MouseControl>(control)) {
        case MouseControl::LeftButton:
            return (s.buttons & 1u) ? 1.0f : 0.0f;
        case MouseControl::RightButton:
            return (s.buttons & 2u) ? 1.0f : 0.0f;
        case MouseControl::MiddleButton:
            return (s.buttons & 4u) ? 1.0f : 0.0f;
        case MouseControl::PositionX:
            return s.positionX;
        case MouseControl::PositionY:
            return s.positionY;
        case MouseControl::DeltaX:
            return deltaX_;
        case MouseControl::DeltaY:
            return deltaY_;
        case MouseControl::ScrollX:
            return scrollX_;
        case MouseControl::ScrollY:
            return scrollY_;
    }
    return 0.0f;
}

// ---- Gamepad

Gamepad::Gamepad(std::string name)
    : InputDevice(DeviceKind::Gamepad, std::move(name), sizeof(GamepadState)) {}

GamepadState Gamepad::Decode(std::span<const uint8_t> state) {
    return DecodeAs<GamepadState>(state);
}

bool Gamepad::IsAnyButtonPressed() const {
    const GamepadState s = current();
    // The mask keeps just the button bits; with a count of 4 it would be binary 1111. Triggers are
    // analog and need the press point, and stick movement does not count as a button.
    return (s.buttons & ((1u << GamepadState::kButtonBitCount) - 1u)) != 0 || s.leftTrigger >= kPressPoint ||
           s.rightTrigger >= kPressPoint;
}

float Gamepad::ReadControlIn(std::span<const uint8_t> state, int control) const {
    const GamepadState s = Decode(state);
    // Control numbers below the bit count are themselves bit positions, so control 3 reads bit 3
    // and the button names need no cases in the switch.
    if (control >= 0 && control < GamepadState::kButtonBitCount)
        return ((s.buttons >> control) & 1u) ? 1.0f : 0.0f;
    switch (static_cast<GamepadControl>(control)) {
        case GamepadControl::LeftTrigger:
            return s.leftTrigger;
        case GamepadControl::RightTrigger:
            return s.rightTrigger;
        case GamepadControl::LeftStickX:
            return s.leftStickX;
        case GamepadControl::LeftStickY:
            return s.leftStickY;
        // Each stick direction is one half of an axis, clamped at zero: a Y of -0.7 reads 0.7 for
        // down and 0 for up. This lets a direction be bound like a button with a strength.
        case GamepadControl::LeftStickUp:
            return std::max(0.0f, s.leftStickY);
        case GamepadControl::LeftStickDown:
            return std::max(0.0f, -s.leftStickY);
        case GamepadControl::LeftStickLeft:
            return std::max(0.0f, -s.leftStickX);
        case GamepadControl::LeftStickRight:
            return std::max(0.0f, s.leftStickX);
        case GamepadControl::RightStickX:
            return s.rightStickX;
        case GamepadControl::RightStickY:
            return s.rightStickY;
        case GamepadControl::RightStickUp:
            return std::max(0.0f, s.rightStickY);
        case GamepadControl::RightStickDown:
            return std::max(0.0f, -s.rightStickY);
        case GamepadControl::RightStickLeft:
            return std::max(0.0f, -s.rightStickX);
        case GamepadControl::RightStickRight:
            return std::max(0.0f, s.rightStickX);
        default:
            return 0.0f;
    }
}

std::vector<int> Gamepad::RebindableControls() const {
    // Buttons, d-pad and triggers; sticks drift and are never offered.
    std::vector<int> controls;
    // The loop index serves as both bit position and control number, matching the button read in
    // ReadControlIn.
    for (int b = 0; b < GamepadState::kButtonBitCount; ++b) controls.push_back(b);
    controls.push_back(static_cast<int>(GamepadControl::LeftTrigger));
    controls.push_back(static_cast<int>(GamepadControl::RightTrigger));
    return controls;
}

// ---- Touchscreen

Touchscreen::Touchscreen(std::string name)
    : InputDevice(DeviceKind::Touchscreen, std::move(name), sizeof(TouchState)) {}

// The pointer goes into the touch list, so do not keep it past the next BeginUpdate or ApplyEvent,
// which can remove or move entries.
const Touch* Touchscreen::FindTouch(int touchId) const {
    for (const Touch& t : touches_) {
        if (t.touchId == touchId) return &t;
    }
    return nullptr;
}

// Runs before the update's events. A lifted finger therefore stays listed through the update in
// which its lift arrived, giving readers one chance to see the Ended phase.
void Touchscreen::BeginUpdate() {
    // Fingers lifted in the last update leave; the others hold still until an event moves them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Has to follow the removal, since it overwrites the phases that mark lifted fingers; in the
    // other order they would stay in the list.
    for (Touch& t : touches_) t.phase = TouchPhase::Stationary;
}

void Touchscreen::ApplyEvent(const InputEvent& event) {
    InputDevice::ApplyEvent(event);
    TouchState record;
    // A record that cannot be read leaves the touch list as it was.
    if (!event.ReadAs(record)) return;
    const auto phase = static_cast<TouchPhase>(record.phase);
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.touchId == record.touchId; });
    // A second Began for an id already listed restarts that entry, so an id never appears twice.
    if (phase == TouchPhase::Began) {
        if (it == touches_.end()) {
            touches_.push_back({});
            // Adding to the vector can move its storage, so the iterator is taken again from the
            // new end.
            it = touches_.end() - 1;
        }
        it->touchId = record.touchId;
        it->startPositionX = record.positionX;
        it->startPositionY = record.positionY;
        // Start position and time are written only on Began, so later moves can be measured
        // against them.
        it->startTime = event.time;
    } else if (it == touches_.end()) {
        return;  // a move or lift of a finger that never went down
    }
    // Reached by new and known fingers alike, so a fresh touch has its current position equal to
    // its start.
    it->phase = phase;
    it->positionX = record.positionX;
    it->positionY = record.positionY;
}

// Reads the touch list and ignores the state passed in. The first listed finger that is still down
// is the primary one; when it lifts, the next one takes over and the position jumps to it. With no
// finger down all controls read 0, so check Press before trusting a position of 0.
float Touchscreen::ReadControlIn(std::span<const uint8_t>, int control) const {
    const Touch* primary = nullptr;
    for (const Touch& t : touches_) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            primary = &t;
            break;
        }
    }
    switch (static_cast<TouchControl>(control)) {
        case TouchControl::Press:
            return primary ? 1.0f : 0.0f;
        case TouchControl::PositionX:
            return primary ? primary->positionX : 0.0f;
        case TouchControl::PositionY:
            return primary ? primary->positionY : 0.0f;
    }
    return 0.0f;
}

}  // namespace eng
