#pragma once
// The base of the on-screen touch controls: shows and hides itself through its own canvas group, raises
// the events the scene wires to its animations, and takes the UI's pointer-down, drag and pointer-up
// notifications through three overridable operations (empty here).

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIEvents.h"

namespace eng {
class CanvasGroup;
}

namespace Quillmarch::Input {

class OverlayControlItem : public eng::Behaviour,
                           public eng::IPointerDownHandler,
                           public eng::IDragHandler,
                           public eng::IPointerUpHandler {
    ENG_COMPONENT(OverlayControlItem)

public:
    // A descriptive label of the control.
    enum class Kind { Unknown, Joystick, Slider, Button };

    bool mustShowOnStart = true;
    Kind kind = Kind::Unknown;
    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::Event<> onPointerDown;
    eng::Event<> onPointerUp;
    eng::Event<> onAnimateHintEnabled;
    eng::Event<> onAnimateHintDisabled;
    eng::Event<> onShowController;
    // The control was last shown (true) or hidden (false).
    bool mustShow = false;

    bool MustShowOnStart() const { return mustShowOnStart; }
    // Interactable, alpha 1, blocking raycasts; then onShowController.
    void ShowControlItem();
    // Not interactable, alpha 0, not blocking raycasts.
    void HideControlItem();
    // Raises onAnimateHintEnabled or onAnimateHintDisabled.
    void AnimateHint(bool enabled);

    void OnPointerDown(eng::PointerEventData& eventData) override;
    void OnDrag(eng::PointerEventData& eventData) override;
    void OnPointerUp(eng::PointerEventData& eventData) override;

    void Start() override;
    void Fields(eng::FieldVisitor& v) override;
};

}  // namespace Quillmarch::Input
