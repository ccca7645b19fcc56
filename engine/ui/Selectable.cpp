/*
 * Turns pointer, selection and move events into counters and a flag, derives one state from them
 * and writes that state's colour to the target graphic. Nothing stores the state: ApplyTint works
 * it out afresh after each event and again in LateUpdate. OnEnable and OnDisable keep a shared
 * list of the enabled controls, which FindSelectable searches for a neighbour. A move event goes
 * through OnMove to one of the directional finders, and Navigate hands the result to the event
 * system.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Raw pointers that own nothing, so OnDisable must take a control out before it is destroyed. The
// order is the order of enabling, which also settles ties in FindSelectable.
std::vector<Selectable*>& Registry() {
    static std::vector<Selectable*> all;
    return all;
}

}  // namespace

// Hover, press and selection are left out, so a copy starts with none of them and joins the
// registry through its own OnEnable.
Selectable::Selectable(const Selectable& other)
    : Behaviour(other),
      interactable(other.interactable),
      navigation(other.navigation),
      colors(other.colors),
      targetGraphic(other.targetGraphic) {}

const std::vector<Selectable*>& Selectable::allSelectables() {
    return Registry();
}

// Walks from this object up to the root. One group that is not interactable is enough to refuse.
bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->interactable) return false;
            // The group that ignores its parents still counts itself, and so do the other groups
            // on its object; only the objects above are skipped.
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

// The order of the tests is the priority: a selected control that is held down shows Pressed, and
// a selected one under the pointer shows Selected, not Highlighted.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ > 0) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_ > 0) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            g->stateTint = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            g->stateTint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            g->stateTint = colors.pressedColor;
            break;
        case SelectionState::Selected:
            g->stateTint = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            g->stateTint = colors.disabledColor;
            break;
    }
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

Vector2 Selectable::ScreenCenter() const {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return Vector2::zero();
    // Corners 0 and 2 are opposite, so their midpoint is the centre even when the rectangle is
    // rotated. Without a root canvas the point is returned in canvas space, unconverted.
    const auto corners = rt->GetCanvasCorners();
    Vector2 c{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    if (const Canvas* canvas = rt->rootCanvas()) c = canvas->CanvasToScreenPoint(c);
    return c;
}

// The direction is normalised first, so its length does not matter; a zero vector finds nothing.
Selectable* Selectable::FindSelectable(Vector2 direction) const {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length <= 0.0f) return nullptr;
    const Vector2 dir{direction.x / length, direction.y / length};
    const Vector2 from = ScreenCenter();
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : Registry()) {
        if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None) continue;
        const Vector2 to = s->ScreenCenter() - from;
        const float along = to.x * dir.x + to.y * dir.y;
        // Drops whatever lies behind or exactly sideways. It also drops a centre equal to this
        // one, which would make the division below 0 / 0.
        if (along <= 0.0f) continue;
        // Straight ahead and near scores highest: cos(angle) / distance.
        const float score = along / (to.x * to.x + to.y * to.y);
        // For direction (1, 0), an offset of (100, 0) scores 100 / 10000 = 0.01 and (100, 100)
        // scores 100 / 20000 = 0.005. An offset of (50, 50) scores 50 / 5000 = 0.01 and ties with
        // the first; on a tie the one enabled earlier stays.
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

// An explicit neighbour is returned unchecked, since Navigate tests it before selecting. Modes
// None and Vertical give null here.
Selectable* Selectable::FindSelectableOnLeft() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.get();
    if (navigation.mode == Navigation::Mode::Automatic || navigation.mode == Navigation::Mode::Horizontal)
        return FindSelectable({-1.0f, 0.0f});
    return nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.get();
    if (navigation.mode == Navigation::Mode::Automatic || navigation.mode == Navigation::Mode::Horizontal)
        return FindSelectable({1.0f, 0.0f});
    return nullptr;
}
Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.get();
    if (navigation.mode == Navigation::Mode::Automatic || navigation.mode == Navigation::Mode::Vertical)
        return FindSelectable({0.0f, 1.0f});
    return nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.get();
    if (navigation.mode == Navigation::Mode::Automatic || navigation.mode == Navigation::Mode::Vertical)
        return FindSelectable({0.0f, -1.0f});
    return nullptr;
}

// With no usable target the event is not marked used and the selection stays where it is.
void Selectable::Navigate(AxisEventData& eventData, Selectable* next) {
    if (next && next->IsInteractable() && next->isActiveAndEnabled()) {
        eventData.used = true;
        next->Select();
    }
}

void Selectable::OnMove(AxisEventData& eventData) {
    switch (eventData.moveDir) {
        case MoveDirection::Left:
            Navigate(eventData, FindSelectableOnLeft());
            break;
        case MoveDirection::Right:
            Navigate(eventData, FindSelectableOnRight());
            break;
        case MoveDirection::Up:
            Navigate(eventData, FindSelectableOnUp());
            break;
        case MoveDirection::Down:
            Navigate(eventData, FindSelectableOnDown());
            break;
        case MoveDirection::None:
            break;
    }
}

void Selectable::OnPointerEnter(PointerEventData&) {
    // A count and not a flag, so that with two pointers inside, one leaving does not end the
    // hover.
    ++pointerInside_;
    ApplyTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    // OnDisable resets the count, so an exit may arrive with no enter left to match. Without the
    // floor it would reach -1, and the next enter would only bring it back to 0, showing no hover.
    pointerInside_ = std::max(0, pointerInside_ - 1);
    ApplyTint();
}
void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) Select();
    // Counted even when the control is not interactable. Disabled hides the press, but it shows as
    // Pressed if the control becomes interactable while still held.
    ++pointerDown_;
    ApplyTint();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = std::max(0, pointerDown_ - 1);
    ApplyTint();
}
void Selectable::OnSelect() {
    selected_ = true;
    ApplyTint();
}
void Selectable::OnDeselect() {
    selected_ = false;
    ApplyTint();
}

void Selectable::Awake() {
    if (!targetGraphic.get()) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    auto& all = Registry();
    // The search keeps a control from being listed twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    // Selected while it was inactive (the selection event only reaches active objects): it is selected now.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        selected_ = true;
    ApplyTint();
}

void Selectable::OnDisable() {
    // Leaves the list before the selection is cleared, so a neighbour search started by that
    // change cannot return this control.
    std::erase(Registry(), this);
    pointerInside_ = 0;
    pointerDown_ = 0;
    if (selected_) {
        // Clears the event system's selection only while it still points here, so a selection that
        // has already moved on is kept.
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
        selected_ = false;
    }
    ApplyTint();
}

// The canvas groups above may change interactable at any time; the tint follows.
void Selectable::LateUpdate() {
    ApplyTint();
}

void Selectable::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("targetGraphic", targetGraphic);
}

}  // namespace eng
