/*
 * Keeps a number within a range and shows it by moving the anchors of the fill and handle
 * rectangles. Pointer and move input both end in SetValue, which clamps, redraws and raises
 * onValueChanged only on a real change. Pointer positions become a fraction of the track first,
 * and reversed directions mirror that fraction both on input and in UpdateVisuals.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace eng {

// onValueChanged is not copied, so listeners of the original do not hear the copy.
Slider::Slider(const Slider& other)
    : Selectable(other),
      fillRect(other.fillRect),
      handleRect(other.handleRect),
      direction(other.direction),
      wholeNumbers(other.wholeNumbers),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      value_(other.value_) {}

float Slider::Clamp(float v) const {
    // NaN would pass through std::clamp and then differ from every earlier value, raising the
    // event on each set.
    if (std::isnan(v)) v = minValue_;
    // std::clamp needs its bounds in order, and minValue_ may be the larger one.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetRange(float minValue, float maxValue) {
    minValue_ = std::isfinite(minValue) ? minValue : 0.0f;
    maxValue_ = std::isfinite(maxValue) ? maxValue : 1.0f;
    // Fits the old value to the new range and may raise the event: 0.8 becomes 0.5 when the range
    // shrinks to 0..0.5.
    SetValue(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
    UpdateVisuals();
}

void Slider::SetValue(float value) {
    const float before = value_;
    SetValueWithoutNotify(value);
    if (value_ != before) onValueChanged(value_);
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0.0f;
    // Works for a descending range too: from 10 to 0, the value 2 gives (2 - 10) / (0 - 10) = 0.8.
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue_ + std::clamp(std::isnan(t) ? 0.0f : t, 0.0f, 1.0f) * (maxValue_ - minValue_));
}

void Slider::UpdateVisuals() {
    const int axis = horizontal() ? 0 : 1;
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        Vector2 lo{0.0f, 0.0f};
        Vector2 hi{1.0f, 1.0f};
        // At t = 0.3 the fill spans 0 to 0.3 of its parent, or 0.7 to 1 when reversed.
        if (reversed()) {
            lo[axis] = 1.0f - t;
        } else {
            hi[axis] = t;
        }
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 lo{0.0f, 0.0f};
        Vector2 hi{1.0f, 1.0f};
        const float at = reversed() ? 1.0f - t : t;
        // Both anchors meet at one point along the axis, so there the handle's size is its
        // sizeDelta alone; across the axis it spans the parent.
        lo[axis] = at;
        hi[axis] = at;
        handle->anchorMin = lo;
        handle->anchorMax = hi;
    }
}

// The track the value runs along: the handle's parent, else the fill's parent, else the slider itself.
void Slider::SetFromPointer(const PointerEventData& eventData) {
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.get()) track = h->parentRectTransform();
    if (!track) {
        if (RectTransform* f = fillRect.get()) track = f->parentRectTransform();
    }
    if (!track) track = GetComponent<RectTransform>();
    const Canvas* canvas = track ? track->rootCanvas() : nullptr;
    if (!canvas) return;
    const auto corners = track->GetCanvasCorners();
    const Vector2 lo = canvas->CanvasToScreenPoint({corners[0].x, corners[0].y});
    const Vector2 hi = canvas->CanvasToScreenPoint({corners[2].x, corners[2].y});
    const int axis = horizontal() ? 0 : 1;
    const float span = hi[axis] - lo[axis];
    if (span == 0.0f) return;
    // With the track from pixel 200 to 600, a pointer at 300 gives t = 0.25, or 0.75 when
    // reversed. Positions past the ends are clamped by SetNormalizedValue.
    float t = (eventData.position[axis] - lo[axis]) / span;
    if (reversed()) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    // The base counts the press and selects the slider; then the value jumps to the pointer
    // without waiting for a drag.
    Selectable::OnPointerDown(eventData);
    if (IsInteractable() && eventData.button == 0) SetFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsInteractable() && eventData.button == 0) SetFromPointer(eventData);
}

void Slider::OnMove(AxisEventData& eventData) {
    if (!IsInteractable()) {
        Selectable::OnMove(eventData);
        return;
    }
    const float step = wholeNumbers ? 1.0f : (maxValue_ - minValue_) * 0.1f;
    const bool alongAxis =
        horizontal() ? (eventData.moveDir == MoveDirection::Left || eventData.moveDir == MoveDirection::Right)
                     : (eventData.moveDir == MoveDirection::Up || eventData.moveDir == MoveDirection::Down);
    // Moves across the axis navigate as usual. In Explicit mode moves along it do too, so they
    // never change the value.
    if (!alongAxis || navigation.mode == Navigation::Mode::Explicit) {
        Selectable::OnMove(eventData);
        return;
    }
    const bool increase = eventData.moveDir == MoveDirection::Right || eventData.moveDir == MoveDirection::Up;
    // A reversed slider flips the sign: moving left on RightToLeft adds a step.
    SetValue(value_ + ((increase != reversed()) ? step : -step));
    // Marked used even when the value is already at its end, so the selection does not leave along
    // the axis.
    eventData.used = true;
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    // direction and the two rectangles are public and can change without a setter, so the anchors
    // are rewritten here each time.
    UpdateVisuals();
}

void Slider::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v.Field("fillRect", fillRect);
    v.Field("handleRect", handleRect);
    v.Field("direction", direction);
    float lo = minValue_, hi = maxValue_, val = value_;
    v.Field("minValue", lo);
    v.Field("maxValue", hi);
    v.Field("wholeNumbers", wholeNumbers);
    v.Field("value", val);
    minValue_ = lo;
    maxValue_ = hi;
    // Clamped last because Clamp reads the range and wholeNumbers visited above. No event is
    // raised; the anchors catch up in OnEnable or LateUpdate.
    value_ = Clamp(val);
}

}  // namespace eng
