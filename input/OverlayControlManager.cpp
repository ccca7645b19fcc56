/*
 * Fades the touch overlay in, hides it at once, and passes show, hint and sliding settings on to
 * the controls it lists. Pad changes arrive from QMInputManager through a subscription that Update
 * keeps trying to make, and OnDisable undoes. Paths that change the visibility of the whole
 * overlay first stop the running fade, since two writers of the same alpha would fight. Single
 * controls have canvas groups of their own to switch, so their state is separate from that of the
 * overlay.
 */
#include "input/OverlayControlManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "input/OnScreenStickAxis.h"
#include "input/OverlayControlItem.h"
#include "input/QMInputManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace Quillmarch::Input {

eng::Ref<OverlayControlManager> OverlayControlManager::current_;

namespace {

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

std::string ActionText(const eng::InputActionReference* action) {
    return action ? action->name() : std::string("null");
}

}  // namespace

void OverlayControlManager::ControlItem::Fields(eng::FieldVisitor& v) {
    v.Value("inputAction", inputAction.name());
    v.Field("item", item);
}

OverlayControlManager* OverlayControlManager::Current() {
    return current_.get();
}

void OverlayControlManager::Awake() {
    eng::Log::Info("-- OverlayControlManager -- Awake", gameObject());
    if (startEnabled) {
        EnableAndShow();
    } else {
        DisableAndHide();
    }
}

void OverlayControlManager::OnEnable() {
    current_ = this;
    SubscribeIfPossible();
}

void OverlayControlManager::OnDisable() {
    StopShowRoutine();
    // The token is only meaningful to the manager that issued it, so the one remembered in
    // subscribedTo_ is used, not the present instance.
    if (QMInputManager* manager = subscribedTo_.get()) manager->OnGamepadStatusChanged -= gamepadToken_;
    subscribedTo_ = nullptr;
    gamepadToken_ = 0;
    // Another overlay enabled in the meantime has replaced current_ and must stay.
    if (current_.get() == this) current_ = nullptr;
}

// The gamepad detection may come to life after the overlay (its object is created elsewhere, or later in
// the same scene): subscribe as soon as it exists rather than reaching through a missing instance.
void OverlayControlManager::SubscribeIfPossible() {
    QMInputManager* manager = QMInputManager::Instance();
    if (!manager || subscribedTo_.get() == manager) return;
    // A different manager has taken over; leaving the old one first avoids being told of changes
    // by both.
    if (QMInputManager* old = subscribedTo_.get()) old->OnGamepadStatusChanged -= gamepadToken_;
    // The += runs first and its result, the token, is what gets stored. The handler resolves its
    // reference on each call and does nothing once that gives null.
    gamepadToken_ = manager->OnGamepadStatusChanged +=
        [self = eng::Ref<OverlayControlManager>(this)](bool physical) {
            if (OverlayControlManager* overlay = self.get()) overlay->OnGamepadStatusChanged(physical);
        };
    subscribedTo_ = manager;
}

void OverlayControlManager::Update() {
    // Returns early while the subscription is current, so the repeated call only does work when a
    // manager appears or changes.
    SubscribeIfPossible();
}

void OverlayControlManager::StopShowRoutine() {
    if (_routineShow.valid()) StopRoutine(_routineShow);
    _routineShow = {};
}

void OverlayControlManager::HideAtOnce() {
    if (eng::CanvasGroup* group = canvasGroup.get()) {
        group->SetAlpha(0.0f);
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void OverlayControlManager::EnableAndShow() {
    eng::Log::Info("OverlayControl -- EnableAndShow. State exists", gameObject());
    QMInputManager* manager = QMInputManager::Instance();
    const bool physical = manager && manager->IsPhysicalGamepadConnected();
    eng::Log::Info(fmt::format("OverlayControl -- EnableAndShow. Physical Connected: {}", BoolText(physical)),
                   gameObject());
    // With a pad in use the fade is stopped and the group is left as it stands.
    if (physical) {
        eng::Log::Info("OverlayControl -- EnableAndShow: Aborting, gamepad connected", gameObject());
        StopShowRoutine();
        return;
    }
    StopShowRoutine();
    // Starts only on an active object. The fade goes on from the present alpha, so an overlay at
    // 0.6 needs just 0.1 s more.
    if (gameObject()->activeInHierarchy()) _routineShow = StartRoutine(ShowRoutine());
}

eng::Routine OverlayControlManager::ShowRoutine() {
    eng::CanvasGroup* group = canvasGroup.get();
    if (!group) co_return;
    // Input is accepted from the start of the fade, not only at its end.
    group->interactable = true;
    group->blocksRaycasts = true;
    // A quarter of a second from transparent.
    while (group->alpha() < 1.0f) {
        co_await eng::NextFrame{};
        // Looked up again after each wait, because the group may have gone between frames.
        group = canvasGroup.get();
        if (!group) co_return;
        // At 4 per second a frame of 0.05 s adds 0.2, so five such frames lead from 0 to 1; the
        // min stops a long frame at 1.
        group->SetAlpha(std::min(group->alpha() + 4.0f * eng::Time::deltaTime(), 1.0f));
    }
    group->SetAlpha(1.0f);
    group->interactable = true;
    group->blocksRaycasts = true;
}

void OverlayControlManager::DisableAndHide() {
    StopShowRoutine();
    HideAtOnce();
}

void OverlayControlManager::OnGamepadStatusChanged(bool physicalInUse) {
    eng::Log::Info(std::string("OverlayControlManager - OnGamepadStateChanged ") + BoolText(physicalInUse),
                   gameObject());
    StopShowRoutine();
    if (physicalInUse) {
        HideAtOnce();
        return;
    }
    // Runs before the fade, so the right controls are already chosen when the overlay appears.
    if (recomputeVisibleControls) recomputeVisibleControls();
    const eng::CanvasGroup* group = canvasGroup.get();
    // A fade stopped above left the alpha below 1 and is resumed here; an overlay fully shown is
    // left alone.
    if (group && (group->alpha() < 1.0f || !group->interactable)) EnableAndShow();
}

bool OverlayControlManager::Matches(const ControlItem& control,
                                    const eng::InputActionReference* action) const {
    // The null test comes first, both to make null match every control and to guard the
    // dereference.
    return !action || control.inputAction.SameAction(*action);
}

void OverlayControlManager::SetControlAsVisible(const eng::InputActionReference* action, bool visible) {
    eng::Log::Info(fmt::format("Show Control as visible {} {}", ActionText(action), BoolText(visible)),
                   gameObject());
    // Several entries may share an action, so the loop does not stop at the first match. Entries
    // without an item are skipped.
    for (ControlItem& control : controlItems) {
        OverlayControlItem* item = control.item.get();
        if (!item || !Matches(control, action)) continue;
        if (visible) {
            item->ShowControlItem();
        } else {
            item->HideControlItem();
        }
    }
}

void OverlayControlManager::SetControlAnimationHint(const eng::InputActionReference* action, bool visible) {
    eng::Log::Info(fmt::format("Show Control Hint as visible {} {}", ActionText(action), BoolText(visible)),
                   gameObject());
    for (ControlItem& control : controlItems) {
        OverlayControlItem* item = control.item.get();
        if (item && Matches(control, action)) item->AnimateHint(visible);
    }
}

bool OverlayControlManager::IsUsingSlidingJoysticks() const {
    // The cast gives null for an empty entry or another kind of control, so those do not count,
    // and an empty list gives false. One sliding stick is enough for true.
    return std::any_of(controlItems.begin(), controlItems.end(), [](const ControlItem& control) {
        const auto* stick = dynamic_cast<const arcade::quill::OnScreenStickAxis*>(control.item.get());
        return stick && stick->allowThumbSlide;
    });
}

void OverlayControlManager::SetSlidingJoysticks(bool sliding) {
    for (ControlItem& control : controlItems) {
        if (auto* stick = dynamic_cast<arcade::quill::OnScreenStickAxis*>(control.item.get()))
            stick->allowThumbSlide = sliding;
    }
}

void OverlayControlManager::Fields(eng::FieldVisitor& v) {
    v.Field("startEnabled", startEnabled);
    v.Field("canvasGroup", canvasGroup);
    v.Field("controlItems", controlItems);
}

}  // namespace Quillmarch::Input
