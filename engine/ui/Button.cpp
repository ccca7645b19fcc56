/*
 * Clicks and submits both end in onClick, and only while the button is active, enabled and
 * interactable.
 */
#include "engine/ui/Button.h"

namespace eng {

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
    onClick();
}

void Button::OnSubmit() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick();
}

}  // namespace eng
