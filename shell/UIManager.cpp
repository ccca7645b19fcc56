/*
 * Creates the menu screens and keeps the boat, the heads-up display, the music and the option
 * settings in step with them. A routine per screen waits, spawns a copy of its template and moves
 * it into place; Update then looks at which copies are alive to enter or leave the screen-open
 * state. Pause and Dismiss do not close a screen directly but press one of its buttons. Labels and
 * sliders are looked up again on each use, because the options screen is created anew each time it
 * opens.
 */
#include "shell/UIManager.h"

#include "common/ChangeMusicVolumeEvent.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/text/Localization.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/BoatScript.h"
#include "gameplay/EndBoss.h"
#include "gameplay/GameHooks.h"
#include "gameplay/UpgradeStation.h"
#include "input/InputActions.h"
#include "input/InputManager.h"
#include "input/QMInputManager.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "shell/ButtonMenuScript.h"
#include "shell/CustomSaveSystem.h"
#include "shell/GlobalManager.h"
#include "shell/SaveManager.h"
#include "shell/textParentPositioner.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

// Spawn indexes this table with the Screen value for its error text, so the order must follow that
// enumeration.
const std::array<const char*, UIManager::kScreenCount> UIManager::kMenuNames = {
    "StartMenu", "NewGameConfirmation", "SelectLevel", "Options", "PauseMenu",
    "Language",  "IntroScreen",         "EndScreen",
};

namespace {

eng::GameObject* Child(eng::GameObject* go, int index) {
    // A null parent or an index out of range gives null, so calls can be nested:
    // Child(Child(screen, 3), 0) is null when either level is missing.
    if (!go || index < 0 || index >= go->transform()->childCount()) return nullptr;
    return go->transform()->GetChild(index)->gameObject();
}

void PlayOn(eng::GameObject* go, const char* state) {
    if (!go) return;
    if (auto* animator = go->GetComponent<eng::Animator>()) animator->Play(state);
}

void SetScale(const eng::Ref<eng::GameObject>& object, float scale) {
    if (eng::GameObject* go = object.get()) go->transform()->SetLocalScale({scale, scale, scale});
}

bool ActiveInHierarchy(const eng::Ref<eng::GameObject>& object) {
    eng::GameObject* go = object.get();
    return go && go->activeInHierarchy();
}

bool WasPressed(InputActions* actions, const char* name) {
    // Missing actions and an unknown action name both count as not pressed.
    eng::InputAction* action = actions ? actions->FindAction(name) : nullptr;
    return action && action->WasPressedThisFrame();
}

}  // namespace

// ---- screens

eng::Ref<eng::GameObject>& UIManager::Instance(Screen screen) {
    // The reference lets Spawn replace the stored copy through the same lookup that the readers
    // use. A value without a screen throws, since there is no field to refer to.
    switch (screen) {
        case kStartMenu:
            return startMenu;
        case kNewGameConfirmation:
            return newGameConfirmation;
        case kSelectLevel:
            return selectLevel;
        case kOptions:
            return options;
        case kPause:
            return pause;
        case kLanguage:
            return language;
        case kIntroScreen:
            return introScreen;
        case kEndScreen:
            return endScreen;
        default:
            break;
    }
    throw std::out_of_range("no such menu screen");
}

eng::Ref<eng::GameObject>& UIManager::Template(Screen screen) {
    // This switch has to cover the same screens as Instance, because Spawn takes the template from
    // here and stores the copy there.
    switch (screen) {
        case kStartMenu:
            return startMenuPrefab;
        case kNewGameConfirmation:
            return newGameConfirmationPrefab;
        case kSelectLevel:
            return selectLevelPrefab;
        case kOptions:
            return optionsPrefab;
        case kPause:
            return pausePrefab;
        case kLanguage:
            return languagePrefab;
        case kIntroScreen:
            return introScreenPrefab;
        case kEndScreen:
            return endScreenPrefab;
        default:
            break;
    }
    throw std::out_of_range("no such menu screen");
}

bool UIManager::Exists(Screen screen) const {
    // A screen exists as long as its object is alive, whether or not it is active. The cast only
    // reuses the lookup above; nothing is changed through it.
    return const_cast<UIManager*>(this)->Instance(screen).alive();
}

bool UIManager::AnyScreenExists() const {
    for (int s = 0; s < kScreenCount; ++s)
        if (Exists(static_cast<Screen>(s))) return true;
    return false;
}

ButtonMenuScript* UIManager::Menu(Screen screen) const {
    eng::GameObject* go = const_cast<UIManager*>(this)->Instance(screen).get();
    return go ? go->GetComponent<ButtonMenuScript>() : nullptr;
}

bool UIManager::ButtonInState(Screen screen, int k, const char* state) const {
    ButtonMenuScript* menu = Menu(screen);
    // A missing screen or menu script gives false, so a negated test passes for a screen that is
    // not there. RouteMenuKeys therefore tests Exists as well.
    return menu && menu->ButtonInState(k, state);
}

void UIManager::PressButton(eng::GameObject* screen, int k) {
    ButtonMenuScript* menu = screen ? screen->GetComponent<ButtonMenuScript>() : nullptr;
    if (!menu) return;
    // Select takes no index and works from the hovered button, so this has to be set first.
    menu->currentHoverButton = k;
    menu->Select();
}

float UIManager::RightUnsafeMargin() {
    const eng::Rect safe = eng::Screen::safeArea();
    // On a screen 2400 wide with a safe area from x = 100 and 2200 wide, the margin is 2400 - 2300
    // = 100.
    return static_cast<float>(eng::Screen::width()) - (safe.x + safe.width);
}

float UIManager::VolumeToDecibels(float volume) {
    // The logarithm has no finite value for 0 or below, so these inputs and non-finite ones get
    // the lowest level the mixer's clamp allows. A volume of 1 gives 0 dB and 0.5 gives about -6
    // dB.
    if (!std::isfinite(volume) || volume <= 0.0f) return eng::AudioMixer::ClampDecibels(-INFINITY);
    return eng::AudioMixer::ClampDecibels(20.0f * std::log10(volume));
}

// ---- start and every frame

void UIManager::Start() {
    CustomSaveSystem* store = saveSystem.get();
    // 1. Detail density defaults to high.
    if (!store || !store->HasKey("details")) details = 2;
    // 2. The shadow level: the loaded one, else low.
    eng::Log::Info("QM Override shadow quality on UIManager", gameObject());
    // A stored level is not read here but taken from the field that the load fills.
    // LoadShadowQuality also applies the level, so a load that comes after this point still takes
    // effect.
    if (store && store->HasKey("shadows")) {
        SetShadowQuality(shadows);
    } else {
        shadows = 1;
        SetShadowQuality(1);
    }
    // 3. The shared input actions.
    inputActions = InputManager::inputActions;
    if (!inputActions) eng::Log::Info("INPUT ACTIONS ARE NULL", gameObject());
    // 4. A new game starts at full volume.
    if (store && !store->HasKey("xPosition")) {
        // No stored boat position is the sign of a new game. The batch joins the two writes into
        // one commit.
        SaveStore::Batch batch(*store);
        store->SetFloat(kMusicVolume, 1.0f);
        store->SetFloat(kSFXVolume, 1.0f);
        batch.Commit();
    }
    // 5. The switch starts from the screen's real mode (a window is not fullscreen, whatever a save said).
    fullscreen = eng::Screen::fullScreen();
}

void UIManager::Update() {
    // 1. How long the options and the language screens have been open.
    timer = Exists(kOptions) ? timer + eng::Time::deltaTime() : 0.0f;
    // Both clocks fall back to 0 when their screen is gone, so the minimum open times in
    // RouteMenuKeys start afresh with each opening.
    timer1 = Exists(kLanguage) ? timer1 + eng::Time::deltaTime() : 0.0f;

    // 2. Pause and Dismiss.
    if (inputActions) {
        const bool pausePressed = WasPressed(inputActions, "Pause");
        const bool dismissPressed = WasPressed(inputActions, "DismissKey");
        if (pausePressed || dismissPressed) {
            // Only Pause can open the pause menu, and only with no story, no screen and no pause
            // already begun; Dismiss is routed in any case. During a story without a screen,
            // routing matches no row and the key does nothing.
            if (ActiveInHierarchy(simpleStory) || AnyScreenExists() || paused || dismissPressed) {
                RouteMenuKeys(pausePressed, dismissPressed);
            } else {
                StartRoutine(MakePauseDelayed());
                // Set without waiting for the screen, so a second press during a delayed start is
                // routed instead of starting another routine.
                paused = true;
                const bool bossActive = GameHooks::EndBossActivated(endBossScript);
                // Opening the pause menu saves the game, except during the end boss or the
                // credits. A story needs no test here, as the condition above has already sent
                // that case to routing.
                if (!bossActive && !ActiveInHierarchy(credits)) {
                    if (SaveManager* save = saveManager.get()) save->saveToSAVEFILE();
                }
            }
        }
    }

    // 3. The screen-open state and the music.
    const float musicVolume = StoredFloat(kMusicVolume, 1.0f);
    // Both state functions are called every frame and return at once when the state already fits,
    // so their work happens only on a change.
    if (AnyScreenExists()) {
        SetPauseMenuActive();
        // -20 dB is a linear volume of 0.1. A quieter setting, such as 0.05 at about -26 dB, would
        // become louder if it were sent there, so it is left alone. The intro and end screens do
        // not lower the music either.
        if (musicVolume >= 0.1f && !Exists(kIntroScreen) && !Exists(kEndScreen))
            ChangeMusicVolumeEvent::Trigger(-20.0f, 1.0f, false);
    } else {
        SetPauseMenuUnactive();
        ChangeMusicVolumeEvent::Trigger(VolumeToDecibels(musicVolume), 1.0f, false);
    }

    // 4. The animal panel hides behind every screen but the pause menu.
    if (Exists(kOptions) || Exists(kSelectLevel) || Exists(kNewGameConfirmation) || Exists(kLanguage) ||
        Exists(kIntroScreen) || Exists(kEndScreen))
        HideAnimalProgress();

    // 5. The volume sliders.
    if (Exists(kOptions)) {
        // The sliders are polled: while the options are open, their values go to the store and the
        // mixer on each frame.
        SetMusicVolume();
        SetSFXVolume();
    }
}

// Both keys act alike, since the parameters are unused and the open screen decides the row. A
// press that comes while the tested button is still in its "Create" state is dropped, not
// remembered for later.
void UIManager::RouteMenuKeys(bool /*pausePressed*/, bool /*dismissPressed*/) {
    // The first matching row wins; nothing happens when none matches. The intro and end screens answer
    // neither key.
    const bool rebinding = InputManager::isRebinding;
    auto optionsSettled = [&] {
        // A key pressed during a rebinding must not also close the options. The two select states
        // of button 0 hold the keys off while a choice is under way.
        return !ButtonInState(kOptions, 3, "Create") && !rebinding &&
               !ButtonInState(kOptions, 0, "HoverAndSelect") && !ButtonInState(kOptions, 0, "Select");
    };
    if (Exists(kPause) && paused && !ButtonInState(kPause, 0, "Create") &&
        !ButtonInState(kPause, 0, "HoverAndSelect") && !ButtonInState(kPause, 0, "Select")) {
        // The index is the button's place in its menu, here 2 and in the rows below 12, 0, 1, 8
        // and 25. Reordering a menu's buttons changes what these keys do.
        PressButton(pause.get(), 2);
        // With this cleared, a second press no longer matches the first row while the pause screen
        // is still alive.
        paused = false;
    } else if (Exists(kOptions) && fromPauseToOptions && timer > 2.5f && optionsSettled()) {
        // Options opened from the pause menu must have been up for more than 2.5 s before a key
        // closes them; the next row presses the same button without that wait.
        PressButton(options.get(), 12);
    } else if (Exists(kOptions) && !fromPauseToOptions && optionsSettled()) {
        PressButton(options.get(), 12);
    } else if (Exists(kStartMenu) && !ButtonInState(kStartMenu, 0, "Create")) {
        PressButton(startMenu.get(), 0);
    } else if (Exists(kNewGameConfirmation) && !ButtonInState(kNewGameConfirmation, 0, "Create")) {
        PressButton(newGameConfirmation.get(), 1);
    } else if (Exists(kSelectLevel) && !ButtonInState(kSelectLevel, 0, "Create")) {
        PressButton(selectLevel.get(), 8);
    } else if (timer1 > 3.0f && Exists(kLanguage) && !ButtonInState(kLanguage, 0, "Create")) {
        PressButton(language.get(), 25);
    }
}

// ---- the screen-making sequences

eng::GameObject* UIManager::Spawn(Screen screen, const Placement& placement) {
    eng::Ref<eng::GameObject>& live = Instance(screen);
    // Only an older copy of the same screen is removed, so there is one copy per screen at most;
    // other screens are left to their own buttons. The removal comes before the template check, so
    // a missing template leaves the screen absent and its field null.
    if (eng::GameObject* old = live.get()) eng::Object::Destroy(old);
    eng::GameObject* original = Template(screen).get();
    if (!original) {
        eng::Log::Error(fmt::format("The menu screen \"{}\" has no template", kMenuNames[screen]),
                        gameObject());
        live = nullptr;
        return nullptr;
    }
    eng::GameObject* made = eng::Object::Instantiate(original, transform());
    if (auto* rect = made->GetComponent<eng::RectTransform>()) rect->anchoredPosition = placement.spawn;
    made->transform()->SetLocalScale({placement.scale, placement.scale, placement.scale});
    live = made;
    return made;
}

eng::Routine UIManager::MakeScreen(Screen screen, Placement placement) {
    // (b) the wait, (c) the new instance, (d) 0.1 s, (e) its place.
    if (placement.wait > 0.0f) co_await eng::Seconds(placement.wait);
    eng::GameObject* made = Spawn(screen, placement);
    // For 0.1 s the copy stands at its spawn position. The options, pause and language screens use
    // x = -99999 for it, far outside the view, so they are not seen until they are moved into
    // place.
    co_await eng::Seconds(0.1f);
    // Another routine may have replaced or destroyed the copy during the wait, so only the copy
    // made here is moved. A failed spawn leaves both pointers null and ends here too.
    if (eng::GameObject* go = Instance(screen).get(); go && go == made) {
        if (auto* rect = go->GetComponent<eng::RectTransform>()) rect->anchoredPosition = placement.anchored;
    }
}

void UIManager::FadeOptionsText() {
    eng::GameObject* screen = options.get();
    if (!screen) return;
    // Only the first child of entries 0 to 4 is animated, and missing ones are skipped. Without an
    // options screen the function returns earlier, so callers need not check for one.
    for (int i = 0; i <= 4; ++i) PlayOn(Child(Child(screen, i), 0), "NewGameConfirmationTextReverse");
}

void UIManager::SelectFirstButton(eng::GameObject* screen, int child) {
    eng::GameObject* button = Child(Child(screen, child), 0);
    // The event system needs a selected object before keyboard or gamepad navigation has a place
    // to start from.
    if (eng::EventSystem* es = eng::EventSystem::current(); es && button) es->SetSelectedGameObject(button);
}

eng::Routine UIManager::MakeStartMenuDelayed(bool first) {
    if (Exists(kNewGameConfirmation)) ReverseNewGameConfirmationText(0);
    FadeOptionsText();
    // The wait is chosen while the screen being left still exists: none for the first start menu,
    // 2.5 s when coming from the options, 1.5 s otherwise.
    const float wait = first ? 0.0f : (Exists(kOptions) ? 2.5f : 1.5f);
    // The values are the wait, the spawn position, the scale and the final anchored position.
    co_await MakeScreen(kStartMenu, {wait, {0.0f, 0.0f}, 2.0f, {-500.0f, 76.3f}});
    if (eng::GameObject* go = startMenu.get()) SelectFirstButton(go, 0);
}

eng::Routine UIManager::MakeNewGameConfirmationDelayed() {
    co_await MakeScreen(kNewGameConfirmation, {1.5f, {0.0f, 0.0f}, 2.0f, {-500.0f, 0.0f}});
}

eng::Routine UIManager::MakeSelectLevelDelayed() {
    co_await MakeScreen(kSelectLevel, {1.5f, {0.0f, 0.0f}, 2.0f, {-500.0f, 0.0f}});
}

eng::Routine UIManager::MakeOptionsDelayed() {
    if (InputManager* input = inputManager.get()) input->updateCurrentSelected = true;
    // These flags make SetVolume load the stored volumes into the new sliders before it reads them
    // back; otherwise the template's slider values would overwrite the saved ones. With no options
    // screen open yet, SetVolume returns before it clears them, so they survive the wait.
    firstSetSFX = true;
    firstSetVolume = true;
    const float wait = Exists(kLanguage) ? 3.5f : 1.5f;
    co_await MakeScreen(kOptions, {wait, {-99999.0f, 0.0f}, 2.0f, {-500.0f, 0.0f}});
    // The spawn may have failed or the screen may have gone during the last 0.1 s, and the labels
    // below need a live menu.
    if (!Exists(kOptions)) co_return;
    InputManager::SetInputKeyTexts();
    WriteOptionLabels();
}

eng::Routine UIManager::MakePauseDelayed() {
    FadeOptionsText();
    // Pausing during play opens the menu at once; coming back from the options waits 2 s. The flag
    // is cleared at the end, so the next pause from play has no delay.
    const float wait = fromOptionsToPause ? 2.0f : 0.0f;
    co_await MakeScreen(kPause, {wait, {-99999.0f, 0.0f}, 2.0f, {-500.0f, 0.0f}});
    fromOptionsToPause = false;
}

eng::Routine UIManager::MakeLanguageDelayed() {
    FadeOptionsText();
    co_await MakeScreen(kLanguage, {2.0f, {-99999.0f, 0.0f}, 2.0f, {-500.0f, 0.0f}});
}

eng::Routine UIManager::MakeEndScreenDelayed() {
    co_await MakeScreen(kEndScreen, {0.0f, {0.0f, 0.0f}, 1.0f, {711.0f, 0.0f}});
    if (eng::GameObject* go = endScreen.get()) SelectFirstButton(go, 2);
}

eng::Routine UIManager::MakeIntroScreenDelayed() {
    co_await MakeScreen(kIntroScreen, {0.0f, {0.0f, 0.0f}, 1.0f, {-100.0f, 0.0f}});
    if (eng::GameObject* go = introScreen.get()) SelectFirstButton(go, 3);
}

eng::Routine UIManager::MakeCreditsDelayed() {
    // The end boss runs the credits' entry (the short one, without the boat falling asleep).
    if (EndBoss* boss = endBossScript.get()) {
        boss->GoToCredits(false);
    } else {
        eng::Log::Warning("-- UIManager: no end boss to run the credits", gameObject());
    }
    co_await eng::Seconds(0.1f);
}

void UIManager::enableEndScreen() {
    StartRoutine(MakeEndScreenDelayed());
}

void UIManager::enableIntroScreen() {
    StartRoutine(MakeIntroScreenDelayed());
}

void UIManager::ReverseNewGameConfirmationText(int child) {
    PlayOn(Child(newGameConfirmation.get(), child), "NewGameConfirmationTextReverse");
}

// ---- shadows and options

void UIManager::SetShadowQuality(int level) {
    // The count is checked before the level, so a wrongly filled list throws for any level. A
    // level outside 0 to 3 leaves the camera's current shadow settings in place.
    if (shadowSettingLevels.size() != 4)
        throw std::runtime_error("The UI Manager should have 4 shadow settings.");
    if (level < 0 || level > 3) return;
    if (vantrel::VantrelAdditionalCameraData* data = cameraData.get())
        data->renderSettings.shadowSettingsOverride = shadowSettingLevels[static_cast<std::size_t>(level)];
}

void UIManager::LoadShadowQuality(int level) {
    shadows = level;
    SetShadowQuality(level);
}

namespace {

std::string OptionText(const char* entry) {
    return eng::LocalizationSettings::GetLocalizedString("Options", entry);
}

// Shadow levels index this table directly. Detail levels have no "off" and are shifted by one, so
// detail level 2 reads entry 3, "high".
constexpr const char* kLevelEntries[] = {"off", "low", "medium", "high"};

}  // namespace

std::string UIManager::ShadowsLabel(int level) {
    // A level outside the table is shown as the option's name alone, which also keeps the index in
    // bounds.
    if (level < 0 || level > 3) return OptionText("shadows");
    return OptionText("shadows") + ": " + OptionText(kLevelEntries[level]);
}

std::string UIManager::DetailsLabel(int level) {
    if (level < 0 || level > 2) return OptionText("detaildensity");
    return OptionText("detaildensity") + ": " + OptionText(kLevelEntries[level + 1]);
}

std::string UIManager::FullscreenLabel(bool on) {
    return OptionText(on ? "fullscreen" : "windowed");
}

std::string UIManager::ReverseLabel(bool reversed) {
    return OptionText(reversed ? "reversebackwardsmovement" : "unreversebackwardsmovement");
}

std::string UIManager::PropulsionLabel(bool hold) {
    return OptionText(hold ? "propulsionhold" : "propulsiondonthold");
}

const char* UIManager::TetherLabel(bool sliding) {
    return sliding ? "Free Float" : "Anchored Float";
}

void UIManager::WriteOptionLabel(int k, const std::string& label) {
    // The menu is looked up for each write, and a closed menu or a missing button skips it. The
    // switches below can therefore change a setting with no options screen open.
    ButtonMenuScript* menu = Menu(kOptions);
    if (eng::TextLabel* l = menu ? menu->ButtonLabel(k) : nullptr) l->text = label;
}

void UIManager::SetLayoutComponents(int k, bool on) {
    ButtonMenuScript* menu = Menu(kOptions);
    eng::GameObject* button = menu ? menu->ButtonObject(k) : nullptr;
    eng::GameObject* parent = Child(Child(button, 0), 0);
    if (!parent) return;
    // The two positioners are switched in opposite directions, so just one of them places the
    // text. They are looked for two levels below the button, along the first children.
    if (auto* first = parent->GetComponent<textParentPositioner>()) first->SetEnabled(!on);
    if (auto* second = parent->GetComponent<TextParentPositioner2>()) second->SetEnabled(on);
}

bool UIManager::UsesSlidingJoysticks() const {
    Quillmarch::GlobalManager* global = Quillmarch::GlobalManager::Instance();
    const Quillmarch::Input::OverlayControlManager* overlay =
        global ? global->OverlayControlManager() : nullptr;
    // Without a global manager or an overlay, sliding joysticks are assumed.
    return !overlay || overlay->IsUsingSlidingJoysticks();
}

void UIManager::WriteOptionLabels() {
    if (!Menu(kOptions)) return;
    // The key texts again: the menu shows its buttons one by one, so a key button may not have been there
    // to be found by name.
    for (int key = 0; key < 3; ++key) {
        // Keys 0, 1 and 2 belong to buttons 4, 5 and 6. An empty text leaves the label as it is.
        const std::string keyText = InputManager::InputKeyText(key);
        if (!keyText.empty()) WriteOptionLabel(4 + key, keyText);
    }
    WriteOptionLabel(3, ShadowsLabel(shadows));
    SetLayoutComponents(8, fullscreen);
    WriteOptionLabel(8, FullscreenLabel(fullscreen));
    const BoatScript* boat = boatScript.get();
    const bool reversed = boat && boat->reverseBackwards;
    SetLayoutComponents(9, reversed);
    WriteOptionLabel(9, ReverseLabel(reversed));
    // Without a boat the label shows propulsion as held, while the backwards movement above shows
    // as not reversed.
    WriteOptionLabel(10, PropulsionLabel(!boat || boat->holdPropulsion()));
    WriteOptionLabel(11, TetherLabel(UsesSlidingJoysticks()));
}

void UIManager::switchShadows() {
    // The levels run 0, 1, 2, 3 and back to 0; a value above 3 also returns to 0.
    shadows = shadows >= 3 ? 0 : shadows + 1;
    WriteOptionLabel(3, ShadowsLabel(shadows));
    SetShadowQuality(shadows);
}

void UIManager::switchDetails() {
    details = details >= 2 ? 0 : details + 1;
    WriteOptionLabel(4, DetailsLabel(details));
}

void UIManager::switchFullscreen() {
    if (fullscreen) {
        eng::Screen::SetFullScreenMode(eng::FullScreenMode::Windowed);
    } else {
        // Going fullscreen passes the current resolution along with the mode, while going windowed
        // sets the mode alone. The field is then flipped here, not read back from the screen.
        const eng::Resolution current = eng::Screen::currentResolution();
        eng::Screen::SetResolution(current.width, current.height, eng::FullScreenMode::ExclusiveFullScreen);
    }
    fullscreen = !fullscreen;
    SetLayoutComponents(8, fullscreen);
    WriteOptionLabel(8, FullscreenLabel(fullscreen));
}

void UIManager::switchRBM() {
    BoatScript* boat = boatScript.get();
    // The setting lives on the boat, so without one neither the value nor its label changes.
    if (!boat) {
        eng::Log::Warning("switchRBM: no boat to switch", gameObject());
        return;
    }
    boat->reverseBackwards = !boat->reverseBackwards;
    SetLayoutComponents(9, boat->reverseBackwards);
    WriteOptionLabel(9, ReverseLabel(boat->reverseBackwards));
}

void UIManager::switchPropulsion() {
    BoatScript* boat = boatScript.get();
    if (!boat) {
        eng::Log::Warning("switchPropulsion: no boat to switch", gameObject());
        return;
    }
    boat->SetHoldPropulsion(!boat->holdPropulsion());
    WriteOptionLabel(10, PropulsionLabel(boat->holdPropulsion()));
}

void UIManager::switchTouchJoystickTether() {
    Quillmarch::GlobalManager* global = Quillmarch::GlobalManager::Instance();
    Quillmarch::Input::OverlayControlManager* overlay = global ? global->OverlayControlManager() : nullptr;
    // This is the value before the switch, so true leads to the anchored label below.
    const bool sliding = UsesSlidingJoysticks();
    eng::Log::Info(fmt::format("-- switchTouchJoystickTether -- oldValue {} new {}", sliding, !sliding),
                   gameObject());
    if (overlay) overlay->SetSlidingJoysticks(!sliding);
    if (sliding) {
        eng::Log::Info("-- switchTouchJoystickTether --set text to anchored", gameObject());
        WriteOptionLabel(11, TetherLabel(false));
    } else {
        WriteOptionLabel(11, TetherLabel(true));
        eng::Log::Info("-- switchTouchJoystickTether --set text to floating", gameObject());
    }
}

void UIManager::StartCredits() {
    // An object named "Credits" is taken as the sign that they are running, so this check depends
    // on that name in the scene.
    if (eng::GameObject::Find("Credits")) {
        eng::Log::Info("-- The credits run already", gameObject());
        return;
    }
    StartRoutine(MakeCreditsDelayed());
}

// ---- the screen-open state

void UIManager::SetPauseMenuActive() {
    // Update calls this on every frame with a screen open; the guard lets the steps below run once
    // per opening, even when one screen gives way to another without a gap.
    if (pauseMenuActive) return;
    // 1. Dim the game view.
    pauseMenuActive = true;
    if (eng::GameObject* image = renderImage.get()) {
        if (auto* graphic = image->GetComponent<eng::Graphic>())
            graphic->color = eng::Color{kDimTint, kDimTint, kDimTint, kDimAlpha};
    }
    // 2-4. Stop the boat and remember its top speed.
    BoatScript* boat = boatScript.get();
    if (!canIncreaseBoatSpeed && boat) boat->decreaseSpeed();
    // The speed is taken only while menuHasShownUp is false, so this has to come before the flag
    // is set below.
    if (!menuHasShownUp) savedBoatMaxSpeed = UpgradeStation::maxSpeed;
    if (boat) boat->SetCanDrive(false);
    menuHasShownUp = true;
    // 5. Hide the heads-up display.
    GameHooks::SetArrowInTransition(arrowManager.get(), true);
    ScaleHud(0.0f, true);
    // 6. The pause menu shows the freed animals beside it.
    if (Exists(kPause)) ShowAnimalProgress(true);
    // 7.
    if (eng::GameObject* bg = menuBackground.get()) bg->SetActive(true);
}

void UIManager::SetPauseMenuUnactive() {
    if (!pauseMenuActive) return;
    pauseMenuActive = false;
    canIncreaseBoatSpeed = false;
    if (eng::GameObject* image = renderImage.get()) {
        if (auto* graphic = image->GetComponent<eng::Graphic>()) graphic->color = eng::Color::white();
    }
    // The boat gets its controls back only if the opening has taken them away.
    if (menuHasShownUp) {
        if (BoatScript* boat = boatScript.get()) boat->SetCanDrive(true);
    }
    menuHasShownUp = false;
    // Screens can also go without RouteMenuKeys having cleared this. If it stayed true, the next
    // Pause would be routed instead of opening the menu.
    paused = false;
    GameHooks::SetArrowInTransition(arrowManager.get(), false);
    ScaleHud(1.0f, true);
    HideAnimalProgress();
    if (eng::GameObject* bg = menuBackground.get()) bg->SetActive(false);
}

void UIManager::ScaleHud(float scale, bool includeEndBossHint) {
    // Scaling to 0 hides an element without touching its active state, so a hint that was inactive
    // before a screen opened is still inactive when the scale returns to 1.
    if (eng::GameObject* arrow = GameHooks::WaypointArrow(arrowManager.get()))
        arrow->transform()->SetLocalScale({scale, scale, scale});
    // The flag covers the key display as well as the end boss hint. The tooltip functions pass
    // false, switch the key display by its active state and leave the boss hint alone.
    if (includeEndBossHint) SetScale(uiKeys, scale);
    for (const auto* hint : {&movementHint, &plasticHint, &watercannonHint, &magnetHint, &snowcannonHint})
        SetScale(*hint, scale);
    if (includeEndBossHint) SetScale(endBossHint, scale);
    SetScale(animalUnlock, scale);
    SetScale(upgradeHints, scale);
}

void UIManager::ShowAnimalProgress(bool /*inPauseMenu*/) {
    eng::GameObject* panel = animalProgress.get();
    if (!panel) return;
    // A running animator could overwrite the position and opacity set here, so it is off while the
    // panel is shown and on again once it is hidden.
    if (auto* animator = panel->GetComponent<eng::Animator>()) animator->SetEnabled(false);
    // Half the right margin shifts the panel inwards: a margin of 100 gives x = -50 - 305 = -355,
    // against -50 - 171 = -221 when hidden.
    if (auto* rect = panel->GetComponent<eng::RectTransform>())
        rect->anchoredPosition = {-0.5f * RightUnsafeMargin() - 305.0f, 144.0f};
    panel->SetActive(true);
    if (auto* group = panel->GetComponent<eng::CanvasGroup>()) group->SetAlpha(1.0f);
}

void UIManager::HideAnimalProgress() {
    eng::GameObject* panel = animalProgress.get();
    if (!panel) return;
    if (auto* animator = panel->GetComponent<eng::Animator>()) animator->SetEnabled(true);
    if (auto* rect = panel->GetComponent<eng::RectTransform>())
        rect->anchoredPosition = {-0.5f * RightUnsafeMargin() - 171.0f, 144.0f};
    // The panel is hidden by its opacity alone and stays active, so its animator can go on
    // running.
    if (auto* group = panel->GetComponent<eng::CanvasGroup>()) group->SetAlpha(0.0f);
}

void UIManager::disableAllTooltips() {
    // Unlike opening a screen, this leaves pauseMenuActive, the boat and the dimming alone, so it
    // can hide the display during play.
    GameHooks::SetArrowInTransition(arrowManager.get(), true);
    if (eng::GameObject* arrow = GameHooks::WaypointArrow(arrowManager.get()))
        arrow->transform()->SetLocalScale({0.0f, 0.0f, 0.0f});
    if (eng::GameObject* keys = uiKeys.get()) keys->SetActive(false);
    ScaleHud(0.0f, false);
    if (Exists(kPause)) ShowAnimalProgress(true);
}

void UIManager::enableAllTooltips() {
    GameHooks::SetArrowInTransition(arrowManager.get(), false);
    ScaleHud(1.0f, false);
    if (eng::GameObject* keys = uiKeys.get()) keys->SetActive(true);
    HideAnimalProgress();
}

bool UIManager::StoryBossOrCreditsRunning() const {
    // The story and the credits count only while they are active in the hierarchy, so one below an
    // inactive parent is not running.
    return ActiveInHierarchy(simpleStory) || GameHooks::EndBossActivated(endBossScript) ||
           ActiveInHierarchy(credits);
}

// ---- volumes

float UIManager::StoredFloat(const char* key, float fallback) const {
    const CustomSaveSystem* store = saveSystem.get();
    // The fallback covers both a missing store and a missing key.
    return store && store->HasKey(key) ? store->GetFloat(key, fallback) : fallback;
}

void UIManager::StoreFloat(const char* key, float value) {
    CustomSaveSystem* store = saveSystem.get();
    if (!store) return;
    // Every store writes the whole save file: only a changed value is worth it.
    if (store->HasKey(key) && store->GetFloat(key, value) == value) return;
    store->SetFloat(key, value);
}

eng::Slider* UIManager::VolumeSlider(int index) const {
    // Child 6 of the options screen holds the sliders, music at index 0 and effects at index 1, so
    // the template's child order matters.
    eng::GameObject* sliderObject = Child(Child(options.get(), 6), index);
    return sliderObject ? sliderObject->GetComponentInChildren<eng::Slider>(true) : nullptr;
}

void UIManager::SetVolume(int sliderIndex, bool& firstSet, const char* key) {
    eng::Slider* slider = VolumeSlider(sliderIndex);
    if (!slider) return;
    if (firstSet) {
        // A stored 0 (or none) would open the options silent and stuck there: it shows as full volume.
        const float stored = StoredFloat(key, 1.0f);
        slider->SetValue(stored == 0.0f ? 1.0f : stored);
        firstSet = false;
    }
    // On the first pass this writes back what was just loaded, unless that was 0: then the slider
    // shows 1, 1 is stored and the mixer gets 0 dB. The key is also the name of the mixer's
    // parameter, so renaming one means renaming both.
    StoreFloat(key, slider->value());
    if (eng::AudioMixer* mixer = mainMixer.get()) mixer->SetFloat(key, VolumeToDecibels(slider->value()));
}

void UIManager::SetMusicVolume() {
    SetVolume(0, firstSetVolume, kMusicVolume);
}

void UIManager::SetSFXVolume() {
    SetVolume(1, firstSetSFX, kSFXVolume);
}

void UIManager::Fields(eng::FieldVisitor& v) {
    v.Field("saveManager", saveManager);
    v.Field("saveSystem", saveSystem);
    v.Field("boatScript", boatScript);
    v.Field("inputManager", inputManager);
    v.Field("startMenuPrefab", startMenuPrefab);
    v.Field("startMenu", startMenu);
    v.Field("newGameConfirmationPrefab", newGameConfirmationPrefab);
    v.Field("newGameConfirmation", newGameConfirmation);
    v.Field("selectLevelPrefab", selectLevelPrefab);
    v.Field("selectLevel", selectLevel);
    v.Field("optionsPrefab", optionsPrefab);
    v.Field("options", options);
    v.Field("pausePrefab", pausePrefab);
    v.Field("pause", pause);
    v.Field("languagePrefab", languagePrefab);
    v.Field("language", language);
    v.Field("introScreenPrefab", introScreenPrefab);
    v.Field("introScreen", introScreen);
    v.Field("endScreenPrefab", endScreenPrefab);
    v.Field("endScreen", endScreen);
    v.Field("endBossScript", endBossScript);
    v.Field("renderImage", renderImage);
    v.Field("savedBoatMaxSpeed", savedBoatMaxSpeed);
    v.Field("menuHasShownUp", menuHasShownUp);
    v.Field("fromPauseToOptions", fromPauseToOptions);
    v.Field("fromOptionsToPause", fromOptionsToPause);
    v.Field("fromLevelSelectorToConfirmation", fromLevelSelectorToConfirmation);
    v.Field("levelToLoad", levelToLoad);
    v.Field("paused", paused);
    v.Field("arrowManager", arrowManager);
    v.Field("uiKeys", uiKeys);
    v.Field("movementHint", movementHint);
    v.Field("plasticHint", plasticHint);
    v.Field("watercannonHint", watercannonHint);
    v.Field("magnetHint", magnetHint);
    v.Field("snowcannonHint", snowcannonHint);
    v.Field("endBossHint", endBossHint);
    v.Field("upgradeHints", upgradeHints);
    v.Field("animalProgress", animalProgress);
    v.Field("animalUnlock", animalUnlock);
    v.Field("menuBackground", menuBackground);
    v.Asset("mainMixer", mainMixer.get());
    v.Field("cameraData", cameraData);
    // The announced size has to match the number of entries visited before EndList.
    v.BeginList("shadowSettingLevels", shadowSettingLevels.size());
    for (const auto& level : shadowSettingLevels) v.Asset("", level.get());
    v.EndList();
    v.Field("firstSetSFX", firstSetSFX);
    v.Field("firstSetVolume", firstSetVolume);
    v.Field("fullscreen", fullscreen);
    v.Field("shadows", shadows);
    v.Field("details", details);
    v.Field("pauseMenuActive", pauseMenuActive);
    // The visitor gets only whether the actions are set, through a local copy, so the pointer
    // itself is not exposed.
    bool hasActions = inputActions != nullptr;
    v.Field("inputActions", hasActions);
    v.Field("simpleStory", simpleStory);
    v.Field("credits", credits);
    v.Field("canIncreaseBoatSpeed", canIncreaseBoatSpeed);
    v.Field("timer", timer);
    v.Field("timer1", timer1);
}
