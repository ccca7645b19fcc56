#pragma once
// Input devices: keyboard, mouse, gamepad and touchscreen. A device holds its current state record; the input
// system writes it from queued events during InputSystem::Update, and actions read its controls.

#include "engine/input/GamepadState.h"
#include "engine/input/InputEvent.h"
#include "engine/input/Key.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng {

enum class DeviceKind { Keyboard, Mouse, Gamepad, Touchscreen };

// The layout name that binding paths use for a kind: "Keyboard", "Mouse", "Gamepad", "Touchscreen".
const char* DeviceLayoutName(DeviceKind kind);

// Gamepad controls addressable by binding paths. The buttons reuse their button numbers.
enum class GamepadControl : int {
    DpadUp = 0,
    DpadDown = 1,
    DpadLeft = 2,
    DpadRight = 3,
    ButtonNorth = 4,
    ButtonEast = 5,
    ButtonSouth = 6,
    ButtonWest = 7,
    LeftStickPress = 8,
    RightStickPress = 9,
    LeftShoulder = 10,
    RightShoulder = 11,
    Start = 12,
    Select = 13,
    LeftTrigger = 32,
    RightTrigger = 33,
    LeftStickX = 40,
    LeftStickY,
    LeftStickUp,
    LeftStickDown,
    LeftStickLeft,
    LeftStickRight,
    RightStickX = 50,
    RightStickY,
    RightStickUp,
    RightStickDown,
    RightStickLeft,
    RightStickRight,
};

// Keyboard controls beyond the single keys: either key of a modifier pair.
enum class KeyboardControl : int { AnyShift = 200, AnyCtrl = 201, AnyAlt = 202 };

enum class MouseControl : int {
    LeftButton,
    RightButton,
    MiddleButton,
    PositionX,
    PositionY,
    DeltaX,
    DeltaY,
    ScrollX,
    ScrollY
};

enum class TouchControl : int { Press, PositionX, PositionY };  // of the primary (oldest) touch

class InputDevice {
public:
    InputDevice(DeviceKind kind, std::string name, size_t stateSize);
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    int deviceId() const { return deviceId_; }
    const std::string& name() const { return name_; }
    DeviceKind kind() const { return kind_; }
    const char* layout() const { return DeviceLayoutName(kind_); }
    // Still in the input system's device list.
    bool added() const { return added_; }
    // Reported by the platform (SDL) rather than added by code at run time.
    bool native() const { return native_; }
    // Input time of the last event that reached this device.
    double lastUpdateTime() const { return lastUpdateTime_; }

    size_t stateSize() const { return state_.size(); }
    std::span<const uint8_t> state() const { return state_; }
    // The state once every event queued so far has been processed: what a new delta is written against.
    std::span<const uint8_t> queuedState() const { return queuedState_; }

    // Value of one control (a GamepadControl, Key/KeyboardControl, MouseControl or TouchControl by kind):
    // buttons 0 or 1, triggers 0..1, axes -1..1, stick directions 0..1. Unknown controls read 0.
    float ReadControl(int control) const { return ReadControlIn(state_, control); }
    // The same, read from a state record of this device (used to compare a state before and after an event).
    virtual float ReadControlIn(std::span<const uint8_t> state, int control) const = 0;

    // Controls that interactive rebinding may pick from this device (never pointer or touch controls).
    virtual std::vector<int> RebindableControls() const { return {}; }

protected:
    friend class InputSystem;
    // Writes an event into the state; a device with state beyond its record overrides this.
    virtual void ApplyEvent(const InputEvent& event);
    // Called at the start of every input update, before events are processed.
    virtual void BeginUpdate() {}
    void WriteInto(std::vector<uint8_t>& target, const InputEvent& event) const;

    std::vector<uint8_t> state_;
    std::vector<uint8_t> queuedState_;

private:
    DeviceKind kind_;
    std::string name_;
    int deviceId_ = 0;
    bool added_ = false;
    bool native_ = false;
    double lastUpdateTime_ = 0.0;
};

// Keys as bits of a 16-byte record: bit k is Key k.
class Keyboard : public InputDevice {
public:
    static constexpr size_t kStateSize = 16;
    static_assert(static_cast<int>(Key::Count) <= 8 * kStateSize);

    explicit Keyboard(std::string name);

    bool IsPressed(Key key) const { return IsPressedIn(state_, key); }
    static bool IsPressedIn(std::span<const uint8_t> state, Key key);
    // Sets one key in a keyboard state record.
    static void SetKey(std::vector<uint8_t>& state, Key key, bool pressed);

    float ReadControlIn(std::span<const uint8_t> state, int control) const override;
    std::vector<int> RebindableControls() const override;
};

struct MouseState {
    float positionX = 0.0f;  // pixels, origin bottom-left of the screen
    float positionY = 0.0f;
    float scrollX = 0.0f;  // the amount of this one event; the device sums them per update
    float scrollY = 0.0f;
    uint32_t buttons = 0;  // bit 0 left, 1 right, 2 middle
};
static_assert(sizeof(MouseState) == 20);

class Mouse : public InputDevice {
public:
    explicit Mouse(std::string name);

    MouseState current() const;
    bool IsButtonPressed(int button) const { return (current().buttons >> button) & 1u; }
    // Movement and scrolling summed over the current update.
    float deltaX() const { return deltaX_; }
    float deltaY() const { return deltaY_; }
    float scrollX() const { return scrollX_; }
    float scrollY() const { return scrollY_; }

    float ReadControlIn(std::span<const uint8_t> state, int control) const override;

protected:
    void ApplyEvent(const InputEvent& event) override;
    void BeginUpdate() override;

private:
    float deltaX_ = 0.0f, deltaY_ = 0.0f, scrollX_ = 0.0f, scrollY_ = 0.0f;
};

class Gamepad : public InputDevice {
public:
    explicit Gamepad(std::string name);

    GamepadState current() const { return Decode(state_); }
    GamepadState queued() const { return Decode(queuedState_); }
    bool IsPressed(GamepadButton button) const { return current().IsPressed(button); }
    // Any of the 14 buttons or a trigger past the press point.
    bool IsAnyButtonPressed() const;
    static GamepadState Decode(std::span<const uint8_t> state);

    float ReadControlIn(std::span<const uint8_t> state, int control) const override;
    std::vector<int> RebindableControls() const override;
};

enum class TouchPhase : int { None = 0, Began, Moved, Stationary, Ended, Canceled };

// The record a touch state event carries: one finger's change.
struct TouchState {
    int32_t touchId = 0;     // >= 0
    int32_t phase = 0;       // TouchPhase
    float positionX = 0.0f;  // pixels, origin bottom-left of the screen
    float positionY = 0.0f;
};
static_assert(sizeof(TouchState) == 16);

struct Touch {
    int touchId = 0;
    TouchPhase phase = TouchPhase::None;
    float positionX = 0.0f, positionY = 0.0f;
    float startPositionX = 0.0f, startPositionY = 0.0f;
    double startTime = 0.0;
};

class Touchscreen : public InputDevice {
public:
    explicit Touchscreen(std::string name);

    // Fingers down in this update, oldest first; ended and canceled fingers stay listed until the next
    // update.
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* FindTouch(int touchId) const;

    float ReadControlIn(std::span<const uint8_t> state, int control) const override;

protected:
    void ApplyEvent(const InputEvent& event) override;
    void BeginUpdate() override;

private:
    std::vector<Touch> touches_;
};

}  // namespace eng
