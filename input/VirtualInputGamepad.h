#pragma once
// The gamepad device that the on-screen controls write into ("QMVirtualInput_Gamepad"), so touch reaches the
// game through the same actions as a physical pad. Every write is queued as an input event stamped with the
// current input time; all writes are dropped while the device does not exist.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/input/GamepadState.h"
#include "engine/input/InputDevice.h"

#include <string>

namespace Quillmarch::Input {

class VirtualInputGamepad : public eng::Behaviour {
    ENG_COMPONENT(VirtualInputGamepad)

public:
    static constexpr int kButtonEast = 5;
    static constexpr int kButtonSouth = 6;
    static constexpr int kButtonStart = 12;
    static constexpr int kLeftTrigger = 32;
    static constexpr int kRightTrigger = 33;

    std::string nameOfVirtualInput = "QMVirtualInput_Gamepad";
    // The device written into; null while none exists. Owned by the input system.
    eng::Gamepad* virtualGamepad = nullptr;
    bool createdDevice = false;  // this component added the device (and removes it again)

    VirtualInputGamepad() = default;
    // A copy looks for its own device when it wakes.
    VirtualInputGamepad(const VirtualInputGamepad& other)
        : Behaviour(other), nameOfVirtualInput(other.nameOfVirtualInput) {}

    static VirtualInputGamepad* Instance() { return instance.get(); }
    eng::Gamepad* VirtualGamepad() const { return virtualGamepad; }

    void Awake() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Pressed now, released after holdSeconds of game time (the next frame for 0).
    void PressButton(int button, float holdSeconds);
    void PressButtonAndKeepPressed(int button, bool pressed);
    void PressAButton(float holdSeconds) { PressButton(kButtonSouth, holdSeconds); }
    void PressBButton(float holdSeconds) { PressButton(kButtonEast, holdSeconds); }
    void PressStartButton(float holdSeconds) { PressButton(kButtonStart, holdSeconds); }
    // The stick's two axes as given (no clamping, no update).
    void SetLeftStick(float x, float y);
    void SetRightStick(float x, float y);
    // One axis, clamped to [-1, 1], then MaybeUpdate.
    void SetLeftStickX(float x);
    void SetLeftStickY(float y);
    // Rotate reads the left stick's x axis.
    void SetBoatDirection(float value) { SetLeftStickX(value); }
    // Thrust reads the triggers: above 0.1 full right trigger, below -0.1 full left trigger, else neither.
    void SetBoatThrust(float value);
    // One trigger (32 left, 33 right) to a value.
    void QueueTrigger(int trigger, float value);
    // Changes one button (a bit for 0-13, the trigger for 32/33) and keeps every other control. Other
    // numbers log an error and write nothing.
    void QueueButtonInternal(int button, bool pressed);
    // Runs an input update at once when updates are manual; otherwise the next regular update takes the
    // queued events.
    static void MaybeUpdate();

private:
    static eng::Ref<VirtualInputGamepad> instance;
    bool Writable() const { return virtualGamepad && virtualGamepad->added(); }
    eng::Routine CoPress(int btn, float holdSeconds);
};

}  // namespace Quillmarch::Input
