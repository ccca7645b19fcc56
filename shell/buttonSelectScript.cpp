/*
 * Pointer events only move the event system's selection; LateUpdate, run on each button, then
 * compares that selection with its own object and informs the menu. The buttons learn of one
 * another through the static lastButtonID: the selected one writes its number there, and the one
 * that was selected before notices the mismatch and clears the highlight. Two buttons with the
 * same buttonID would therefore not notice a switch between them.
 */
#include "shell/buttonSelectScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputDevice.h"
#include "engine/ui/EventSystem.h"
#include "input/QMInputManager.h"
#include "shell/ButtonMenuScript.h"

int buttonSelectScript::lastButtonID = 0;
bool buttonSelectScript::mouseHover = false;

void buttonSelectScript::LateUpdate() {
    ButtonMenuScript* menu = buttonMenuScript.get();
    eng::EventSystem* es = eng::EventSystem::current();
    if (!menu || !es) return;
    // 1. Whether the selection has just come to another button.
    menu->firstEnable = buttonID != lastButtonID;
    // 2. Keep a selection: the last one again when it was lost, else this button.
    if (eng::GameObject* selected = es->currentSelectedGameObject()) {
        lastSelectedButton = selected;
    } else if (eng::GameObject* last = lastSelectedButton.get()) {
        es->SetSelectedGameObject(last);
    } else {
        es->SetSelectedGameObject(gameObject());
        lastSelectedButton = gameObject();
    }
    // Read again, because step 2 may just have restored or set the selection.
    eng::GameObject* selected = es->currentSelectedGameObject();
    // 3. The highlight follows the selection.
    if (!menu->buttonClicked) {
        if (selected == gameObject()) {
            selectedButtonChanged = true;
            menu->disableCleanBoats();
            const auto* qm = Quillmarch::Input::QMInputManager::Instance();
            // Both conditions are needed: a mobile platform whose touch controls are inactive
            // still gets the highlight.
            const bool touchLayout = qm && qm->IsMobilePlatform() && qm->HasMobileTouchControlsActive();
            if (!touchLayout) menu->enableCleanBoat();
            menu->currentHoverButton = buttonID;
            // Stored only now, since step 1 needs the previous number: with 1 stored and button 3
            // selected, this pass sees 3 != 1 and the next one 3 == 3.
            lastButtonID = buttonID;
        }
        // Runs once on the button that lost the selection, after the new one has stored its
        // number. The flag switchedButtons is up only during the call, and clearing
        // selectedButtonChanged keeps this from repeating each frame.
        if (selectedButtonChanged && buttonID != lastButtonID) {
            menu->switchedButtons = true;
            DisableAllCleanBoats();
            menu->switchedButtons = false;
            selectedButtonChanged = false;
        }
    }
    // 4. A selection that is no menu button rests on the first button (the options menu's resting place).
    if (!selected || !selected->GetComponent<buttonSelectScript>())
        menu->currentHoverButton = menu->IsMenu("Options") ? 2 : 0;
    // 5. The options menu's sliders and resting place show no clean boat.
    if (menu->IsMenu("Options") && menu->currentHoverButton <= 2) DisableAllCleanBoats();
}

// Leaves lastButtonID alone, so that LateUpdate can still detect the switch. After a click the
// selection still moves, but the menu's hover number stays as it was.
void buttonSelectScript::setCurrentSelectedButton() {
    ButtonMenuScript* menu = buttonMenuScript.get();
    if (buttonID != lastButtonID) DisableAllCleanBoats();
    mouseHover = true;
    if (eng::EventSystem* es = eng::EventSystem::current()) es->SetSelectedGameObject(gameObject());
    if (menu && !menu->buttonClicked) {
        menu->currentHoverButton = buttonID;
        menu->disableCleanBoats();
    }
}

// The selection stays on the button; only the shared flag drops.
void buttonSelectScript::MouseHoverFalse() {
    mouseHover = false;
}

void buttonSelectScript::DisableAllCleanBoats() {
    if (ButtonMenuScript* menu = buttonMenuScript.get()) menu->DisableAllCleanBoats();
}

bool buttonSelectScript::IsAnyButtonPressed(const eng::Gamepad& gamepad) {
    using B = eng::GamepadButton;
    // Only the listed buttons count, so moving a stick alone gives false.
    for (B button :
         {B::South, B::North, B::West, B::East, B::LeftShoulder, B::RightShoulder, B::Start, B::Select,
          B::DpadUp, B::DpadDown, B::DpadLeft, B::DpadRight, B::LeftTrigger, B::RightTrigger}) {
        if (gamepad.IsPressed(button)) return true;
    }
    return false;
}

// Registered under the class name, because statics belong to no single instance and Fields leaves
// them out.
void buttonSelectScript::RegisterStaticFields() {
    eng::RegisterStatics("buttonSelectScript", [](eng::FieldVisitor& v) {
        v.Field("lastButtonID", lastButtonID);
        v.Field("mouseHover", mouseHover);
    });
}

void buttonSelectScript::OnPointerEnter(eng::PointerEventData&) {
    setCurrentSelectedButton();
}

void buttonSelectScript::OnPointerExit(eng::PointerEventData&) {
    MouseHoverFalse();
}

void buttonSelectScript::Fields(eng::FieldVisitor& v) {
    v.Field("buttonMenuScript", buttonMenuScript);
    v.Field("buttonID", buttonID);
    v.Field("switchSound", switchSound);
    v.Field("selectedButtonChanged", selectedButtonChanged);
    v.Field("lastSelectedButton", lastSelectedButton);
}

void HideOnMobile::Start() {
    gameObject()->SetActive(false);
}
