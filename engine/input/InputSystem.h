#pragma once
// The input system: the ordered device list, device-change and raw-event listeners, the state-event queue,
// and the update that processes the queue into device states and actions.
//
// Dynamic mode (the default) runs Update once per frame in the player loop's EarlyUpdate phase, before any
// per-frame callback; manual mode runs it only when code calls Update. All of it is main-thread only.

#include "engine/input/GamepadState.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class InputAction;
class RebindingOperation;

// What a device-change listener hears. Unplugged controllers are removed (Removed) and come back as new
// devices (Added); Disconnected, Reconnected and ConfigurationChanged are there for listeners that handle
// every kind of change but are not reported by the platform layer.
enum class InputDeviceChange { Added, Removed, Disconnected, Reconnected, ConfigurationChanged };

struct InputSettings {
    enum class UpdateMode {
        ProcessEventsInDynamicUpdate,  // once per frame, before the per-frame callbacks
        ProcessEventsManually,         // only when InputSystem::Update is called
    };
    UpdateMode updateMode = UpdateMode::ProcessEventsInDynamicUpdate;
    float defaultButtonPressPoint = 0.5f;
    // A pressed action is released below pressPoint * buttonReleaseThreshold.
    float buttonReleaseThreshold = 0.75f;
};

// A pointer change of this update, in processing order, for the UI's pointer handling.
struct PointerEvent {
    enum class Type { Down, Move, Up, Cancel };
    // Fingers keep their touch id (>= 0); the mouse is kMousePointerId.
    static constexpr int kMousePointerId = 1000;

    Type type = Type::Move;
    int pointerId = 0;
    bool isTouch = false;
    int button = 0;  // mouse: 0 left, 1 right, 2 middle; touch: 0
    float x = 0.0f;  // pixels, origin bottom-left of the screen
    float y = 0.0f;
    double time = 0.0;
};

class InputSystem {
public:
    using DeviceChangeListener = std::function<void(InputDevice&, InputDeviceChange)>;
    using EventListener = std::function<void(const InputEvent&, InputDevice&)>;
    static constexpr double kNow = -1.0;

    // ---- wiring into the program
    // Adds the keyboard, mouse and touchscreen, opens SDL game controllers, receives SDL events through the
    // current Display (or pumps SDL itself when there is none), takes input time from Time::unscaledTime and
    // adds the EarlyUpdate callback that injects the input script's events of the frame and, in dynamic mode,
    // runs Update. An input script that cannot be read fails the install with a message in `error`.
    static bool Install(const std::string& inputScriptPath = "", std::string* error = nullptr);
    // Removes the callbacks Install added and closes the SDL controllers (their devices go); other devices
    // stay.
    static void Uninstall();
    // Back to an empty system: no devices, listeners, queued events or rebindings; update count 0; default
    // settings and clock. Enabled actions stay registered. For tests.
    static void Reset();

    // ---- devices
    // Devices in the order they were added.
    static const std::vector<InputDevice*>& devices();
    template <typename T>
    static T* AddDevice(const std::string& name) {
        return static_cast<T*>(AddDeviceOfKind(KindOf<T>(), name, false));
    }
    // `native` marks devices that the platform reported (SDL), as opposed to virtual ones made by code.
    static InputDevice* AddDeviceOfKind(DeviceKind kind, const std::string& name, bool native);
    // Takes the device out of the list and reports Removed. The object stays valid (added() reads false)
    // until Reset. False when it was not in the list.
    static bool RemoveDevice(InputDevice& device);
    static InputDevice* GetDeviceById(int deviceId);
    // The first device of a kind, or null.
    static Keyboard* keyboard();
    static Mouse* mouse();
    static Touchscreen* touchscreen();
    static std::vector<Gamepad*> gamepads();

    // ---- notifications (tokens remove them; removing during a notification is safe)
    static int AddDeviceChangeListener(DeviceChangeListener listener);
    static void RemoveDeviceChangeListener(int token);
    // Raw event stream: every event, full or delta, just before it is written into its device.
    static int AddEventListener(EventListener listener);
    static void RemoveEventListener(int token);

    // ---- queueing (processed at the next Update; false and an error log for a bad size or offset)
    static bool QueueStateEvent(InputDevice& device, const void* data, size_t size, double time = kNow);
    static bool QueueDeltaStateEvent(InputDevice& device, size_t offset, const void* data, size_t size,
                                     double time = kNow);
    static bool QueueStateEvent(Gamepad& pad, const GamepadState& state, double time = kNow) {
        return QueueStateEvent(pad, &state, sizeof state, time);
    }
    // One float of the gamepad record (a stick axis or a trigger) at its byte offset.
    static bool QueueDeltaStateEvent(Gamepad& pad, size_t offset, float value, double time = kNow) {
        return QueueDeltaStateEvent(pad, offset, &value, sizeof value, time);
    }
    // Changes one button of the queued state and queues the button mask (or the trigger float for 32/33)
    // as a delta, leaving every other control as it is. False for a number that is not a button.
    static bool QueueGamepadButton(Gamepad& pad, int button, bool pressed, double time = kNow);
    // Changes one key of the queued keyboard state and queues the whole record.
    static bool QueueKey(Keyboard& keyboard, Key key, bool pressed, double time = kNow);
    static bool QueueTouch(Touchscreen& screen, const TouchState& touch, double time = kNow);
    static bool QueueMouse(Mouse& mouse, const MouseState& state, double time = kNow);
    static size_t queuedEventCount();

    // ---- update
    // Processes the events queued so far (events queued while processing wait for the next update),
    // updates actions and rebindings, and advances the update count.
    static void Update();
    // Number of updates run; "this frame" for action edges means the latest update.
    static uint64_t updateCount();
    static InputSettings* settings();
    // Pointer changes processed in the latest update.
    static const std::vector<PointerEvent>& pointerEventsThisUpdate();

    // ---- typed text (what the keyboard or the on-screen keyboard produced, as UTF-8)
    // Text typed since the last update; the next update makes it this update's text.
    static void QueueText(std::string_view utf8);
    // The text that arrived with the latest update, in typing order.
    static const std::string& textThisUpdate();
    // A text field wants typed text (on a touch device this shows the on-screen keyboard). Counted: each
    // begin needs its end. The platform layer is told when the count leaves or reaches zero.
    static void BeginTextInput();
    static void EndTextInput();
    static bool textInputActive();
    // What the platform layer does when text input starts (true) or stops (false); Install sets SDL's.
    static void SetTextInputHandler(std::function<void(bool)> handler);

    // ---- input time (seconds)
    static double CurrentTime();
    static void SetTimeSource(std::function<double()> source);

private:
    friend class InputAction;
    friend class RebindingOperation;

    template <typename T>
    static constexpr DeviceKind KindOf();

    static void RegisterAction(InputAction* action);
    static void UnregisterAction(InputAction* action);
    static void ActionDestroyed(InputAction* action);
    static void RegisterRebinding(std::shared_ptr<RebindingOperation> operation);
    static void UnregisterRebinding(RebindingOperation* operation);

    static void ProcessEvent(const InputEvent& event);
    static void EvaluateActions(const DeviceKind* kind, double time);
    static bool CheckedQueue(InputDevice& device, InputEvent event);
};

template <>
constexpr DeviceKind InputSystem::KindOf<Keyboard>() {
    return DeviceKind::Keyboard;
}
template <>
constexpr DeviceKind InputSystem::KindOf<Mouse>() {
    return DeviceKind::Mouse;
}
template <>
constexpr DeviceKind InputSystem::KindOf<Gamepad>() {
    return DeviceKind::Gamepad;
}
template <>
constexpr DeviceKind InputSystem::KindOf<Touchscreen>() {
    return DeviceKind::Touchscreen;
}

}  // namespace eng
