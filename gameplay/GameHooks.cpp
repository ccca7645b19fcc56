#include "gameplay/GameHooks.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/volumes/ColorGrading.h"
#include "gameplay/EndBoss.h"
#include "gameplay/HudControls.h"
#include "input/OverlayControlManager.h"
#include "gameplay/MenuControls.h"
#include "services/Achievements.h"
#include "services/ReviewPrompt.h"
#include "services/TelemetryManager.h"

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
        // The reference is a local passed by address, so the pointer is valid only during the
        // call.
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

// A missing boss reads as not activated, so false does not prove that there is one.
bool EndBossActivated(const eng::Ref<EndBoss>& boss) {
    const EndBoss* b = boss.get();
    return b && b->activated;
}
void StartEndBoss(const eng::Ref<EndBoss>& boss) {
    if (EndBoss* b = boss.get()) b->StartEndBossCoroutine();
}
// The boss is looked for on the given object itself, not among its children.
void FillUpEndBossWaterAndSink(eng::GameObject* bossObject) {
    if (auto* boss = bossObject ? bossObject->GetComponent<EndBoss>() : nullptr) boss->fillUpWaterAndSink();
}

namespace {

// Searches direct children only, by exact name, and takes the first match. Renaming a bubble
// object in the scene therefore breaks the link, and the calls below then do nothing.
eng::GameObject* BubbleObject(eng::GameObject* expressions, Bubble bubble) {
    if (!expressions) return nullptr;
    const char* name = bubble == Bubble::Zzz ? "zzz" : "exclamation";
    eng::Transform* t = expressions->transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->gameObject()->name == name) return t->GetChild(i)->gameObject();
    return nullptr;
}

}  // namespace

void ShowBubble(eng::GameObject* expressions, Bubble bubble, int /*idleMultiplier*/) {
    if (eng::GameObject* go = BubbleObject(expressions, bubble)) go->SetActive(true);
}
// The bubble vanishes at once, without the pop-down animation that ExpressionsManager plays.
void CloseBubble(eng::GameObject* expressions, Bubble bubble) {
    if (eng::GameObject* go = BubbleObject(expressions, bubble)) go->SetActive(false);
}
void HideBubble(eng::GameObject* expressions, Bubble bubble) {
    if (eng::GameObject* go = BubbleObject(expressions, bubble)) go->SetActive(false);
}

// Null can mean no manager object, no control on it, or no arrow from the control, so callers must
// check.
eng::GameObject* WaypointArrow(eng::GameObject* arrowManager) {
    const auto* arrow = arrowManager ? arrowManager->GetComponent<WaypointArrowControl>() : nullptr;
    return arrow ? arrow->ArrowObject() : nullptr;
}
void SetArrowInTransition(eng::GameObject* arrowManager, bool inTransition) {
    if (auto* arrow = arrowManager ? arrowManager->GetComponent<WaypointArrowControl>() : nullptr)
        arrow->SetInTransition(inTransition);
}

namespace {

// The menu manager behind a reference to it; null without one (then the stand-in answers).
MenuControls* Menu(const eng::Ref<UIManager>& ui) {
    // The cast also gives null when the reference leads to some other kind of object.
    return dynamic_cast<MenuControls*>(ui.object());
}

// The scene's live menu manager, for callers that hold no reference to it.
MenuControls* AnyMenu() {
    MenuControls* found = nullptr;
    // Each visit overwrites found, so the search has to end at the first menu: the callback
    // returns false then, or the next component would reset it to null.
    eng::Object::ForEachSceneComponent(false, [&found](eng::Component& c) {
        found = dynamic_cast<MenuControls*>(&c);
        return found == nullptr;
    });
    return found;
}

}  // namespace

void OpenEndScreen(eng::GameObject* menuObject) {
    if (auto* menu = menuObject ? menuObject->GetComponent<MenuControls>() : nullptr) menu->enableEndScreen();
}
void OpenIntroScreen(eng::GameObject* menuObject) {
    if (auto* menu = menuObject ? menuObject->GetComponent<MenuControls>() : nullptr)
        menu->enableIntroScreen();
}
// Does nothing when the profile has no colour adjustments; none are added.
void SetSaturation(eng::VolumeProfile* profile, float saturation) {
    auto* adjustments = profile ? profile->Get<vantrel::ColorAdjustments>() : nullptr;
    if (!adjustments) return;
    // As painted: the volume lets the saturation of the volumes below it show.
    if (saturation == 0.0f) {
        // Exactly 0 releases the override instead of forcing a neutral value. The stored value is
        // reset too, so the last saturation does not linger in it.
        adjustments->saturation.overrideState = false;
        adjustments->saturation.SetValue(0.0f);
        return;
    }
    adjustments->saturation.Override(saturation);
}
// Channels are limited to 0-1 and alpha is fixed at 1: (0.5, 1, 1.2) is applied as (0.5, 1, 1).
void SetColorFilter(eng::VolumeProfile* profile, const eng::Color& filter) {
    auto* adjustments = profile ? profile->Get<vantrel::ColorAdjustments>() : nullptr;
    if (!adjustments) return;
    const eng::Color clamped(eng::Mathf::Clamp01(filter.r), eng::Mathf::Clamp01(filter.g),
                             eng::Mathf::Clamp01(filter.b), 1.0f);
    // White tints nothing, so the override is released as for saturation. The test runs on the
    // clamped colour, so (1.4, 1, 1) counts as white.
    if (clamped.r >= 1.0f && clamped.g >= 1.0f && clamped.b >= 1.0f) {
        adjustments->colorFilter.overrideState = false;
        adjustments->colorFilter.SetValue(clamped);
        return;
    }
    adjustments->colorFilter.Override(clamped);
}
// Searches the scene because the caller has no menu reference; without a menu the factor is
// dropped, not kept for later.
void ScaleMenuSavedBoatMaxSpeed(float factor) {
    if (MenuControls* menu = AnyMenu()) menu->ScaleSavedBoatMaxSpeed(factor);
}

// Created on first use and kept until the program ends, so options set in one scene are still
// there in the next.
MenuSettingsStandIn& StandInMenuSettings() {
    static MenuSettingsStandIn settings;
    return settings;
}

// Without a menu manager the options live in the stand-in.
int MenuShadows(const eng::Ref<UIManager>& ui) {
    if (MenuControls* menu = Menu(ui)) return menu->MenuShadows();
    return StandInMenuSettings().shadows;
}
void SetMenuShadowQuality(const eng::Ref<UIManager>& ui, int level) {
    if (MenuControls* menu = Menu(ui)) return menu->LoadShadowQuality(level);
    StandInMenuSettings().shadows = level;
}
int MenuDetails(const eng::Ref<UIManager>& ui) {
    if (MenuControls* menu = Menu(ui)) return menu->MenuDetails();
    return StandInMenuSettings().details;
}
void SetMenuDetails(const eng::Ref<UIManager>& ui, int value) {
    if (MenuControls* menu = Menu(ui)) return menu->LoadDetails(value);
    StandInMenuSettings().details = value;
}
bool MenuFullscreen(const eng::Ref<UIManager>& ui) {
    if (MenuControls* menu = Menu(ui)) return menu->MenuFullscreen();
    return StandInMenuSettings().fullscreen;
}
void SetMenuFullscreen(const eng::Ref<UIManager>& ui, bool value) {
    if (MenuControls* menu = Menu(ui)) return menu->LoadFullscreen(value);
    StandInMenuSettings().fullscreen = value;
}
eng::AudioMixer* MenuMainMixer(const eng::Ref<UIManager>& ui) {
    MenuControls* menu = Menu(ui);
    return menu ? menu->MenuMainMixer() : nullptr;
}
// Without a menu manager this reports that nothing is running.
bool StoryBossOrCreditsRunning(const eng::Ref<UIManager>& ui) {
    MenuControls* menu = Menu(ui);
    return menu && menu->StoryBossOrCreditsRunning();
}
void StartCredits(const eng::Ref<UIManager>& ui) {
    if (MenuControls* menu = Menu(ui)) menu->StartCredits();
}

// Reads a static flag, so no service object has to exist.
bool GamesServiceSigningIn() {
    return Achievements::authenticating;
}
void RequestStoreReview() {
    // Without a prompt instance the request is dropped, and the caller is not told.
    if (ReviewPrompt* prompt = ReviewPrompt::Instance()) {
        prompt->RequestReview();
    }
}

void AddTelemetryEvent(const std::string& name, const TelemetryParams& params) {
    Quillmarch::Telemetry::TelemetryManager::AddEvent(name, params);
}

}  // namespace GameHooks
