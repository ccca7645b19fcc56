#pragma once
// Slider: a value between minValue and maxValue shown by a fill rectangle (stretched from the start of the
// slider's track to the value) and a handle (placed at the value). Dragging on the slider, or moving the
// selection along its axis, changes the value; onValueChanged follows every change.

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace eng {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
    ENG_COMPONENT(Slider)

    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    bool wholeNumbers = false;

    Event<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetRange(float minValue, float maxValue);
    float value() const { return value_; }
    // Clamped to the range (rounded for whole numbers; NaN counts as minValue); raises onValueChanged when
    // the value changes.
    void SetValue(float value);
    // The same without the notification.
    void SetValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    // Puts the fill and the handle where the value says.
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;
    void OnEnable() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

    Slider() = default;
    Slider(const Slider& other);

private:
    bool horizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    float Clamp(float v) const;
    void SetFromPointer(const PointerEventData& eventData);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float value_ = 0.0f;
};

}  // namespace eng
