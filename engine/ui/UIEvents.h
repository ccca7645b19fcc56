#pragma once
// The records and handler interfaces of UI events. A component takes an event by deriving from the
// handler interface; the event system sends each event to the nearest object, from the hit object up
// through its parents, that has a handler for it (the first such object takes it alone).

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace eng {

class GameObject;

enum class MoveDirection { Left, Up, Right, Down, None };

// One pointer's state as its events see it. Positions are screen pixels, origin bottom-left.
struct PointerEventData {
    // Touches keep their touch id (>= 0); the mouse is PointerEvent::kMousePointerId. Never -1.
    int pointerId = 0;
    bool isTouch = false;
    int button = 0;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    // The object under the pointer now (the raycast's hit), the object that took the press (it receives
    // the release and the drag: it holds the pointer's capture), and the one being dragged.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    // A pointer-down handler clears it to receive drags from the first movement on (on-screen sticks).
    bool useDragThreshold = true;
    bool eligibleForClick = false;
    double clickTime = 0.0;
    int clickCount = 0;
    // Set by a handler that consumed the event.
    bool used = false;
};

// Keyboard and gamepad navigation and the submit / cancel presses.
struct AxisEventData {
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector;
    bool used = false;
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
struct IMoveHandler {
    virtual ~IMoveHandler() = default;
    virtual void OnMove(AxisEventData& eventData) = 0;
};
struct ISubmitHandler {
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};
struct ICancelHandler {
    virtual ~ICancelHandler() = default;
    virtual void OnCancel() = 0;
};

}  // namespace eng
