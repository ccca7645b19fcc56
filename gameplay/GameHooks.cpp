#include "gameplay/GameHooks.h"

namespace GameHooks {

// Filled by the HUD's hint manager.
void ShowHint(const eng::Ref<HintsManager>& /*hints*/, int /*panel*/) {}
void HideHint(const eng::Ref<HintsManager>& /*hints*/, int /*panel*/) {}

// Filled by the end-boss fight.
bool EndBossActivated(const eng::Ref<EndBoss>& /*boss*/) {
    return false;
}
void StartEndBoss(const eng::Ref<EndBoss>& /*boss*/) {}
void FillUpEndBossWaterAndSink(eng::GameObject* /*bossObject*/) {}

// Filled by the way-point arrow.
eng::GameObject* WaypointArrow(eng::GameObject* /*arrowManager*/) {
    return nullptr;
}
void SetArrowInTransition(eng::GameObject* /*arrowManager*/, bool /*inTransition*/) {}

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

// Filled by the telemetry service.
void AddTelemetryEvent(const std::string& /*name*/, const TelemetryParams& /*params*/) {}

}  // namespace GameHooks
