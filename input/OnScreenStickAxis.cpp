/*
 * Turns finger movement into one stick value for the virtual gamepad and moves the thumb and base
 * rectangles to match. In both sticks a press claims the pointer id and sets the centre, a drag by
 * that pointer sends its offset from the centre through StickValue to WriteAxis, and the release
 * writes 0 and frees the id. Positions are in the space of handleParent, which Awake looks up. The
 * centre, startLocal, can move during a drag, so press and drag share it. The one-axis stick keeps
 * to an allowed area and ends with a release routine; the floating one has no area and hides at
 * once.
 */
#include "input/OnScreenStickAxis.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "input/HapticFeedbackCaller.h"
#include "input/VirtualInputGamepad.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace arcade::quill {
namespace {

using Quillmarch::Input::VirtualInputGamepad;

int SignOf(float v) {
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// The rectangle on the parent of `child`, or null.
eng::RectTransform* ParentRect(eng::RectTransform* child) {
    // A child at the root has no parent transform and gives null. The drag handlers then return
    // without writing a value, as they have no space to convert the screen point into.
    if (!child) return nullptr;
    eng::Transform* parent = child->transform()->parent();
    return parent ? parent->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
}

eng::Vector2 PositionOf(const eng::Ref<eng::RectTransform>& rect) {
    const eng::RectTransform* r = rect.get();
    return r ? r->localPositionInParent() : eng::Vector2{};
}

void Place(const eng::Ref<eng::RectTransform>& rect, eng::Vector2 position) {
    // A missing rectangle is skipped, so a stick without a base still moves its thumb.
    if (eng::RectTransform* r = rect.get()) r->SetLocalPositionInParent(position);
}

// Writes a stick value into the virtual gamepad: thrust for a vertical stick, steering for a horizontal one.
void WriteAxis(Axis axis, float value) {
    VirtualInputGamepad* pad = VirtualInputGamepad::Instance();
    // Without a virtual gamepad the value is dropped, not kept for later; the next pointer event
    // writes a fresh one.
    if (!pad || !pad->VirtualGamepad()) return;
    if (axis == Axis::Vertical) {
        pad->SetBoatThrust(value);
    } else {
        pad->SetLeftStickX(value);
    }
}

}  // namespace

float ReleaseEase(float t) {
    const float c = eng::Mathf::Clamp01(t);
    // Fast at first, slow towards the end: t = 0.5 already gives 1 - 0.25 = 0.75.
    return eng::Mathf::Clamp01(1.0f - (1.0f - c) * (1.0f - c));
}

float StickValue(float offset, float deadZone, float range) {
    // The negated comparisons also turn a NaN offset or range into 0, and the range test keeps the
    // division below from a zero divisor. With dead zone 5 and range 20, an offset of 4 gives 0,
    // 10 gives 0.5 and 30 is clamped to 1. The dead zone is not subtracted, so just past 5 the
    // value starts near 0.25.
    if (!(std::fabs(offset) > deadZone) || !(range > 0.0f)) return 0.0f;
    return std::clamp(offset / range, -1.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------- one-axis stick

void OnScreenStickAxis::Awake() {
    handleParent = ParentRect(handle.get());
    if (const eng::RectTransform* base = handleMovement.get()) {
        const eng::Vector2 size = base->size();
        // Full deflection is half the base's extent along the axis: a vertical stick on a base 160
        // high gets a range of 80. Without a base the range from the fields stays.
        movementRange = 0.5f * (axis == Axis::Vertical ? size.y : size.x);
    }
}

void OnScreenStickAxis::InitialContextSetup() {
    // The flag is set only at the end, so a press made while the area or the parent is missing
    // leaves it clear and the next press tries again.
    if (_initialContextSetupDone) return;
    const eng::RectTransform* area = handleAllowedArea.get();
    const eng::RectTransform* parent = handleParent.get();
    if (!area || !parent) return;
    const std::array<eng::Vector3, 4> corners = area->GetCanvasCorners();
    // The corners go through canvas space into the parent's local space, the one that startLocal
    // and the finger points use.
    for (size_t i = 0; i < corners.size(); ++i) _corners[i] = parent->CanvasToLocalPoint(corners[i]);
    // Taking the minimum and maximum over the corners makes their order irrelevant, and a rotated
    // area gives its bounding box.
    limitHandleLeft = limitHandleRight = _corners[0].x;
    limitHandleBottom = limitHandleTop = _corners[0].y;
    for (const eng::Vector2& c : _corners) {
        limitHandleLeft = std::min(limitHandleLeft, c.x);
        limitHandleRight = std::max(limitHandleRight, c.x);
        limitHandleBottom = std::min(limitHandleBottom, c.y);
        limitHandleTop = std::max(limitHandleTop, c.y);
    }
    _initialContextSetupDone = true;
}

float OnScreenStickAxis::Alpha() const {
    const eng::CanvasGroup* group = canvasGroup.get();
    return group ? group->alpha() : 1.0f;
}

void OnScreenStickAxis::SetAlpha(float alpha) {
    if (eng::CanvasGroup* group = canvasGroup.get()) group->SetAlpha(alpha);
}

void OnScreenStickAxis::WriteValue(float value) const {
    WriteAxis(axis, value);
}

void OnScreenStickAxis::OnPointerDown(eng::PointerEventData& eventData) {
    // One finger owns the stick; further presses are ignored until it lifts.
    if (activePointerId != -1) return;
    // The stick follows the finger from its first movement on.
    eventData.useDragThreshold = false;
    activePointerId = eventData.pointerId;
    InitialContextSetup();
    // A release routine still running would go on overwriting the alpha and the positions set
    // below.
    if (_routineRelease.valid()) StopRoutine(_routineRelease);
    _routineRelease = {};
    SetAlpha(1.0f);
    if (const eng::RectTransform* parent = handleParent.get())
        parent->ScreenPointToLocalPoint(eventData.position, startLocal);
    // Along the axis the centre stays one range inside the allowed area.
    if (axis == Axis::Horizontal) {
        // With limits 0 and 200 and range 20, a touch at 5 gives a centre of 20 and one at 195
        // gives 180. The max comes last, so in an area narrower than two ranges the left limit
        // decides, or the bottom one for a vertical stick.
        startLocal.x = std::min(startLocal.x, limitHandleRight - movementRange);
        startLocal.x = std::max(startLocal.x, limitHandleLeft + movementRange);
    } else {
        startLocal.y = std::min(startLocal.y, limitHandleTop - movementRange);
        startLocal.y = std::max(startLocal.y, limitHandleBottom + movementRange);
    }
    if (hapticFeedbackEnabled) HapticFeedbackCaller::SendVibration();
    // Starting from 0 makes the first move out of the dead zone count as a change of direction.
    _lastIntValue = 0;
    Place(handle, startLocal);
    Place(handleMovement, startLocal);
}

void OnScreenStickAxis::OnDrag(eng::PointerEventData& eventData) {
    // The second test covers an event whose own id is -1, which would otherwise match the free
    // state.
    if (eventData.pointerId != activePointerId || activePointerId == -1) return;
    const eng::RectTransform* parent = handleParent.get();
    eng::Vector2 p;
    if (!parent || !parent->ScreenPointToLocalPoint(eventData.position, p)) return;
    // 1. Into the allowed area.
    p.y = std::max(std::min(p.y, limitHandleTop), limitHandleBottom);
    // A finger beyond the area acts as if it were on the edge, so neither the thumb nor a sliding
    // centre follows it outside.
    p.x = std::max(std::min(p.x, limitHandleRight), limitHandleLeft);
    // 2. The offset from the centre as it was before this step.
    const eng::Vector2 d = p - startLocal;
    const bool horizontal = axis == Axis::Horizontal;
    const float along = horizontal ? d.x : d.y;
    // 3. Sliding: the centre follows the finger to one range away.
    if (allowThumbSlide && std::fabs(along) > movementRange) {
        // With centre 100, range 20 and the finger at 130, the centre moves to 110. The other
        // coordinate goes straight to the finger's.
        if (horizontal) {
            startLocal.x = p.x - eng::Mathf::Sign(d.x) * movementRange;
            startLocal.y = p.y;
        } else {
            startLocal.y = p.y - eng::Mathf::Sign(d.y) * movementRange;
            startLocal.x = p.x;
        }
    }
    // 4-5. The value, written to the virtual gamepad.
    const float value = StickValue(along, deadZone, movementRange);
    // The offset was measured before the centre slid, which gives the same full value: 30 / 20 is
    // clamped to 1, as the 20 / 20 left after the slide would be.
    WriteValue(value);
    // 6. A pulse when the direction changes.
    const int sign = SignOf(value);
    // Zero counts as a direction of its own: going from 0.5 through the dead zone to -0.5 gives
    // the signs 1, 0, -1 and so two changes.
    if (sign != _lastIntValue) {
        if (!horizontal) eng::Log::Info(fmt::format("Changed norm from {} to {}", _lastIntValue, sign));
        _lastIntValue = sign;
        if (hapticFeedbackEnabled) HapticFeedbackCaller::SendVibration();
    }
    // 7. Thumb and base.
    eng::Vector2 thumb = p;
    // With sliding the thumb stays at the clamped finger point on both coordinates. Without it the
    // thumb is held to the axis and to one range: centre 100, range 20 and a finger at 150 put it
    // at 120. std::clamp needs ordered bounds, so movementRange must not be negative.
    if (!allowThumbSlide) {
        if (horizontal) {
            thumb.x = std::clamp(thumb.x, startLocal.x - movementRange, startLocal.x + movementRange);
            thumb.y = startLocal.y;
        } else {
            thumb.y = std::clamp(thumb.y, startLocal.y - movementRange, startLocal.y + movementRange);
            thumb.x = startLocal.x;
        }
    }
    Place(handle, thumb);
    Place(handleMovement, startLocal);
}

void OnScreenStickAxis::OnPointerUp(eng::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId || activePointerId == -1) return;
    activePointerId = -1;
    // No further drag of this finger is accepted, so without this 0 the value of the last one
    // would stand.
    WriteValue(0.0f);
    if (hapticFeedbackEnabled) HapticFeedbackCaller::SendVibration();
    if (_routineRelease.valid()) StopRoutine(_routineRelease);
    _routineRelease = {};
    // The routine starts only on an active object. Otherwise the alpha and the positions stay as
    // they are until the next press sets them.
    if (gameObject()->activeInHierarchy()) _routineRelease = StartRoutine(ReleaseRoutine());
}

eng::Routine OnScreenStickAxis::ReleaseRoutine() {
    // One step per frame, the first at once. t stops at 1, where the easing ends, so a long frame lands on
    // the end state instead of running past it.
    const float a0 = Alpha();
    float t = 0.0f;
    if (releaseBehaviour == ReleaseBehavior::FadeOut) {
        while (t < 1.0f) {
            // A frame of 0.1 s gives t = 0.2 and an ease of 0.36, so the alpha is 0.64 of a0.
            // Scaling a0 avoids a jump when the fade starts below full alpha.
            t = std::min(1.0f, t + eng::Time::deltaTime() / kFadeOutSeconds);
            SetAlpha(a0 * (1.0f - ReleaseEase(t)));
            if (t < 1.0f) co_await eng::NextFrame{};
        }
        // Only the alpha goes: interactable and blocksRaycasts keep their values, unlike in
        // HideControlItem.
        SetAlpha(0.0f);
    } else {
        // Thumb and base both travel from the base's position, so a thumb held off centre joins
        // the base in the first step. A frame of 0.1 s gives e = 0.19: the pair stands at 0.81 of
        // p0, and an alpha of 1 has gone to 0.905.
        const eng::Vector2 p0 = PositionOf(handleMovement);
        while (t < 1.0f) {
            t = std::min(1.0f, t + eng::Time::deltaTime() / kRetreatSeconds);
            const float e = ReleaseEase(t);
            SetAlpha(a0 + e * (kRetreatAlpha - a0));
            const eng::Vector2 thumb = p0 * (1.0f - e);
            Place(handle, thumb);
            Place(handleMovement, thumb);
            if (t < 1.0f) co_await eng::NextFrame{};
        }
        SetAlpha(kRetreatAlpha);
        // The resting place is the origin of the parent's local space, towards which the loop has
        // been shrinking p0.
        Place(handle, eng::Vector2{});
        Place(handleMovement, eng::Vector2{});
    }
}

void OnScreenStickAxis::Fields(eng::FieldVisitor& v) {
    OverlayControlItem::Fields(v);
    v.Field("axis", axis);
    v.Field("handle", handle);
    v.Field("handleMovement", handleMovement);
    v.Field("handleAllowedArea", handleAllowedArea);
    v.Field("deadZone", deadZone);
    v.Field("movementRange", movementRange);
    v.Field("allowThumbSlide", allowThumbSlide);
    v.Field("releaseBehaviour", releaseBehaviour);
    v.Field("_corners", _corners);
    v.Field("limitHandleBottom", limitHandleBottom);
    v.Field("limitHandleTop", limitHandleTop);
    v.Field("limitHandleRight", limitHandleRight);
    v.Field("limitHandleLeft", limitHandleLeft);
    v.Field("handleParent", handleParent);
    v.Field("activePointerId", activePointerId);
    v.Field("startLocal", startLocal);
    v.Field("hapticFeedbackEnabled", hapticFeedbackEnabled);
    v.Field("_initialContextSetupDone", _initialContextSetupDone);
    v.Field("_lastIntValue", _lastIntValue);
}

// ---------------------------------------------------------------------------------------- floating stick

void OnScreenFloatingStick::Awake() {
    handleParent = ParentRect(handle.get());
    ShowHandles(false);
}

void OnScreenFloatingStick::ShowHandles(bool visible) {
    if (eng::RectTransform* h = handle.get()) h->gameObject()->SetActive(visible);
    // One rectangle may serve as both thumb and base; it is then switched only once.
    if (eng::RectTransform* m = handleMovement.get(); m && m != handle.get())
        m->gameObject()->SetActive(visible);
}

void OnScreenFloatingStick::WriteValue(float value) const {
    WriteAxis(axis, value);
}

void OnScreenFloatingStick::OnPointerDown(eng::PointerEventData& eventData) {
    if (activePointerId != -1) return;
    eventData.useDragThreshold = false;
    activePointerId = eventData.pointerId;
    if (const eng::RectTransform* parent = handleParent.get())
        parent->ScreenPointToLocalPoint(eventData.position, startLocal);
    if (hapticFeedbackEnabled) HapticFeedbackCaller::SendVibration();
    _lastValue = -1.0f;
    Place(handle, startLocal);
    Place(handleMovement, startLocal);
    // Shown only after both are placed, so they do not appear at their old position.
    ShowHandles(true);
}

void OnScreenFloatingStick::OnDrag(eng::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId || activePointerId == -1) return;
    const eng::RectTransform* parent = handleParent.get();
    eng::Vector2 p;
    if (!parent || !parent->ScreenPointToLocalPoint(eventData.position, p)) return;
    const eng::Vector2 d = p - startLocal;
    // The centre follows on each coordinate that is more than a range away.
    if (std::fabs(d.x) > movementRange) startLocal.x = p.x - eng::Mathf::Sign(d.x) * movementRange;
    // Each coordinate slides on its own: with range 50 and an offset of (70, 30), the centre moves
    // 20 along x and stays put along y.
    if (std::fabs(d.y) > movementRange) startLocal.y = p.y - eng::Mathf::Sign(d.y) * movementRange;
    const float value = StickValue(axis == Axis::Horizontal ? d.x : d.y, deadZone, movementRange);
    WriteValue(value);
    // Magnitudes are compared, so 0.4 to -0.4 is no change. Going from 0.4 to 1 pulses and stores
    // 1; further drags that stay at full deflection do not pulse again.
    if (std::fabs(std::fabs(value) - std::fabs(_lastValue)) > 0.0001f) {
        if (std::fabs(std::fabs(value) - 1.0f) <= 0.0001f) HapticFeedbackCaller::SendVibration();
        _lastValue = value;
    }
    Place(handle, p);
    Place(handleMovement, startLocal);
}

void OnScreenFloatingStick::OnPointerUp(eng::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId || activePointerId == -1) return;
    activePointerId = -1;
    WriteValue(0.0f);
    Place(handle, eng::Vector2{});
    Place(handleMovement, eng::Vector2{});
    ShowHandles(false);
    if (hapticFeedbackEnabled) HapticFeedbackCaller::SendVibration();
    _lastValue = -1.0f;
}

void OnScreenFloatingStick::Fields(eng::FieldVisitor& v) {
    v.Field("axis", axis);
    v.Field("handle", handle);
    v.Field("handleMovement", handleMovement);
    v.Field("deadZone", deadZone);
    v.Field("movementRange", movementRange);
    v.Field("handleParent", handleParent);
    v.Field("activePointerId", activePointerId);
    v.Field("startLocal", startLocal);
    v.Field("hapticFeedbackEnabled", hapticFeedbackEnabled);
    v.Field("_lastValue", _lastValue);
}

}  // namespace arcade::quill
