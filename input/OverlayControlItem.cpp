/*
 * Switches one touch control on or off through its canvas group and records the choice in
 * mustShow, even when there is no group. Start applies mustShowOnStart, so it overrides a show or
 * hide called before it.
 */
#include "input/OverlayControlItem.h"

#include "engine/core/Reflection.h"
#include "engine/ui/CanvasGroup.h"

namespace Quillmarch::Input {

void OverlayControlItem::ShowControlItem() {
    mustShow = true;
    if (eng::CanvasGroup* group = canvasGroup.get()) {
        group->interactable = true;
        group->SetAlpha(1.0f);
        group->blocksRaycasts = true;
    }
    // Raised last, so listeners find the control already visible and interactable.
    onShowController.Raise();
}

// Raises no event, unlike showing: a scene animation gets no notice of the hide from here.
void OverlayControlItem::HideControlItem() {
    mustShow = false;
    if (eng::CanvasGroup* group = canvasGroup.get()) {
        group->interactable = false;
        group->SetAlpha(0.0f);
        group->blocksRaycasts = false;
    }
}

void OverlayControlItem::AnimateHint(bool enabled) {
    if (enabled) {
        onAnimateHintEnabled.Raise();
    } else {
        onAnimateHintDisabled.Raise();
    }
}

void OverlayControlItem::OnPointerDown(eng::PointerEventData& /*eventData*/) {}
void OverlayControlItem::OnDrag(eng::PointerEventData& /*eventData*/) {}
void OverlayControlItem::OnPointerUp(eng::PointerEventData& /*eventData*/) {}

void OverlayControlItem::Start() {
    if (mustShowOnStart) {
        ShowControlItem();
    } else {
        HideControlItem();
    }
}

void OverlayControlItem::Fields(eng::FieldVisitor& v) {
    v.Field("mustShowOnStart", mustShowOnStart);
    v.Field("kind", kind);
    v.Field("canvasGroup", canvasGroup);
    v.Field("mustShow", mustShow);
}

}  // namespace Quillmarch::Input
