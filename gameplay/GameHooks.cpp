#include "gameplay/GameHooks.h"

#include "engine/core/GameObject.h"
#include "gameplay/HudControls.h"
#include "input/OverlayControlManager.h"

namespace GameHooks {

void ShowHint(const eng::Ref<TutorialHints>& hints, int panel) {
    if (TutorialHints* h = hints.get()) h->EnableHint(panel);
}
void HideHint(const eng::Ref<TutorialHints>& hints, int panel) {
    if (TutorialHints* h = hints.get()) h->DisableHint(panel);
}

// The scene's touch overlay, keyed by the action's name.
void SetOverlayControlVisible(const std::string& action, bool visible) {
    if (auto* overlay = Quillmarch::Input::OverlayControlManager::Current()) {
        const eng::InputActionReference reference(action);
        overlay->SetControlAsVisible(&reference, visible);
    }
}
void SetOverlayControlHint(const std::string& action, bool animate) {
    if (auto* overlay = Quillmarch::Input::OverlayControlManager::Current()) {
        const eng::InputActionReference reference(action);
        overlay->SetControlAnimationHint(&reference, animate);
    }
}

// Filled by the end-boss fight.
bool EndBossActivated(const eng::Ref<EndBoss>& /*boss*/) {
    return false;
}
void StartEndBoss(const eng::Ref<EndBoss>& /*boss*/) {}
void FillUpEndBossWaterAndSink(eng::GameObject* /*bossObject*/) {}

eng::GameObject* WaypointArrow(eng::GameObject* arrowManager) {
    const auto* arrow = arrowManager ? arrowManager->GetComponent<WaypointArrowControl>() : nullptr;
    return arrow ? arrow->ArrowObject() : nullptr;
}
void SetArrowInTransition(eng::GameObject* arrowManager, bool inTransition) {
    if (auto* arrow = arrowManager ? arrowManager->GetComponent<WaypointArrowControl>() : nullptr)
        arrow->SetInTransition(inTransition);
}

// Filled by the menu manager.
void OpenEndScreen(eng::GameObject* /*menuObject*/) {}
void ScaleMenuSavedBoatMaxSpeed(float /*factor*/) {}

MenuSettingsStandIn& StandInMenuSettings() {
    static MenuSettingsStandIn settings;
    return settings;
}

// Filled by the menu manager; until then the options live in the stand-in.
int MenuShadows(const eng::Ref<UIManager>& /*ui*/) {
    return StandInMenuSettings().shadows;
}
void SetMenuShadowQuality(const eng::Ref<UIManager>& /*ui*/, int level) {
    StandInMenuSettings().shadows = level;
}
int MenuDetails(const eng::Ref<UIManager>& /*ui*/) {
    return StandInMenuSettings().details;
}
void SetMenuDetails(const eng::Ref<UIManager>& /*ui*/, int value) {
    StandInMenuSettings().details = value;
}
bool MenuFullscreen(const eng::Ref<UIManager>& /*ui*/) {
    return StandInMenuSettings().fullscreen;
}
void SetMenuFullscreen(const eng::Ref<UIManager>& /*ui*/, bool value) {
    StandInMenuSettings().fullscreen = value;
}
eng::AudioMixer* MenuMainMixer(const eng::Ref<UIManager>& /*ui*/) {
    return nullptr;
}
bool StoryBossOrCreditsRunning(const eng::Ref<UIManager>& /*ui*/) {
    return false;
}

// Filled by the games service and the review prompt.
bool GamesServiceSigningIn() {
    return false;
}
void RequestStoreReview() {}

// Filled by the telemetry service.
void AddTelemetryEvent(const std::string& /*name*/, const TelemetryParams& /*params*/) {}

}  // namespace GameHooks
