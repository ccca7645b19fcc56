#pragma once
// The scene coordinator of the game scene: sets the frame pacing and keeps the screen awake, then listens to
// the story, the fade, the boat and the upgrade stations and decides which on-screen touch controls show,
// with their hint animations. It answers whether the touch behaviour applies and hands out the scene's hint
// manager and touch overlay. Each load of the game scene brings its own; a newer one replaces an older one.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/input/InputActionReference.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/SimpleStory.h"
#include "gameplay/UpgradeStation.h"
#include "input/OverlayControlManager.h"
#include "shell/HintsManager.h"
#include "shell/TransitionOverlay.h"

#include <functional>
#include <vector>

namespace Quillmarch {

class GlobalManager : public eng::Behaviour {
    ENG_COMPONENT(GlobalManager)

public:
    eng::Ref<LevelManager> levelManager;
    eng::Ref<BoatScript> boatScript;
    eng::Ref<::HintsManager> hintsManager;
    eng::Ref<TransitionOverlay> transitionOverlay;
    eng::Ref<SimpleStory> simpleStory;
    eng::Ref<Input::OverlayControlManager> overlayControlManager;
    eng::InputActionReference inputActionPause{"Pause"};
    eng::InputActionReference inputActionUpgrade{"Upgrade"};
    eng::InputActionReference inputActionMagnet{"Magnet"};
    eng::InputActionReference inputActionSpray{"Spray"};
    eng::InputActionReference inputActionThrust{"Thrust"};
    eng::InputActionReference inputActionRotate{"Rotate"};
    std::vector<eng::Ref<UpgradeStation>> _listEnteredUpgradeStation;

    // Asks the store for a review (after a fade-in with no story running); the review prompt's by default.
    static std::function<void()> requestReview;

    // The live coordinator, or null.
    static GlobalManager* Instance() { return instance.get(); }
    // The game is built for touch: always true, with or without a coordinator.
    static bool IsMobilePlatform() { return true; }
    // The on-screen controls are the input: no physical gamepad is in use.
    static bool HasMobileTouchControlsActive();

    ::HintsManager* HintsManager() const { return hintsManager.get(); }
    Input::OverlayControlManager* OverlayControlManager() const { return overlayControlManager.get(); }
    const eng::InputActionReference& InputActionPause() const { return inputActionPause; }
    const eng::InputActionReference& InputActionThrust() const { return inputActionThrust; }
    const eng::InputActionReference& InputActionRotate() const { return inputActionRotate; }

    // Which controls show for the current area (also run when a gamepad goes away).
    void UpdateInputControlsVisibilityForCurrentLevel();
    void ClearAllLocalSavedFiles();

    // ---- handlers
    void OnSimpleStoryStarted();
    void OnSimpleStoryEnded();
    void OnTransitionOverlayStarted(bool isFadeIn);
    void OnTransitionOverlayEnded(bool isFadeIn);
    void OnBoatCanDrive();
    void OnBoatCanNotDrive();
    void OnBoatEnteredUpgradeStation(UpgradeStation* station);
    void OnBoatExitedUpgradeStation(UpgradeStation* station);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void Subscribe();
    void Unsubscribe();
    void SetVisible(const eng::InputActionReference& action, bool visible);
    void SetHint(const eng::InputActionReference& action, bool animate);

    static eng::Ref<GlobalManager> instance;
};

}  // namespace Quillmarch
