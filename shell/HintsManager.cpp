/*
 * Shows and retires hint panels, addressed by their child index under this object, and runs the
 * movement tutorial. EnableHint and DisableHint meet through a named delayed call: a panel leaves
 * with an animation and is switched off afterwards, unless a new EnableHint cancels that first.
 * The tutorials are routines that poll input action values each frame, so inputActions must be set
 * for them to advance; Start does this before it starts one.
 */
#include "shell/HintsManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/input/InputAction.h"
#include "gameplay/GameHooks.h"
#include "input/InputActions.h"
#include "input/InputManager.h"
#include "input/QMInputManager.h"
#include "shell/CustomSaveSystem.h"

#include <fmt/format.h>

#include <cmath>

namespace {

void SetActive(eng::GameObject* go, bool value) {
    if (go) go->SetActive(value);
}

// A null parent or an index out of range gives null, so lookups can be nested and passed straight
// to SetActive.
eng::GameObject* ChildOf(eng::GameObject* go, int index) {
    if (!go || index < 0 || index >= go->transform()->childCount()) return nullptr;
    return go->transform()->GetChild(index)->gameObject();
}

bool PhysicalGamepad() {
    auto* qm = Quillmarch::Input::QMInputManager::Instance();
    return qm && qm->IsPhysicalGamepadConnected();
}

}  // namespace

// Both bases are named because a hand-written copy constructor would otherwise default-construct
// them.
HintsManager::HintsManager(const HintsManager& other)
    : eng::Behaviour(other),
      TutorialHints(other),
      anim(other.anim),
      alertSound(other.alertSound),
      inputActions(other.inputActions),
      saveSystem(other.saveSystem),
      videoPlayers(other.videoPlayers) {}

// One name per panel, so cancelling the delayed switch-off of panel 2 leaves that of panel 3
// running.
std::string HintsManager::DeactivationName(int child) {
    return fmt::format("DeactivateHint{}", child);
}

eng::GameObject* HintsManager::Panel(int child) const {
    eng::GameObject* panel = ChildOf(gameObject(), child);
    if (!panel)
        eng::Log::Warning(fmt::format("-- HintsManager -- there is no hint panel {}", child), gameObject());
    return panel;
}

void HintsManager::EnableHint(int child) {
    eng::GameObject* panel = Panel(child);
    if (!panel) return;
    // A panel still leaving from an earlier DisableHint would vanish under the player: keep it.
    CancelInvoke(DeactivationName(child));
    if (eng::AudioSource* alert = alertSound.get()) alert->Play();
    if (eng::Animator* a = panel->GetComponent<eng::Animator>();
        a && panel->activeSelf() && a->GetCurrentAnimatorStateInfo(0).IsName("MoveOut") && a->hasController())
        a->Play(a->runtimeAnimatorController->defaultState);
    // A panel called back while moving out is still active, so this call alone would not restart
    // it; that is why its animator is sent to the default state first.
    panel->SetActive(true);
    const bool gamepad = PhysicalGamepad();
    SetActive(ChildOf(panel, 1), gamepad);
    SetActive(ChildOf(panel, 0), !gamepad);
}

void HintsManager::DisableHint(int child) {
    // Uses ChildOf and not Panel, so a missing panel passes without a warning when Update runs
    // through the indexes.
    eng::GameObject* panel = ChildOf(gameObject(), child);
    if (!panel || !panel->activeSelf()) return;
    anim = panel->GetComponent<eng::Animator>();
    if (eng::Animator* a = anim.get()) a->Play("MoveOut");
    // The delayed call holds a Ref, so a panel destroyed during the wait is skipped.
    eng::Ref<eng::GameObject> target(panel);
    Invoke(DeactivationName(child), kMoveOutSeconds, [target] {
        if (eng::GameObject* go = target.get()) go->SetActive(false);
    });
}

void HintsManager::EnableMovementHint() {
    auto* qm = Quillmarch::Input::QMInputManager::Instance();
    if (qm && qm->HasMobileTouchControlsActive()) {
        StartRoutine(TouchMovementTutorial());
    } else {
        StartRoutine(GamepadMovementTutorial());
    }
}

float HintsManager::ActionMagnitude(const char* action) const {
    if (!inputActions) return 0.0f;
    eng::InputAction* a = inputActions->FindAction(action);
    // The sign is dropped so that either direction counts: -0.5 reads as 0.5 and passes the
    // tutorials' threshold of 0.1. A missing action reads as 0, which keeps them waiting.
    return a ? std::abs(a->ReadValue<float>()) : 0.0f;
}

eng::Routine HintsManager::TouchMovementTutorial() {
    // 1-3. Thrust first, with its hint animation.
    GameHooks::SetOverlayControlVisible("Thrust", true);
    // Steering stays hidden until thrust has been used, so the player meets one control at a time.
    GameHooks::SetOverlayControlVisible("Rotate", false);
    co_await eng::Seconds(0.1f);
    GameHooks::SetOverlayControlHint("Thrust", true);
    // 4-5. Until the player thrusts.
    while (ActionMagnitude("Thrust") < 0.1f) co_await eng::NextFrame{};
    GameHooks::SetOverlayControlHint("Thrust", false);
    co_await eng::Seconds(0.1f);
    // 6-8. Then steering, then the pause control.
    GameHooks::SetOverlayControlVisible("Rotate", true);
    GameHooks::SetOverlayControlHint("Rotate", true);
    while (ActionMagnitude("Rotate") < 0.1f) co_await eng::NextFrame{};
    GameHooks::SetOverlayControlHint("Rotate", false);
    GameHooks::SetOverlayControlVisible("Pause", true);
}

eng::Routine HintsManager::GamepadMovementTutorial() {
    co_await eng::Seconds(0.1f);
    eng::GameObject* movement = ChildOf(gameObject(), 0);
    SetActive(ChildOf(movement, InputManager::usedKeyboardLast ? 0 : 1), true);
    while (ActionMagnitude("Thrust") < 0.1f) co_await eng::NextFrame{};
    GameHooks::SetOverlayControlVisible("Pause", true);
}

void HintsManager::Start() {
    inputActions = InputManager::inputActions;
    if (!inputActions) eng::Log::Info("INPUT ACTIONS ARE NULL", gameObject());
    CustomSaveSystem* store = saveSystem.get();
    // The tutorial is skipped only when a store exists and holds this key; without a store it
    // runs.
    if (!store || !store->HasKey("xPosition")) EnableMovementHint();
}

void HintsManager::Update() {
    if (!inputActions) return;
    eng::InputAction* dismiss = inputActions->FindAction("DismissKey");
    if (!dismiss || !dismiss->WasPressedThisFrame()) return;
    // One press dismisses the open panels among the first kPanelCount; DisableHint ignores the
    // inactive ones.
    for (int i = 0; i < kPanelCount; ++i) DisableHint(i);
}

void HintsManager::Fields(eng::FieldVisitor& v) {
    v.Field("anim", anim);
    v.Field("alertSound", alertSound);
    // The visitor gets a local flag, so changing it does not affect inputActions.
    bool hasActions = inputActions != nullptr;
    v.Field("inputActions", hasActions);
    v.Field("saveSystem", saveSystem);
    v.Field("videoPlayers", videoPlayers);
}
