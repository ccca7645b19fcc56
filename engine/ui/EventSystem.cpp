/*
 * Turns pointer events and polled keyboard and gamepad state into handler calls on UI objects. For
 * each pointer event a raycast finds the object hit, hover is brought up to date, and a press
 * records the targets that later drags and the release use; this state is kept per pointer id
 * between events. Pointer presses, clicks and drags look for a handler up through the parents,
 * while moves, submits and cancels go to the selected object alone. Several systems can be
 * enabled, but only the last one enabled processes input.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/input/InputDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawList.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> all;
    return all;
}

// The handlers of type H on one object (enabled behaviours on active objects only).
template <class H>
std::vector<H*> HandlersOn(GameObject* go) {
    std::vector<H*> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (Component* c : go->GetAllComponents()) {
        auto* h = dynamic_cast<H*>(c);
        if (!h) continue;
        // A component that is not a Behaviour has no enabled flag to test and counts as enabled.
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->enabled()) continue;
        out.push_back(h);
    }
    return out;
}

// The nearest object, from `start` up through its parents, with a handler of type H; null when none.
template <class H>
GameObject* FindHandler(GameObject* start) {
    for (GameObject* go = start; go;
         go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr) {
        // An object whose handlers are all disabled is passed over, so the event can reach a
        // parent instead.
        if (!HandlersOn<H>(go).empty()) return go;
    }
    return nullptr;
}

// Sends to the handlers on exactly this object.
template <class H, class F>
bool Send(GameObject* go, F&& call) {
    // The list is complete before the first call, so handlers that a call adds to the object wait
    // for the next event.
    const std::vector<H*> handlers = HandlersOn<H>(go);
    for (H* h : handlers) call(*h);
    return !handlers.empty();
}

// Sends to the nearest handling object at or above `start`; returns it.
template <class H, class F>
GameObject* SendUp(GameObject* start, F&& call) {
    GameObject* target = FindHandler<H>(start);
    if (target) Send<H>(target, call);
    return target;
}

std::vector<GameObject*> Chain(GameObject* go) {
    std::vector<GameObject*> chain;
    // Runs from the object itself to its root; null gives an empty chain, which UpdateHover takes
    // as leaving everything.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) chain.push_back(t->gameObject());
    return chain;
}

}  // namespace

// Copies the settings only. Pointers, selection and held-key state start from their defaults, so a
// copy does not take over a press in progress.
EventSystem::EventSystem(const EventSystem& other)
    : Behaviour(other),
      firstSelectedGameObject(other.firstSelectedGameObject),
      sendNavigationEvents(other.sendNavigationEvents),
      pixelDragThreshold(other.pixelDragThreshold),
      repeatDelay(other.repeatDelay),
      repeatRate(other.repeatRate) {}

EventSystem* EventSystem::current() {
    // When the newest system is disabled, the one enabled before it becomes current again.
    return Systems().empty() ? nullptr : Systems().back();
}

void EventSystem::OnEnable() {
    // Erasing first keeps a single entry and moves a system that is enabled again to the end,
    // which makes it current.
    std::erase(Systems(), this);
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(Systems(), this);
    for (auto& [id, state] : pointers_) {
        // A press in progress ends as cancelled: its handlers get the up and any end of drag, but
        // no click. The hover exits follow, and the entries are cleared only after the loop
        // because the handlers receive references into them.
        if (state.pressed) ReleasePointer(state, nullptr, true);
        UpdateHover(state, nullptr);
    }
    pointers_.clear();
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    // Select and deselect handlers run inside this method; a selection change they ask for is
    // ignored instead of nesting.
    if (selecting_) return;
    if (selected == selected_.get()) return;
    selecting_ = true;
    GameObject* old = selected_.get();
    // Stored before the handlers run, so even OnDeselect already sees the new selection.
    selected_ = selected;
    if (old) Send<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (selected) Send<ISelectHandler>(selected, [](ISelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

GameObject* EventSystem::Raycast(Vector2 screenPosition) {
    std::vector<Canvas*> canvases = CollectRootCanvases();
    // Later canvases draw on top: test them first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        // Canvases drawn into a camera's texture are not on the screen where the pointer is.
        if (canvas->renderMode == RenderMode::ScreenSpaceCamera && canvas->worldCamera.get() &&
            canvas->worldCamera->targetTexture)
            continue;
        const UICanvasDraw draw = BuildCanvasDraw(*canvas, false);
        // Hit areas are tested from the last to the first, the same order as the canvases, so the
        // later of two overlapping areas wins.
        for (auto hit = draw.hits.rbegin(); hit != draw.hits.rend(); ++hit) {
            if (hit->Contains(screenPosition)) return hit->graphic->gameObject();
        }
    }
    return nullptr;
}

GameObject* EventSystem::hoveredGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // Gives the deepest object hit, not the parent that may handle its events.
    return it == pointers_.end() ? nullptr : it->second.data.pointerEnter.get();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    return hoveredGameObject(pointerId) != nullptr;
}

const PointerEventData* EventSystem::pointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // Points into the stored entry, so it must not be kept: the entry goes away when a touch ends
    // or the system is disabled.
    return it == pointers_.end() ? nullptr : &it->second.data;
}

// Only the difference between the old and new parent chains gets events. Moving from child B to
// child C of the same panel sends an exit to B and an enter to C, and nothing to the panel.
void EventSystem::UpdateHover(PointerState& state, GameObject* target) {
    state.data.pointerEnter = target;
    const std::vector<GameObject*> next = Chain(target);
    // Exit what is no longer under the pointer (deepest first), then enter what is new (outermost first).
    std::vector<Ref<GameObject>> kept;
    for (const Ref<GameObject>& old : state.hovered) {
        GameObject* go = old.get();
        // A reference that no longer resolves is dropped without an exit.
        if (!go) continue;
        if (std::find(next.begin(), next.end(), go) != next.end()) {
            kept.push_back(old);
            continue;
        }
        Send<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(state.data); });
    }
    std::vector<Ref<GameObject>> hovered;
    for (auto it = next.rbegin(); it != next.rend(); ++it) {
        GameObject* go = *it;
        const bool already =
            std::any_of(kept.begin(), kept.end(), [&](const Ref<GameObject>& r) { return r.get() == go; });
        if (!already)
            Send<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(state.data); });
    }
    // Stored deepest first, the order in which the next call sends the exits.
    for (GameObject* go : next) hovered.emplace_back(go);
    state.hovered = std::move(hovered);
}

void EventSystem::PressPointer(PointerState& state, GameObject* hit) {
    PointerEventData& d = state.data;
    d.pressPosition = d.position;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    d.used = false;
    state.pressed = true;
    // A press outside the selection's object deselects it (a selectable pressed selects itself).
    GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
    // Comes before the down handlers so that whatever they select stays selected.
    if (selected_.get() && downTarget != selected_.get() && clickTarget != selected_.get())
        SetSelectedGameObject(nullptr);
    if (downTarget)
        Send<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // With no down handler the click target stands in, so the release still has an object to send
    // the up to.
    d.pointerPress = downTarget ? downTarget : clickTarget;
    state.clickTarget = clickTarget;
    // Looked up separately from the press target: a button inside a scrolling area can take the
    // press while the area takes the drag.
    d.pointerDrag = FindHandler<IDragHandler>(hit);
}

void EventSystem::ReleasePointer(PointerState& state, GameObject* hit, bool canceled) {
    PointerEventData& d = state.data;
    state.pressed = false;
    // The up goes to the object that was pressed, wherever the pointer is now.
    if (GameObject* press = d.pointerPress.get())
        Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickHere = FindHandler<IPointerClickHandler>(hit);
    // Compares the handling objects, not the exact hits: a press on a button's label and a release
    // on its background both resolve to the button. Having dragged does not rule out the click as
    // long as eligibleForClick is still set.
    if (!canceled && d.eligibleForClick && clickHere && clickHere == state.clickTarget.get()) {
        const double now = Time::realtimeSinceStartup();
        // Each gap is measured from the previous click, so clicks 0.2 s apart count 1, 2, 3, and a
        // gap of 0.3 s or more starts again at 1.
        d.clickCount = (now - d.clickTime < 0.3) ? d.clickCount + 1 : 1;
        d.clickTime = now;
        Send<IPointerClickHandler>(clickHere, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    if (d.dragging) {
        if (GameObject* drag = d.pointerDrag.get())
            Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
    // Cleared only after the calls above, whose handlers can still read the drag state and the
    // targets.
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
    state.clickTarget = nullptr;
}

void EventSystem::ProcessPointerEvent(const PointerEvent& event) {
    auto [it, inserted] = pointers_.try_emplace(event.pointerId);
    PointerState& state = it->second;
    PointerEventData& d = state.data;
    const Vector2 position{event.x, event.y};
    // A pointer's first event has no earlier position, so its delta is zero instead of a jump from
    // the default one.
    d.delta = inserted ? Vector2::zero() : position - d.position;
    d.position = position;
    d.pointerId = event.pointerId;
    d.isTouch = event.isTouch;
    d.button = event.button;
    GameObject* hit = Raycast(position);

    switch (event.type) {
        case PointerEvent::Type::Down:
            UpdateHover(state, hit);
            // A second button going down during a press keeps the first press's targets and start
            // position.
            if (!state.pressed) PressPointer(state, hit);
            break;
        case PointerEvent::Type::Move:
            // A finger that is not down hovers nothing; the mouse always hovers.
            if (!event.isTouch || state.pressed) UpdateHover(state, hit);
            if (state.pressed && d.pointerDrag.get()) {
                const Vector2 moved = d.position - d.pressPosition;
                const float threshold = d.useDragThreshold ? pixelDragThreshold : 0.0f;
                // Distance is taken from the press position, not from the last event. With a
                // threshold of 10, a move by (6, 8) has length 10 and starts the drag; with the
                // threshold switched off, the first move does.
                if (!d.dragging && std::sqrt(moved.x * moved.x + moved.y * moved.y) >= threshold) {
                    d.dragging = true;
                    Send<IBeginDragHandler>(d.pointerDrag.get(),
                                            [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
                }
                // Not an else branch: the event that begins a drag also delivers its first OnDrag.
                if (d.dragging)
                    Send<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
            }
            break;
        case PointerEvent::Type::Up:
        case PointerEvent::Type::Cancel:
            if (state.pressed) ReleasePointer(state, hit, event.type == PointerEvent::Type::Cancel);
            if (event.isTouch) {
                UpdateHover(state, nullptr);
                // Must come last, since state and d refer to this entry. The next touch with this
                // id starts afresh.
                pointers_.erase(it);
            } else {
                UpdateHover(state, hit);
            }
            break;
    }
}

void EventSystem::Move(MoveDirection direction) {
    if (direction == MoveDirection::None) return;
    GameObject* selected = selected_.get();
    // With no active selection the input is used up by selecting the first object, and no move is
    // sent.
    if (!selected || !selected->activeInHierarchy()) {
        if (GameObject* first = firstSelectedGameObject.get(); first && first->activeInHierarchy())
            SetSelectedGameObject(first);
        return;
    }
    AxisEventData data;
    data.moveDir = direction;
    data.moveVector = direction == MoveDirection::Left    ? Vector2{-1, 0}
                      : direction == MoveDirection::Right ? Vector2{1, 0}
                      : direction == MoveDirection::Up    ? Vector2{0, 1}
                                                          : Vector2{0, -1};
    Send<IMoveHandler>(selected, [&](IMoveHandler& h) {
        // Once a handler marks the data as used, the remaining ones on the object are skipped.
        if (!data.used) h.OnMove(data);
    });
}

void EventSystem::Submit() {
    GameObject* selected = selected_.get();
    if (!selected || !selected->activeInHierarchy()) {
        // As with a move: the first press with nothing selected only selects the first object.
        if (GameObject* first = firstSelectedGameObject.get(); first && first->activeInHierarchy())
            SetSelectedGameObject(first);
        return;
    }
    Send<ISubmitHandler>(selected, [](ISubmitHandler& h) { h.OnSubmit(); });
}

void EventSystem::Cancel() {
    // Unlike Submit, does nothing when there is no selection; an inactive one yields no handlers.
    if (GameObject* selected = selected_.get())
        Send<ICancelHandler>(selected, [](ICancelHandler& h) { h.OnCancel(); });
}

void EventSystem::ReadNavigation() {
    MoveDirection direction = MoveDirection::None;
    bool submit = false;
    bool cancel = false;
    if (const Keyboard* kb = InputSystem::keyboard()) {
        // Later checks overwrite earlier ones, so Left and Up held together give Up, and a gamepad
        // direction replaces the keyboard's.
        if (kb->IsPressed(Key::LeftArrow)) direction = MoveDirection::Left;
        if (kb->IsPressed(Key::RightArrow)) direction = MoveDirection::Right;
        if (kb->IsPressed(Key::UpArrow)) direction = MoveDirection::Up;
        if (kb->IsPressed(Key::DownArrow)) direction = MoveDirection::Down;
        submit = kb->IsPressed(Key::Enter) || kb->IsPressed(Key::NumpadEnter);
        cancel = kb->IsPressed(Key::Escape);
    }
    for (const Gamepad* pad : InputSystem::gamepads()) {
        const GamepadState s = pad->current();
        // The stick counts only beyond half its travel, which keeps small deflections from moving
        // the selection.
        if (s.IsPressed(GamepadButton::DpadLeft) || s.leftStickX < -0.5f) direction = MoveDirection::Left;
        if (s.IsPressed(GamepadButton::DpadRight) || s.leftStickX > 0.5f) direction = MoveDirection::Right;
        if (s.IsPressed(GamepadButton::DpadUp) || s.leftStickY > 0.5f) direction = MoveDirection::Up;
        if (s.IsPressed(GamepadButton::DpadDown) || s.leftStickY < -0.5f) direction = MoveDirection::Down;
        submit = submit || s.IsPressed(GamepadButton::South);
        cancel = cancel || s.IsPressed(GamepadButton::East);
    }
    const float now = Time::realtimeSinceStartup();
    // A new direction moves at once, even without a release in between; a held one waits
    // repeatDelay and then moves every repeatRate. With 0.5 and 0.1 the moves come at about 0, 0.5
    // and 0.6 s, at most one per update.
    if (direction != heldDirection_) {
        heldDirection_ = direction;
        if (direction != MoveDirection::None) {
            Move(direction);
            nextRepeat_ = now + repeatDelay;
        }
    } else if (direction != MoveDirection::None && now >= nextRepeat_) {
        Move(direction);
        nextRepeat_ = now + repeatRate;
    }
    // Fires only on the change from released to held, so holding the key does not submit again.
    if (submit && !submitHeld_) Submit();
    if (cancel && !cancelHeld_) Cancel();
    submitHeld_ = submit;
    cancelHeld_ = cancel;
}

void EventSystem::Update() {
    // Without this, two enabled systems would both deliver the same events.
    if (current() != this) return;
    // Pointers go first, so navigation in the same update starts from the selection a press has
    // just made.
    for (const PointerEvent& event : InputSystem::pointerEventsThisUpdate()) ProcessPointerEvent(event);
    if (sendNavigationEvents) ReadNavigation();
}

void EventSystem::Fields(FieldVisitor& v) {
    v.Field("firstSelectedGameObject", firstSelectedGameObject);
    v.Field("sendNavigationEvents", sendNavigationEvents);
    v.Field("pixelDragThreshold", pixelDragThreshold);
    // Visits the reference directly, so a selection written here calls no select or deselect
    // handlers.
    v.Field("currentSelectedGameObject", selected_);
}

}  // namespace eng
