#pragma once
// The touch overlay: shows and hides the whole overlay (a quarter-second fade in) and single controls by the
// input action they drive, and hides itself at once while a physical gamepad is the input, coming back when
// the pad goes away. The scene coordinator decides which controls show for the current area.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/input/InputActionReference.h"

#include <functional>
#include <vector>

namespace eng {
class CanvasGroup;
}

namespace Quillmarch::Input {

class OverlayControlItem;
class QMInputManager;

class OverlayControlManager : public eng::Behaviour {
    ENG_COMPONENT(OverlayControlManager)

public:
    // Which control drives which action.
    struct ControlItem {
        eng::InputActionReference inputAction;
        eng::Ref<OverlayControlItem> item;
        void Fields(eng::FieldVisitor& v);
    };

    bool startEnabled = true;
    eng::Ref<eng::CanvasGroup> canvasGroup;
    std::vector<ControlItem> controlItems;
    eng::RoutineHandle _routineShow;

    // What to run when a physical pad goes away: the scene coordinator recomputes the visible controls.
    // Set by the coordinator; empty without one.
    static inline std::function<void()> recomputeVisibleControls;

    // The live overlay of the scene (the last one enabled), or null.
    static OverlayControlManager* Current();

    void EnableAndShow();
    void DisableAndHide();
    // Shows or hides every control driving the action; a null reference means every control.
    void SetControlAsVisible(const eng::InputActionReference* action, bool visible);
    // Starts or stops the hint animation of every control driving the action (null: every control).
    void SetControlAnimationHint(const eng::InputActionReference* action, bool visible);
    bool IsUsingSlidingJoysticks() const;
    void SetSlidingJoysticks(bool sliding);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void OnGamepadStatusChanged(bool physicalInUse);
    void StopShowRoutine();
    void HideAtOnce();
    void SubscribeIfPossible();
    bool Matches(const ControlItem& control, const eng::InputActionReference* action) const;
    eng::Routine ShowRoutine();

    static eng::Ref<OverlayControlManager> current_;
    eng::Ref<QMInputManager> subscribedTo_;
    int gamepadToken_ = 0;
};

}  // namespace Quillmarch::Input
