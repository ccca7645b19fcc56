/*
 * Passes presses of an on-screen button to the virtual gamepad. Pointer events only raise their
 * signals here; OnButtonPressed and OnButtonReleased change the pad, and do nothing while it is
 * not live.
 */
#include "input/OnScreenButton.h"

#include "engine/core/Reflection.h"
#include "input/VirtualInputGamepad.h"

namespace Quillmarch::Input {
namespace {

// An instance without its virtual gamepad counts as no pad, so callers need a single null check.
VirtualInputGamepad* LivePad() {
    VirtualInputGamepad* pad = VirtualInputGamepad::Instance();
    return pad && pad->VirtualGamepad() ? pad : nullptr;
}

}  // namespace

void OnScreenButton::OnPointerDown(eng::PointerEventData& /*eventData*/) {
    onPointerDown.Raise();
}

void OnScreenButton::OnPointerUp(eng::PointerEventData& /*eventData*/) {
    onPointerUp.Raise();
}

void OnScreenButton::OnButtonPressed() {
    VirtualInputGamepad* pad = LivePad();
    if (!pad) return;
    if (tapOnClick) {
        pad->PressButton(button, 0.0f);
    } else {
        Queue(button, true);
    }
}

void OnScreenButton::OnButtonReleased() {
    // In tap mode the press was handed to PressButton as a whole, so a release queues nothing.
    if (!LivePad() || tapOnClick) return;
    Queue(button, false);
}

void OnScreenButton::Queue(int number, bool pressed) {
    VirtualInputGamepad* pad = LivePad();
    if (!pad) return;
    if (number == VirtualInputGamepad::kRightTrigger || number == VirtualInputGamepad::kLeftTrigger) {
        // Triggers take a value instead of a pressed state: 1 when held, 0 when let go.
        pad->QueueTrigger(number, pressed ? 1.0f : 0.0f);
    } else {
        pad->QueueButtonInternal(number, pressed);
    }
    VirtualInputGamepad::MaybeUpdate();
}

void OnScreenButton::Fields(eng::FieldVisitor& v) {
    OverlayControlItem::Fields(v);
    v.Field("button", button);
    v.Field("tapOnClick", tapOnClick);
}

}  // namespace Quillmarch::Input
