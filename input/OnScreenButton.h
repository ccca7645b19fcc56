#pragma once
// An on-screen button: writes one gamepad button of the virtual gamepad while pressed (or taps it), so the
// action bound to that button reacts as to a physical pad. The scene wires onPointerDown to OnButtonPressed
// and onPointerUp to OnButtonReleased.

#include "input/OverlayControlItem.h"

namespace Quillmarch::Input {

class OnScreenButton : public OverlayControlItem {
    ENG_COMPONENT(OnScreenButton)

public:
    // The gamepad button number (6 south; 32 / 33 the left / right trigger).
    int button = 6;
    // A press is a tap: pressed now, released the next frame; the release does nothing.
    bool tapOnClick = false;

    OnScreenButton() { kind = Kind::Button; }

    void OnButtonPressed();
    void OnButtonReleased();
    // Writes the button (or trigger) pressed or released, then updates the input when updates are manual.
    static void Queue(int button, bool pressed);

    void OnPointerDown(eng::PointerEventData& eventData) override;
    void OnPointerUp(eng::PointerEventData& eventData) override;
    void Fields(eng::FieldVisitor& v) override;
};

}  // namespace Quillmarch::Input
