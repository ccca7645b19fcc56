#pragma once
// The places where gameplay and the save game reach other subsystems: the HUD's hint panels, the
// way-point arrow, the touch overlay, telemetry, the games service, the review prompt and the end boss
// (filled), and the menus and the speech bubbles, which this build does not carry yet (the bubbles have a
// simple stand-in). Every such call goes through exactly one function here, so whichever class fills a
// concern later is wired in one spot, and a concern nobody fills is plainly visible as a no-op rather than
// silently skipped. An unfilled function does nothing and returns the neutral value named on it.

#include "engine/core/Ref.h"

#include <string>
#include <utility>
#include <vector>

namespace eng {
class AudioMixer;
class GameObject;
class VolumeProfile;
struct Color;
}  // namespace eng
class EndBoss;
class TutorialHints;
class UIManager;

namespace GameHooks {

// ---- hint panels (the HUD's TutorialHints) ----
// EnableHint / DisableHint; nothing without a hint manager.
void ShowHint(const eng::Ref<TutorialHints>& hints, int panel);
void HideHint(const eng::Ref<TutorialHints>& hints, int panel);

// ---- on-screen touch controls (OverlayControlManager), by the name of the input action ----
void SetOverlayControlVisible(const std::string& action, bool visible);
void SetOverlayControlHint(const std::string& action, bool animate);

// ---- end boss (EndBoss) ----
// The boss fight has started; false without a boss.
bool EndBossActivated(const eng::Ref<EndBoss>& boss);
void StartEndBoss(const eng::Ref<EndBoss>& boss);
// A water ball hit the boss whose own object is `bossObject` (may be null): it takes on water and sinks.
void FillUpEndBossWaterAndSink(eng::GameObject* bossObject);

// ---- speech bubbles (ExpressionsManager on the bubbles object) ----
enum class Bubble { Zzz, Exclamation };
// Shows a bubble with its idle speed multiplier; closes it (its pop-down); hides it at once. Until the
// bubbles' manager is in the scene, the bubbles object's child named "zzz" or "exclamation" is simply
// shown and hidden.
void ShowBubble(eng::GameObject* expressions, Bubble bubble, int idleMultiplier);
void CloseBubble(eng::GameObject* expressions, Bubble bubble);
void HideBubble(eng::GameObject* expressions, Bubble bubble);

// ---- way-point arrow (the WaypointArrowControl on `arrowManager`) ----
// The arrow's own object; null without an arrow or once it is destroyed.
eng::GameObject* WaypointArrow(eng::GameObject* arrowManager);
// A camera shot runs: the arrow is not switched on.
void SetArrowInTransition(eng::GameObject* arrowManager, bool inTransition);

// ---- menus (UIManager) ----
// Opens the end-screen menu of the menu object ("MenuUIGroup").
void OpenEndScreen(eng::GameObject* menuObject);
// Opens the intro screen of the menu object; nothing without one.
void OpenIntroScreen(eng::GameObject* menuObject);
// The pause menu's remembered top speed follows an upgrade.
void ScaleMenuSavedBoatMaxSpeed(float factor);

// The menus' option values while no menu manager carries them. Defaults as a menu manager's at
// construction; the save and the load share them, so the options survive a save and restore all the same.
struct MenuSettingsStandIn {
    int shadows = 3;
    int details = 2;
    bool fullscreen = false;
};
MenuSettingsStandIn& StandInMenuSettings();

int MenuShadows(const eng::Ref<UIManager>& ui);
void SetMenuShadowQuality(const eng::Ref<UIManager>& ui, int level);
int MenuDetails(const eng::Ref<UIManager>& ui);
void SetMenuDetails(const eng::Ref<UIManager>& ui, int value);
bool MenuFullscreen(const eng::Ref<UIManager>& ui);
void SetMenuFullscreen(const eng::Ref<UIManager>& ui, bool value);
// The menus' main mixer; null without a menu manager (callers fall back to the boat's, the same mixer).
eng::AudioMixer* MenuMainMixer(const eng::Ref<UIManager>& ui);
// A story, the end boss or the credits run (an autosave waits then); false without a menu manager.
bool StoryBossOrCreditsRunning(const eng::Ref<UIManager>& ui);
// Starts the credits through the menu manager unless they run already; nothing without a menu manager.
void StartCredits(const eng::Ref<UIManager>& ui);

// ---- colour grading of a volume profile (the story's grey world and its fades) ----
// The profile's colour adjustments take the saturation (-100 grey .. 0 as painted) or the colour filter (each
// channel 0-1; white leaves the picture as painted). 0 and white release the override, so the volumes below
// show through; a profile without colour adjustments is skipped.
void SetSaturation(eng::VolumeProfile* profile, float saturation);
void SetColorFilter(eng::VolumeProfile* profile, const eng::Color& filter);

// ---- games service and store review (Achievements, ReviewPrompt) ----
// The games-service sign-in is still running; false without a games service.
bool GamesServiceSigningIn();
// Asks the store's review flow to let the player rate the game; nothing without a review prompt.
void RequestStoreReview();

// ---- telemetry (TelemetryManager) ----
using TelemetryParams = std::vector<std::pair<std::string, std::string>>;
void AddTelemetryEvent(const std::string& name, const TelemetryParams& params);

}  // namespace GameHooks
