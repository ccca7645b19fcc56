#pragma once
// On-screen one-axis sticks and their haptic helpers. OnScreenStickAxis is centred where the finger lands
// (kept one range inside its allowed area) and writes its value on every drag: a vertical stick gives the
// boat's thrust, a horizontal one steers. OnScreenFloatingStick is a simpler stick shown only while a finger
// holds it. Both write to the virtual gamepad only on pointer events, never per frame.
//
// Positions are points in the local space of the thumb's parent rectangle (UI units).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIEvents.h"
#include "input/OverlayControlItem.h"

#include <array>

namespace eng {
class RectTransform;
}

namespace arcade::quill {

enum class Axis { Horizontal = 0, Vertical = 1 };
enum class ReleaseBehavior { FadeOut = 0, RetreatToAnchor = 1 };

// The release easing: e(t) = clamp(1 - (1 - t)^2, 0, 1) for t clamped to 0..1.
float ReleaseEase(float t);
// A stick's value for an offset along its axis: 0 within the dead zone, else offset / range in -1..1.
float StickValue(float offset, float deadZone, float range);

class OnScreenStickAxis : public Quillmarch::Input::OverlayControlItem {
    ENG_COMPONENT(OnScreenStickAxis)

public:
    static constexpr float kFadeOutSeconds = 0.5f;
    static constexpr float kRetreatSeconds = 1.0f;
    static constexpr float kRetreatAlpha = 0.5f;

    Axis axis = Axis::Horizontal;
    eng::Ref<eng::RectTransform> handle;             // the thumb
    eng::Ref<eng::RectTransform> handleMovement;     // the base the thumb moves on
    eng::Ref<eng::RectTransform> handleAllowedArea;  // where the stick may be placed
    float deadZone = 5.0f;
    float movementRange = 20.0f;  // replaced at creation by half the base's size along the axis
    bool allowThumbSlide = true;  // the base follows the thumb beyond the range
    ReleaseBehavior releaseBehaviour = ReleaseBehavior::FadeOut;
    std::array<eng::Vector2, 4> _corners{};
    float limitHandleBottom = 0.0f;
    float limitHandleTop = 0.0f;
    float limitHandleRight = 0.0f;
    float limitHandleLeft = 0.0f;
    eng::Ref<eng::RectTransform> handleParent;
    int activePointerId = -1;  // the finger that owns the stick, -1 for none
    eng::Vector2 startLocal;   // the base's position: the stick's centre
    bool hapticFeedbackEnabled = true;
    bool _initialContextSetupDone = false;
    int _lastIntValue = 0;  // the sign of the last value written
    eng::RoutineHandle _routineRelease;

    OnScreenStickAxis() { kind = Kind::Joystick; }

    // Computes the allowed-area limits, once.
    void InitialContextSetup();

    void OnPointerDown(eng::PointerEventData& eventData) override;
    void OnDrag(eng::PointerEventData& eventData) override;
    void OnPointerUp(eng::PointerEventData& eventData) override;

    void Awake() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void WriteValue(float value) const;
    float Alpha() const;
    void SetAlpha(float alpha);
    eng::Routine ReleaseRoutine();
};

class OnScreenFloatingStick : public eng::Behaviour,
                              public eng::IPointerDownHandler,
                              public eng::IDragHandler,
                              public eng::IPointerUpHandler {
    ENG_COMPONENT(OnScreenFloatingStick)

public:
    Axis axis = Axis::Horizontal;
    eng::Ref<eng::RectTransform> handle;
    eng::Ref<eng::RectTransform> handleMovement;
    float deadZone = 15.0f;
    float movementRange = 50.0f;
    eng::Ref<eng::RectTransform> handleParent;
    int activePointerId = -1;
    eng::Vector2 startLocal;
    bool hapticFeedbackEnabled = true;
    float _lastValue = -1.0f;

    void OnPointerDown(eng::PointerEventData& eventData) override;
    void OnDrag(eng::PointerEventData& eventData) override;
    void OnPointerUp(eng::PointerEventData& eventData) override;

    void Awake() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void WriteValue(float value) const;
    void ShowHandles(bool visible);
};

}  // namespace arcade::quill
