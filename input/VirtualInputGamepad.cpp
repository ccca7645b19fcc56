/*
 * Turns control calls into state events queued on one gamepad device, and looks after that
 * device's life. Awake has to run before a write can land, because it finds or adds the device.
 * After that each write checks Writable first and queues a change to just the controls it names,
 * leaving the others as they are. Button, thrust and single-axis writes then call MaybeUpdate,
 * which matters only when input updates are run by hand.
 */
#include "input/VirtualInputGamepad.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputSystem.h"

#include <fmt/format.h>

#include <algorithm>

namespace Quillmarch::Input {

eng::Ref<VirtualInputGamepad> VirtualInputGamepad::instance;

namespace {
// Awake runs once per component, so the local flag keeps a second instance from registering the
// same statics again. The visitor is given a local Ref built from Instance(), not the static
// itself.
void RegisterStaticsOnce() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    eng::RegisterStatics("VirtualInputGamepad", [](eng::FieldVisitor& v) {
        eng::Ref<VirtualInputGamepad> current(VirtualInputGamepad::Instance());
        v.Field("instance", current);
    });
}
}  // namespace

void VirtualInputGamepad::Awake() {
    RegisterStaticsOnce();
    // 1. One instance only.
    if (instance && instance.get() != this) {
        // A duplicate leaves before it touches the device: createdDevice stays false and instance
        // still names the first one, so its OnDestroy changes neither.
        Destroy(this);
        return;
    }
    // 2. This is it.
    instance = this;
    // 3. A device left by an earlier instance is reused.
    for (eng::InputDevice* device : eng::InputSystem::devices()) {
        if (device->kind() == eng::DeviceKind::Gamepad && device->name() == nameOfVirtualInput) {
            // createdDevice stays false on this path, so a reused device is not removed when this
            // component goes.
            virtualGamepad = static_cast<eng::Gamepad*>(device);
            return;
        }
    }
    // 4. Otherwise one is made.
    virtualGamepad = eng::InputSystem::AddDevice<eng::Gamepad>(nameOfVirtualInput);
    createdDevice = true;
}

void VirtualInputGamepad::OnDestroy() {
    // The device goes before the instance, so watchers still recognise the virtual pad leaving.
    if (createdDevice && virtualGamepad && virtualGamepad->added()) {
        // The pointer is cleared right after removal because the input system owns the device;
        // from here Writable is false and late writes are dropped.
        eng::InputSystem::RemoveDevice(*virtualGamepad);
        virtualGamepad = nullptr;
    }
    if (instance.get() == this) instance = nullptr;
}

void VirtualInputGamepad::Fields(eng::FieldVisitor& v) {
    v.Field("nameOfVirtualInput", nameOfVirtualInput);
    // Shown as the device's name, or as empty text when there is no added device.
    v.Value("virtualGamepad",
            std::string(virtualGamepad && virtualGamepad->added() ? virtualGamepad->name() : ""));
    v.Field("createdDevice", createdDevice);
}

void VirtualInputGamepad::PressButton(int button, float holdSeconds) {
    if (!Writable()) return;
    // The press outlives this call: CoPress carries it on over later frames.
    StartRoutine(CoPress(button, holdSeconds));
}

eng::Routine VirtualInputGamepad::CoPress(int btn, float holdSeconds) {
    // 1. Down.
    QueueButtonInternal(btn, true);
    MaybeUpdate();
    // 2. Held for the time, or one frame.
    if (holdSeconds > 0.0f) {
        // The device may go away during the wait. The release passes through QueueButtonInternal,
        // which checks Writable again, so it is then dropped instead of touching a dead pointer.
        co_await eng::Seconds(holdSeconds);
    } else {
        co_await eng::NextFrame{};
    }
    // 3. Up.
    QueueButtonInternal(btn, false);
    MaybeUpdate();
}

void VirtualInputGamepad::PressButtonAndKeepPressed(int button, bool pressed) {
    QueueButtonInternal(button, pressed);
    MaybeUpdate();
}

void VirtualInputGamepad::SetLeftStick(float x, float y) {
    if (!Writable()) return;
    const float xy[2] = {x, y};
    // Both axes travel in one event, x first and y one float later, the same spacing SetLeftStickY
    // relies on.
    eng::InputSystem::QueueDeltaStateEvent(*virtualGamepad, eng::GamepadState::kLeftStickOffset, xy,
                                           sizeof xy);
}

void VirtualInputGamepad::SetRightStick(float x, float y) {
    if (!Writable()) return;
    const float xy[2] = {x, y};
    eng::InputSystem::QueueDeltaStateEvent(*virtualGamepad, eng::GamepadState::kRightStickOffset, xy,
                                           sizeof xy);
}

void VirtualInputGamepad::SetLeftStickX(float x) {
    if (!Writable()) return;
    eng::InputSystem::QueueDeltaStateEvent(*virtualGamepad, eng::GamepadState::kLeftStickOffset,
                                           std::clamp(x, -1.0f, 1.0f));
    MaybeUpdate();
}

void VirtualInputGamepad::SetLeftStickY(float y) {
    if (!Writable()) return;
    // Writes only the second float of the stick, so the x axis keeps its value.
    eng::InputSystem::QueueDeltaStateEvent(
        *virtualGamepad, eng::GamepadState::kLeftStickOffset + sizeof(float), std::clamp(y, -1.0f, 1.0f));
    MaybeUpdate();
}

void VirtualInputGamepad::SetBoatThrust(float value) {
    if (!Writable()) return;
    // Left then right trigger, side by side in the record.
    float triggers[2] = {0.0f, 0.0f};
    if (value > 0.1f) {
        // Both triggers are sent each time, so reversing also lets go of the other one: 0.5 queues
        // {0, 1}, -0.5 queues {1, 0}, and exactly 0.1 queues {0, 0}.
        triggers[1] = 1.0f;
    } else if (value < -0.1f) {
        triggers[0] = 1.0f;
    }
    eng::InputSystem::QueueDeltaStateEvent(*virtualGamepad, eng::GamepadState::kLeftTriggerOffset, triggers,
                                           sizeof triggers);
    MaybeUpdate();
}

void VirtualInputGamepad::QueueTrigger(int trigger, float value) {
    if (!Writable()) return;
    if (trigger != kLeftTrigger && trigger != kRightTrigger) {
        eng::Log::Error(fmt::format("QueueTrigger: {} is not a trigger (32 left, 33 right)", trigger));
        return;
    }
    // The value goes out as given, and without MaybeUpdate: in manual mode it waits for the next
    // update.
    eng::InputSystem::QueueDeltaStateEvent(*virtualGamepad,
                                           trigger == kLeftTrigger ? eng::GamepadState::kLeftTriggerOffset
                                                                   : eng::GamepadState::kRightTriggerOffset,
                                           value);
}

void VirtualInputGamepad::QueueButtonInternal(int button, bool pressed) {
    if (!Writable()) return;
    // Only this button changes: a held stick or trigger stays held.
    eng::InputSystem::QueueGamepadButton(*virtualGamepad, button, pressed);
}

void VirtualInputGamepad::MaybeUpdate() {
    const eng::InputSettings* settings = eng::InputSystem::settings();
    if (settings && settings->updateMode == eng::InputSettings::UpdateMode::ProcessEventsManually) {
        eng::InputSystem::Update();
    }
}

}  // namespace Quillmarch::Input
