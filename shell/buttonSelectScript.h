#pragma once
// The selection keeper on every menu button: it keeps the UI event system's selection alive (a selection
// lost to a destroyed menu goes back to the last one, or to this button), tells its menu which button is
// selected and drives the highlight. The pointer entering the button selects it.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIEvents.h"

namespace eng {
class AudioSource;
class GameObject;
class Gamepad;
}  // namespace eng
class ButtonMenuScript;

class buttonSelectScript : public eng::Behaviour,
                           public eng::IPointerEnterHandler,
                           public eng::IPointerExitHandler {
    ENG_COMPONENT(buttonSelectScript)

public:
    eng::Ref<ButtonMenuScript> buttonMenuScript;
    int buttonID = 0;
    eng::Ref<eng::AudioSource> switchSound;
    bool selectedButtonChanged = false;
    eng::Ref<eng::GameObject> lastSelectedButton;

    // The button that last held the selection, over all menus.
    static int lastButtonID;
    // A pointer is over a button.
    static bool mouseHover;

    // The pointer entered the button.
    void setCurrentSelectedButton();
    // The pointer left it.
    void MouseHoverFalse();
    void DisableAllCleanBoats();
    // Any of the pad's face, shoulder, start, select, d-pad buttons or triggers is down.
    static bool IsAnyButtonPressed(const eng::Gamepad& gamepad);
    // Shows lastButtonID and mouseHover in the state dump.
    static void RegisterStaticFields();

    void OnPointerEnter(eng::PointerEventData& eventData) override;
    void OnPointerExit(eng::PointerEventData& eventData) override;
    void LateUpdate() override;
    void Fields(eng::FieldVisitor& v) override;
};

// Deactivates its object on its first frame.
class HideOnMobile : public eng::Behaviour {
    ENG_COMPONENT(HideOnMobile)

public:
    void Start() override;
};
