/*
 * Turns story, fade, boat and upgrade-station events into calls on the touch overlay. Enabling
 * subscribes the handlers and disabling removes them. DisableAndHide and EnableAndShow act on the
 * overlay as a whole, while SetVisible and SetHint act on the control of one action; the level
 * refresh works out the latter from the current area and runs before the overlay returns after a
 * fade-in. The static instance and the overlay's recompute hook are shared by successive
 * coordinators, so cleanup first checks which one is registered.
 */
#include "shell/GlobalManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Screen.h"
#include "gameplay/BoatScript.h"
#include "gameplay/GameHooks.h"
#include "gameplay/LevelManager.h"
#include "gameplay/SimpleStory.h"
#include "gameplay/UpgradeStation.h"
#include "input/OverlayControlManager.h"
#include "input/QMInputManager.h"
#include "shell/CustomSaveSystem.h"
#include "shell/HintsManager.h"
#include "shell/TransitionOverlay.h"

#include <fmt/format.h>

#include <algorithm>

namespace Quillmarch {

eng::Ref<GlobalManager> GlobalManager::instance;
std::function<void()> GlobalManager::requestReview = &GameHooks::RequestStoreReview;

namespace {

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

// Without an input manager the answer comes from IsMobilePlatform, which is true, so touch is
// assumed until a manager exists to report otherwise.
bool GlobalManager::HasMobileTouchControlsActive() {
    const Input::QMInputManager* manager = Input::QMInputManager::Instance();
    return manager ? manager->HasMobileTouchControlsActive() : IsMobilePlatform();
}

void GlobalManager::Awake() {
    if (GlobalManager* older = instance.get(); older && older != this) {
        // The newcomer registers before the older object is destroyed, so the older one's
        // OnDestroy finds that it is no longer registered and leaves instance and the recompute
        // hook alone.
        instance = this;
        Destroy(older->gameObject());
        return;
    }
    instance = this;
    eng::QualitySettings::SetVSyncCount(0);
    eng::Application::SetTargetFrameRate(-1);
}

void GlobalManager::OnEnable() {
    eng::Log::Info("-- GlobalManager -- enabled", gameObject());
    eng::Screen::SetSleepTimeout(eng::SleepTimeout::NeverSleep);
    // Each handler once, however often the coordinator is enabled.
    Unsubscribe();
    Subscribe();
    // The hook holds a Ref instead of a raw this and tests it on each call, so it does nothing
    // once this coordinator is gone.
    Input::OverlayControlManager::recomputeVisibleControls = [self = eng::Ref<GlobalManager>(this)] {
        if (GlobalManager* manager = self.get()) manager->UpdateInputControlsVisibilityForCurrentLevel();
    };
}

void GlobalManager::OnDisable() {
    eng::Log::Info("-- GlobalManager -- disabled", gameObject());
    Unsubscribe();
}

void GlobalManager::OnDestroy() {
    // Only the registered coordinator clears the shared state; a replaced one doing so would wipe
    // out its successor's registration and hook.
    const bool registered = instance.get() == this;
    eng::Log::Info(std::string("-- GlobalManager -- destroyed, registered instance: ") + BoolText(registered),
                   gameObject());
    if (registered) {
        instance = nullptr;
        Input::OverlayControlManager::recomputeVisibleControls = nullptr;
    }
}

// Each subscription needs its counterpart in Unsubscribe with the same object and method. One
// without it would stay on a static event after disabling and be added again on the next enable.
void GlobalManager::Subscribe() {
    SimpleStory::OnSimpleStoryStarted += eng::Bind(this, &GlobalManager::OnSimpleStoryStarted);
    SimpleStory::OnSimpleStoryEnded += eng::Bind(this, &GlobalManager::OnSimpleStoryEnded);
    TransitionOverlay::OnTransitionOverlayStartedWithFadeIn +=
        eng::Bind(this, &GlobalManager::OnTransitionOverlayStarted);
    TransitionOverlay::OnTransitionOverlayFinishedWithFadeIn +=
        eng::Bind(this, &GlobalManager::OnTransitionOverlayEnded);
    LevelManager::OnCheckUnlockEvent +=
        eng::Bind(this, &GlobalManager::UpdateInputControlsVisibilityForCurrentLevel);
    BoatScript::OnBoatCanDriveEvent += eng::Bind(this, &GlobalManager::OnBoatCanDrive);
    BoatScript::OnBoatCanNotDriveEvent += eng::Bind(this, &GlobalManager::OnBoatCanNotDrive);
    UpgradeStation::OnBoatEnteredUpgradeStation +=
        eng::Bind(this, &GlobalManager::OnBoatEnteredUpgradeStation);
    UpgradeStation::OnBoatExitedUpgradeStation += eng::Bind(this, &GlobalManager::OnBoatExitedUpgradeStation);
}

void GlobalManager::Unsubscribe() {
    SimpleStory::OnSimpleStoryStarted -= eng::Bind(this, &GlobalManager::OnSimpleStoryStarted);
    SimpleStory::OnSimpleStoryEnded -= eng::Bind(this, &GlobalManager::OnSimpleStoryEnded);
    TransitionOverlay::OnTransitionOverlayStartedWithFadeIn -=
        eng::Bind(this, &GlobalManager::OnTransitionOverlayStarted);
    TransitionOverlay::OnTransitionOverlayFinishedWithFadeIn -=
        eng::Bind(this, &GlobalManager::OnTransitionOverlayEnded);
    LevelManager::OnCheckUnlockEvent -=
        eng::Bind(this, &GlobalManager::UpdateInputControlsVisibilityForCurrentLevel);
    BoatScript::OnBoatCanDriveEvent -= eng::Bind(this, &GlobalManager::OnBoatCanDrive);
    BoatScript::OnBoatCanNotDriveEvent -= eng::Bind(this, &GlobalManager::OnBoatCanNotDrive);
    UpgradeStation::OnBoatEnteredUpgradeStation -=
        eng::Bind(this, &GlobalManager::OnBoatEnteredUpgradeStation);
    UpgradeStation::OnBoatExitedUpgradeStation -= eng::Bind(this, &GlobalManager::OnBoatExitedUpgradeStation);
}

void GlobalManager::SetVisible(const eng::InputActionReference& action, bool visible) {
    // Without an overlay the request is dropped, so callers need no check of their own.
    if (Input::OverlayControlManager* overlay = overlayControlManager.get())
        overlay->SetControlAsVisible(&action, visible);
}

void GlobalManager::SetHint(const eng::InputActionReference& action, bool animate) {
    if (Input::OverlayControlManager* overlay = overlayControlManager.get())
        overlay->SetControlAnimationHint(&action, animate);
}

void GlobalManager::UpdateInputControlsVisibilityForCurrentLevel() {
    // 1. Nothing to drive while the story or a fade runs.
    if (SimpleStory::IsBusyDoingSimpleStory() || TransitionOverlay::IsBusyDoingTransition()) {
        SetVisible(inputActionThrust, false);
        SetVisible(inputActionRotate, false);
        SetVisible(inputActionPause, false);
        return;
    }
    const LevelManager* levels = levelManager.get();
    // Areas count from 0, so 2 is the third. Without a level manager the first area is assumed,
    // which leaves spray and magnet untouched.
    const int a = levels ? levels->currentLevel : 0;
    // 2. The water cannon from the third area, with its hint there until first used.
    if (a >= 2) {
        SetVisible(inputActionSpray, true);
        // Written on each pass, so the hint is also cleared: at index 2 it runs until the first
        // press, and from index 3 on it is false whatever was pressed.
        SetHint(inputActionSpray, a == 2 && !(levels && levels->HasPressedSprayAtLeastOnce));
    }
    // 3. The magnet from the seventh area, or in the sixth once half its oil is collected.
    bool magnet = a >= 6;
    if (a == 5 && levels) {
        const BoatScript* boat = boatScript.get();
        // A missing boat or a list of five entries or fewer counts as nothing collected, which
        // also keeps index 5 in range.
        const float collected = boat && boat->testOilCollected.size() > 5 ? boat->testOilCollected[5] : 0.0f;
        // The comparison is strict: if neededOil[5] were 100, 50 collected would not bring the
        // magnet, and 51 would.
        magnet = collected > static_cast<float>(levels->neededOil[5] / 2);
    }
    if (magnet) {
        SetVisible(inputActionMagnet, true);
        SetHint(inputActionMagnet, a == 5 && !(levels && levels->HasPressedMagnetAtLeastOnce));
    }
    // 4. Driving and pause.
    SetVisible(inputActionThrust, true);
    SetVisible(inputActionRotate, true);
    SetVisible(inputActionPause, true);
}

void GlobalManager::ClearAllLocalSavedFiles() {
    eng::Log::Info("QM Delete Saved Games", gameObject());
    CustomSaveSystem::TestDeleteAllKeys();
}

// Hides the driving controls directly instead of through the level refresh, so the result does not
// depend on whether IsBusyDoingSimpleStory already reports the story at this moment.
void GlobalManager::OnSimpleStoryStarted() {
    eng::Log::Info("-- OnSimpleStoryStarted --", gameObject());
    SetVisible(inputActionThrust, false);
    SetVisible(inputActionRotate, false);
    SetVisible(inputActionPause, false);
}

// Thrust, rotate and pause are not switched back on here. The touch tutorial started by
// EnableMovementHint shows them one after another as the player uses them.
void GlobalManager::OnSimpleStoryEnded() {
    eng::Log::Info("-- OnSimpleStoryEnded --", gameObject());
    if (::HintsManager* hints = hintsManager.get()) hints->EnableMovementHint();
}

void GlobalManager::OnTransitionOverlayStarted(bool isFadeIn) {
    eng::Log::Info(std::string("-- OnTransitionOverlayStarted -- FadeIn: ") + BoolText(isFadeIn),
                   gameObject());
    // A fade-in needs nothing at its start, because the overlay comes back when it ends. The other
    // direction hides the overlay at once.
    if (isFadeIn) return;
    if (Input::OverlayControlManager* overlay = overlayControlManager.get()) overlay->DisableAndHide();
}

void GlobalManager::OnTransitionOverlayEnded(bool isFadeIn) {
    eng::Log::Info(fmt::format("-- OnTransitionOverlayEnded -- SimpleStory: {} FadeIn: {}",
                               BoolText(SimpleStory::IsBusyDoingSimpleStory()), BoolText(isFadeIn)),
                   gameObject());
    if (!isFadeIn) return;
    // The controls are chosen before the overlay returns, so it does not appear with an outdated
    // set.
    UpdateInputControlsVisibilityForCurrentLevel();
    if (Input::OverlayControlManager* overlay = overlayControlManager.get()) overlay->EnableAndShow();
    // A running story holds the request back, and an empty requestReview is skipped because
    // calling an empty std::function throws.
    if (!SimpleStory::IsBusyDoingSimpleStory() && requestReview) requestReview();
}

void GlobalManager::OnBoatCanDrive() {
    const bool busy = TransitionOverlay::IsBusyDoingTransition();
    eng::Log::Info(fmt::format("-- OnBoatCanDrive -- busyDoingOverlayTransition {}", BoolText(busy)),
                   gameObject());
    // During a transition the overlay stays as it is; the end of the fade-in enables it instead.
    if (busy) return;
    if (Input::OverlayControlManager* overlay = overlayControlManager.get()) overlay->EnableAndShow();
}

void GlobalManager::OnBoatCanNotDrive() {
    if (Input::OverlayControlManager* overlay = overlayControlManager.get()) overlay->DisableAndHide();
}

void GlobalManager::OnBoatEnteredUpgradeStation(UpgradeStation* station) {
    eng::Log::Info("OnBoatEnteredUpgradeStation", gameObject());
    const bool listed =
        std::any_of(_listEnteredUpgradeStation.begin(), _listEnteredUpgradeStation.end(),
                    [station](const eng::Ref<UpgradeStation>& s) { return s.get() == station; });
    if (!listed) _listEnteredUpgradeStation.emplace_back(station);
    if (HasMobileTouchControlsActive()) {
        SetVisible(inputActionUpgrade, true);
        SetHint(inputActionUpgrade, true);
    }
}

void GlobalManager::OnBoatExitedUpgradeStation(UpgradeStation* station) {
    // Leaving one station also drops entries whose station no longer exists; otherwise a destroyed
    // one would keep the list from emptying and the button from going away. With stations A and B
    // both entered, leaving A keeps the button for B.
    std::erase_if(_listEnteredUpgradeStation,
                  [station](const eng::Ref<UpgradeStation>& s) { return s.get() == station || !s.get(); });
    if (!_listEnteredUpgradeStation.empty()) return;
    // Hidden without asking about touch, since touch may have been active at entry and not now.
    SetVisible(inputActionUpgrade, false);
    if (HasMobileTouchControlsActive()) SetHint(inputActionUpgrade, false);
}

void GlobalManager::Fields(eng::FieldVisitor& v) {
    v.Field("levelManager", levelManager);
    v.Field("boatScript", boatScript);
    v.Field("hintsManager", hintsManager);
    v.Field("transitionOverlay", transitionOverlay);
    v.Field("simpleStory", simpleStory);
    v.Field("overlayControlManager", overlayControlManager);
    v.Value("inputActionPause", inputActionPause.name());
    v.Value("inputActionUpgrade", inputActionUpgrade.name());
    v.Value("inputActionMagnet", inputActionMagnet.name());
    v.Value("inputActionSpray", inputActionSpray.name());
    v.Value("inputActionThrust", inputActionThrust.name());
    v.Value("inputActionRotate", inputActionRotate.name());
    v.Field("_listEnteredUpgradeStation", _listEnteredUpgradeStation);
}

}  // namespace Quillmarch
