#pragma once
// EventSystem: routes pointer, navigation, submit and cancel input to the UI. One is current (the most
// recently enabled); it runs every frame in its Update.
//
// Pointers: each pointer (the mouse and every touch id) keeps its own state. A press goes to the nearest
// object above the top graphic under it that takes presses; that object holds the pointer's capture and
// receives its release and drag events wherever the pointer goes; a click follows when the release is over
// the same clickable object. Hover (enter / exit) follows the mouse, and a finger while it is down; a
// finger that lifts exits everything it entered.
//
// Navigation: arrow keys, the gamepad's d-pad and left stick move the selection (repeating while held);
// Enter and the gamepad's south button submit; Escape and the east button cancel. The current selection
// and what each pointer hovers are readable by game code.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UIEvents.h"

#include <map>
#include <vector>

namespace eng {

class GameObject;

class EventSystem : public Behaviour {
    ENG_COMPONENT(EventSystem)

    // Selected when navigation or a submit press starts while nothing is selected.
    Ref<GameObject> firstSelectedGameObject;
    bool sendNavigationEvents = true;
    // Pixels a pressed pointer must travel before a drag begins.
    float pixelDragThreshold = 10.0f;
    // Seconds (real time) before a held direction repeats, and between repeats.
    float repeatDelay = 0.5f;
    float repeatRate = 0.1f;

    // The current event system, or null.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old selection and selects the new one (null selects nothing). Ignored while a change
    // of selection is being announced.
    void SetSelectedGameObject(GameObject* selected);
    bool alreadySelecting() const { return selecting_; }

    // The object under a pointer (the top raycast hit at its last position), or null.
    GameObject* hoveredGameObject(int pointerId = PointerEvent::kMousePointerId) const;
    // Whether the pointer is over any UI graphic that takes hits.
    bool IsPointerOverGameObject(int pointerId = PointerEvent::kMousePointerId) const;
    // The pointer's state, or null for a pointer never seen (touches are forgotten once lifted).
    const PointerEventData* pointerData(int pointerId) const;
    // The object of the top graphic that takes hits at a screen position (pixels, origin bottom-left).
    static GameObject* Raycast(Vector2 screenPosition);

    // One pointer change (the Update feeds the input system's pointer events through here).
    void ProcessPointerEvent(const PointerEvent& event);
    // Navigation as the Update reads it from the keyboard and gamepads.
    void Move(MoveDirection direction);
    void Submit();
    void Cancel();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

    EventSystem() = default;
    EventSystem(const EventSystem& other);

private:
    struct PointerState {
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;  // the entered objects, deepest first
        Ref<GameObject> clickTarget;
        bool pressed = false;
    };
    void UpdateHover(PointerState& state, GameObject* target);
    void PressPointer(PointerState& state, GameObject* hit);
    void ReleasePointer(PointerState& state, GameObject* hit, bool canceled);
    void ReadNavigation();

    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::map<int, PointerState> pointers_;
    MoveDirection heldDirection_ = MoveDirection::None;
    float nextRepeat_ = 0.0f;
    bool submitHeld_ = false;
    bool cancelHeld_ = false;
};

}  // namespace eng
