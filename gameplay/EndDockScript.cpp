/*
 * Turns the Upgrade action into a single start of the credits while the boat is in the dock's
 * trigger. Update tracks whether the action is held, wherever the boat is, and OnTriggerStay acts
 * on that state. Once the credits have been started, keyPressed shuts OnTriggerStay off for good.
 */
#include "gameplay/EndDockScript.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/BoatScript.h"
#include "gameplay/EndBoss.h"
#include "input/InputActions.h"
#include "input/InputManager.h"
#include "input/OverlayControlManager.h"
#include "input/QMInputManager.h"

namespace {

void SetActive(eng::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

}  // namespace

void EndDockScript::Update() {
    if (!InputManager::inputActions) return;
    const eng::InputAction& upgrade = InputManager::inputActions->Player().Upgrade();
    // The two edges become a held state, so a press made before the boat reaches the dock still
    // counts on contact, provided it has not been released.
    if (upgrade.WasPressedThisFrame()) ePressed = true;
    if (upgrade.WasReleasedThisFrame()) ePressed = false;
}

void EndDockScript::OnTriggerStay(eng::Collider& other) {
    // After use, this return also keeps a boat still lying here from bringing the prompts back.
    if (!other.gameObject()->CompareTag("Player") || keyPressed) return;
    // 1. The prompt for the input in use (the game is built for touch, so one of the two always shows).
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    if (qm && qm->HasMobileTouchControlsActive()) {
        SetActive(useKeyController.get(), false);
        SetActive(exitIcon.get(), true);
        if (auto* overlay = Quillmarch::Input::OverlayControlManager::Current()) overlay->DisableAndHide();
    } else {
        SetActive(useKeyController.get(), true);
        SetActive(exitIcon.get(), true);
    }
    SetActive(useKeyKeyboard.get(), false);
    // 2. Used: the boat stays and the credits begin.
    if (ePressed) {
        HidePrompts();
        if (BoatScript* boat = boatScript.get()) boat->SetCanDrive(false);
        // The routine runs on the boss, not on the dock. Passing true picks the entry with the
        // sleeping boat and fades of 4 seconds instead of 3.
        if (EndBoss* boss = endBoss.get()) boss->StartRoutine(boss->GoToCreditsTimer(true));
        keyPressed = true;
    }
}

void EndDockScript::OnTriggerExit(eng::Collider& /*other*/) {
    HidePrompts();
}

void EndDockScript::HidePrompts() {
    SetActive(useKeyKeyboard.get(), false);
    SetActive(useKeyController.get(), false);
    SetActive(exitIcon.get(), false);
}

void EndDockScript::Fields(eng::FieldVisitor& v) {
    v.Field("endBoss", endBoss);
    v.Field("ePressed", ePressed);
    v.Field("useKeyKeyboard", useKeyKeyboard);
    v.Field("useKeyController", useKeyController);
    v.Field("exitIcon", exitIcon);
    v.Field("boatScript", boatScript);
    v.Field("keyPressed", keyPressed);
}
