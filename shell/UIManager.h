#pragma once
// The screen manager on the menu root "MenuUIGroup": it owns the templates of the eight menu screens and
// keeps at most one live instance of each, makes a screen through a short timed sequence, answers the
// "Pause" and "DismissKey" actions by pressing a button of the open screen, and while any screen is open
// dims the game view, stops the boat, hides the heads-up display and ducks the music. It also applies the
// shadow level (one of exactly four shadow settings) and holds the option values the save game stores.
//
// A screen is open while its live instance exists; a screen closes by destroying its own object, after
// which the live instance field reads empty without any call in here.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "gameplay/MenuControls.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class AudioMixer;
class Slider;
}  // namespace eng
namespace vantrel {
class ShadowSettings;
class VantrelAdditionalCameraData;
}  // namespace vantrel
class BoatScript;
class ButtonMenuScript;
class CustomSaveSystem;
class EndBoss;
class InputActions;
class InputManager;
class SaveManager;

class UIManager : public eng::Behaviour, public MenuControls {
    ENG_COMPONENT(UIManager)

public:
    // The eight screens, in the order of the template and instance arrays below.
    enum Screen {
        kStartMenu,
        kNewGameConfirmation,
        kSelectLevel,
        kOptions,
        kPause,
        kLanguage,
        kIntroScreen,
        kEndScreen,
        kScreenCount,
    };
    // The menu name of each screen's button menu.
    static const std::array<const char*, kScreenCount> kMenuNames;

    // Mixer parameters and store keys of the two volumes.
    static constexpr const char* kMusicVolume = "MusicVolume";
    static constexpr const char* kSFXVolume = "SFXVolume";
    // The tint of the game view while a screen is open ((123, 123, 123, 100) / 255).
    static constexpr float kDimTint = 123.0f / 255.0f;
    static constexpr float kDimAlpha = 100.0f / 255.0f;

    // ---- fields, in declared order
    eng::Ref<SaveManager> saveManager;
    eng::Ref<CustomSaveSystem> saveSystem;
    eng::Ref<BoatScript> boatScript;
    eng::Ref<InputManager> inputManager;
    eng::Ref<eng::GameObject> startMenuPrefab;
    eng::Ref<eng::GameObject> startMenu;
    eng::Ref<eng::GameObject> newGameConfirmationPrefab;
    eng::Ref<eng::GameObject> newGameConfirmation;
    eng::Ref<eng::GameObject> selectLevelPrefab;
    eng::Ref<eng::GameObject> selectLevel;
    eng::Ref<eng::GameObject> optionsPrefab;
    eng::Ref<eng::GameObject> options;
    eng::Ref<eng::GameObject> pausePrefab;
    eng::Ref<eng::GameObject> pause;
    eng::Ref<eng::GameObject> languagePrefab;
    eng::Ref<eng::GameObject> language;
    eng::Ref<eng::GameObject> introScreenPrefab;
    eng::Ref<eng::GameObject> introScreen;
    eng::Ref<eng::GameObject> endScreenPrefab;
    eng::Ref<eng::GameObject> endScreen;
    eng::Ref<EndBoss> endBossScript;
    eng::Ref<eng::GameObject> renderImage;  // its colour is the game view's tint
    float savedBoatMaxSpeed = 0.0f;
    bool menuHasShownUp = false;
    bool fromPauseToOptions = false;
    bool fromOptionsToPause = false;
    bool fromLevelSelectorToConfirmation = false;
    int levelToLoad = 1;
    bool paused = false;
    eng::Ref<eng::GameObject> arrowManager;
    eng::Ref<eng::GameObject> uiKeys;
    eng::Ref<eng::GameObject> movementHint;
    eng::Ref<eng::GameObject> plasticHint;
    eng::Ref<eng::GameObject> watercannonHint;
    eng::Ref<eng::GameObject> magnetHint;
    eng::Ref<eng::GameObject> snowcannonHint;
    eng::Ref<eng::GameObject> endBossHint;
    eng::Ref<eng::GameObject> upgradeHints;
    eng::Ref<eng::GameObject> animalProgress;
    eng::Ref<eng::GameObject> animalUnlock;
    eng::Ref<eng::GameObject> menuBackground;
    std::shared_ptr<eng::AudioMixer> mainMixer;
    eng::Ref<vantrel::VantrelAdditionalCameraData> cameraData;
    std::vector<std::shared_ptr<vantrel::ShadowSettings>> shadowSettingLevels;
    bool firstSetSFX = false;
    bool firstSetVolume = false;
    bool fullscreen = false;
    int shadows = 3;
    int details = 2;
    bool pauseMenuActive = false;
    InputActions* inputActions = nullptr;  // the shared actions, taken at start
    eng::Ref<eng::GameObject> simpleStory;
    eng::Ref<eng::GameObject> credits;
    bool canIncreaseBoatSpeed = false;
    float timer = 0.0f;   // seconds the options screen has existed
    float timer1 = 0.0f;  // seconds the language screen has existed

    // ---- timed sequences; the caller starts them (StartRoutine on this manager keeps them running when
    // the menu whose button asked is removed first)
    eng::Routine MakeStartMenuDelayed(bool first);
    eng::Routine MakeNewGameConfirmationDelayed();
    eng::Routine MakeSelectLevelDelayed();
    eng::Routine MakeOptionsDelayed();
    eng::Routine MakePauseDelayed();
    eng::Routine MakeLanguageDelayed();
    eng::Routine MakeEndScreenDelayed();
    eng::Routine MakeIntroScreenDelayed();
    eng::Routine MakeCreditsDelayed();

    void enableEndScreen() override;
    void enableIntroScreen() override;
    // Plays "NewGameConfirmationTextReverse" on child `child` of the confirmation screen.
    void ReverseNewGameConfirmationText(int child);
    // Throws std::runtime_error "The UI Manager should have 4 shadow settings." unless there are four;
    // levels outside 0-3 change nothing.
    void SetShadowQuality(int level);
    // ---- the option switches of the options screen (their labels go on its buttons 3, 4, 8, 9, 10, 11)
    // Shadows 0-3, then round to 0 (a value above 3 also becomes 0); the shadow settings follow.
    void switchShadows();
    // Detail density 0-2, then round to 0; the value is only stored.
    void switchDetails();
    // Windowed <-> exclusive fullscreen at the current resolution.
    void switchFullscreen();
    // The boat's mirrored steering while reversing.
    void switchRBM();
    // The boat keeps holding its propulsion whatever is asked; the label says so.
    void switchPropulsion();
    // The touch sticks follow the finger (free) or stay where they are (anchored).
    void switchTouchJoystickTether();
    // The credits, unless an active object named "Credits" exists (they run already).
    void StartCredits() override;
    // The option labels (localized) of each value.
    static std::string ShadowsLabel(int level);
    static std::string DetailsLabel(int level);
    static std::string FullscreenLabel(bool fullscreen);
    static std::string ReverseLabel(bool reversed);
    static std::string PropulsionLabel(bool hold);
    static const char* TetherLabel(bool sliding);
    void SetPauseMenuActive();
    void SetPauseMenuUnactive();
    // The options sliders against the store and the mixer.
    void SetMusicVolume();
    void SetSFXVolume();
    void disableAllTooltips();
    void enableAllTooltips();

    // Sets the screen's button menu on button k and presses it.
    static void PressButton(eng::GameObject* screen, int k);

    // ---- helpers
    eng::Ref<eng::GameObject>& Instance(Screen screen);
    eng::Ref<eng::GameObject>& Template(Screen screen);
    bool Exists(Screen screen) const;
    bool AnyScreenExists() const;
    // The button menu of a live screen, or null.
    ButtonMenuScript* Menu(Screen screen) const;
    // Whether button k of a live screen is in the animator state (false without such a button).
    bool ButtonInState(Screen screen, int k, const char* state) const;
    // r: the width of the unsafe margin on the right, in pixels.
    static float RightUnsafeMargin();
    // The decibels a stored volume gives: 20 log10(v), clamped to the mixer's floor (a volume of 0, a
    // negative one or a missing key is the floor, never minus infinity).
    static float VolumeToDecibels(float volume);

    // ---- MenuControls
    void ScaleSavedBoatMaxSpeed(float factor) override { savedBoatMaxSpeed *= factor; }
    int MenuShadows() const override { return shadows; }
    void LoadShadowQuality(int level) override;
    int MenuDetails() const override { return details; }
    void LoadDetails(int value) override { details = value; }
    bool MenuFullscreen() const override { return fullscreen; }
    void LoadFullscreen(bool value) override { fullscreen = value; }
    eng::AudioMixer* MenuMainMixer() const override { return mainMixer.get(); }
    bool StoryBossOrCreditsRunning() const override;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    // The shared shape of the screen sequences: wait, replace the live instance by a new one at the spawn
    // point, wait 0.1 s, move it to its place.
    struct Placement {
        float wait = 0.0f;
        eng::Vector2 spawn;
        float scale = 2.0f;
        eng::Vector2 anchored;
    };
    eng::Routine MakeScreen(Screen screen, Placement placement);
    eng::GameObject* Spawn(Screen screen, const Placement& placement);
    // Plays "NewGameConfirmationTextReverse" on the first child of each of the options screen's
    // children 0 to 4 (nothing without an options screen).
    void FadeOptionsText();
    // Selects child `child`, child 0 of a screen in the UI event system.
    static void SelectFirstButton(eng::GameObject* screen, int child);
    void RouteMenuKeys(bool pausePressed, bool dismissPressed);
    void ShowAnimalProgress(bool inPauseMenu);
    void HideAnimalProgress();
    void ScaleHud(float scale, bool includeEndBossHint);
    // One volume slider (child 6 / index of the options screen) against a store key and a mixer parameter.
    void SetVolume(int sliderIndex, bool& firstSet, const char* key);
    eng::Slider* VolumeSlider(int index) const;
    float StoredFloat(const char* key, float fallback) const;
    void StoreFloat(const char* key, float value);
    // The option labels written when the options screen is placed.
    void WriteOptionLabels();
    // Writes button k's label of the options screen (nothing without the screen or the button).
    void WriteOptionLabel(int k, const std::string& label);
    // For the fullscreen and reversed-steering buttons: textParentPositioner lays out while `on` is false,
    // TextParentPositioner2 while it is true.
    void SetLayoutComponents(int k, bool on);
    // Whether the touch sticks follow the finger; true without overlay controls.
    bool UsesSlidingJoysticks() const;
};
