#pragma once
// Selectable: the base of every UI control that the pointer can press and that keyboard or gamepad
// navigation can select (buttons, sliders). It tracks hover, press and selection, tints its target graphic
// for the state it is in, and finds its neighbour in a direction for navigation: the explicitly named one,
// or (automatic) the nearest interactable selectable whose centre lies that way on screen.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/UIEvents.h"

#include <vector>

namespace eng {

class Graphic;
class RectTransform;

struct Navigation {
    enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
    Mode mode = Mode::Automatic;
    // Explicit mode: the neighbours (null: nothing that way).
    Ref<class Selectable> selectOnUp;
    Ref<class Selectable> selectOnDown;
    Ref<class Selectable> selectOnLeft;
    Ref<class Selectable> selectOnRight;
};

// Tints multiplied into the target graphic's colour per state.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
    ENG_COMPONENT(Selectable)

    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Navigation navigation;
    ColorBlock colors;
    // The graphic tinted by state (its own Graphic when unset and there is one).
    Ref<Graphic> targetGraphic;

    // Every enabled selectable on an active object, in the order they were enabled.
    static const std::vector<Selectable*>& allSelectables();

    // interactable here and in every canvas group above.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_ > 0; }
    bool isPointerDown() const { return pointerDown_ > 0; }
    bool hasSelection() const { return selected_; }

    // Makes this the event system's selection.
    void Select();
    // The neighbour navigation reaches by moving that way (null: none).
    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;
    // Automatic search: the nearest interactable selectable (other than this) whose centre lies within 90
    // degrees of `direction` (screen space), preferring ones straight ahead.
    Selectable* FindSelectable(Vector2 direction) const;
    // The centre of the rectangle in screen pixels.
    Vector2 ScreenCenter() const;

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnMove(AxisEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

    Selectable() = default;
    Selectable(const Selectable& other);

protected:
    // Moves the selection to `next` when it is there and interactable.
    static void Navigate(AxisEventData& eventData, Selectable* next);
    void ApplyTint();

private:
    int pointerInside_ = 0;
    int pointerDown_ = 0;
    bool selected_ = false;
};

}  // namespace eng
