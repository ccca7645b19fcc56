/*
 * Drives one menu screen from appearance to removal, with menuName choosing the behaviour. Start
 * launches the staggered appearance, looks up the managers and wires the clicks; Update finishes
 * work that had to wait for an animation. A press always acts on currentHoverButton, so the
 * highlight has to be on a button before Select runs. Select then starts the action and its
 * animations in one routine and, for a closing press, the timed removal in another; the two run
 * side by side and are matched only by their durations.
 */
#include "shell/ButtonMenuScript.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/LevelManager.h"
#include "input/InputManager.h"
#include "shell/SaveManager.h"
#include "shell/UIManager.h"
#include "shell/buttonSelectScript.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Returns null for a null parent or an index out of range, so nested calls can walk several levels
// down and need just one check at the end.
eng::GameObject* Child(eng::GameObject* go, int index) {
    if (!go || index < 0 || index >= go->transform()->childCount()) return nullptr;
    return go->transform()->GetChild(index)->gameObject();
}

// Prefers the component on the named object and falls back to any instance of the type, so a
// renamed object or one lacking the component is still covered.
template <class T>
T* FindComponentOn(const char* objectName) {
    if (eng::GameObject* go = eng::GameObject::Find(objectName)) {
        if (T* c = go->GetComponent<T>()) return c;
    }
    return eng::Object::FindObjectOfType<T>();
}

}  // namespace

// ---- buttons

eng::Animator* ButtonMenuScript::ButtonAnimator(int k) const {
    if (k < 0 || k >= buttonCount()) return nullptr;
    return buttonAnimators[static_cast<std::size_t>(k)].get();
}

eng::GameObject* ButtonMenuScript::ButtonObject(int k) const {
    eng::Animator* animator = ButtonAnimator(k);
    return animator ? animator->gameObject() : nullptr;
}

eng::TextLabel* ButtonMenuScript::ButtonLabel(int k) const {
    eng::GameObject* label = Child(Child(Child(ButtonObject(k), 0), 0), 0);
    return label ? label->GetComponent<eng::TextLabel>() : nullptr;
}

// A missing animator counts as not being in the state, so callers waiting for a state to end do
// not wait on a button that is gone.
bool ButtonMenuScript::ButtonInState(int k, std::string_view state) const {
    eng::Animator* animator = ButtonAnimator(k);
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(state);
}

// An animator that is active and enabled and has a controller.
bool ButtonMenuScript::Usable(int k) const {
    eng::Animator* animator = ButtonAnimator(k);
    return animator && animator->gameObject()->activeInHierarchy() && animator->enabled() &&
           animator->hasController();
}

void ButtonMenuScript::PlayState(int k, const char* state) {
    if (eng::Animator* animator = ButtonAnimator(k)) animator->Play(state);
}

// Menus not named here close on any button. Select uses this to decide whether to lock the menu
// and schedule its removal.
bool ButtonMenuScript::KeepsMenuOpen(int k) const {
    if (IsMenu("Options")) return (k >= 1 && k <= 6) || (k >= 8 && k <= 11);
    if (IsMenu("IntroScreen")) return k == 1;
    if (IsMenu("EndScreen")) return k == 0 || k == 1;
    return false;
}

// The empty string tells Startbutton to do nothing. It must not become null, because the caller
// reads its first character.
const char* ButtonMenuScript::AppearState(int k) const {
    if (k < 0 || k >= buttonCount()) return "";
    if (IsMenu("Options")) {
        if (k == 2) return "";
        return k <= 1 ? "SliderAnimation" : "Create";
    }
    return "Create";
}

int ButtonMenuScript::FirstHighlightedButton() const {
    return IsMenu("Options") ? 2 : 0;
}

// An empty result means that no other button animates. Rows may name buttons the menu does not
// have, since SelectButton ignores numbers out of range. Pressing button 3 of "StartMenu" gives 5,
// 4, 2, 1, 0: at the default delay of 0.05 s the last one starts about 0.25 s after the press.
std::vector<int> ButtonMenuScript::SelectOrder(int k) const {
    // Each menu's order of the other buttons after a press, per pressed button.
    static const std::vector<std::vector<int>> kStart = {{1, 2, 3, 4, 5}, {0, 2, 3, 4, 5}, {1, 0, 3, 4, 5},
                                                         {5, 4, 2, 1, 0}, {5, 3, 2, 1, 0}, {4, 3, 2, 1, 0}};
    static const std::vector<std::vector<int>> kConfirmation = {{1}, {0}};
    static const std::vector<std::vector<int>> kLevels = {
        {1, 2, 3, 4, 5, 6, 7, 8}, {0, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 3, 4, 5, 6, 7, 8},
        {2, 1, 0, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 0, 1, 2, 3}, {8, 7, 6, 4, 3, 2, 1, 0},
        {8, 7, 5, 4, 3, 2, 1, 0}, {8, 6, 5, 4, 3, 2, 1, 0}, {7, 6, 5, 4, 3, 2, 1, 0}};
    static const std::vector<std::vector<int>> kPauseOrder = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {2, 1, 0}};
    auto pick = [k](const std::vector<std::vector<int>>& table) {
        return k >= 0 && k < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(k)]
                                                            : std::vector<int>{};
    };
    if (IsMenu("StartMenu")) return pick(kStart);
    if (IsMenu("NewGameConfirmation")) return pick(kConfirmation);
    if (IsMenu("SelectLevel")) return pick(kLevels);
    if (IsMenu("PauseMenu")) return pick(kPauseOrder);
    if (IsMenu("Language")) {
        std::vector<int> order;
        // Covers all 26 slots rather than the buttons present; each absent one still costs its
        // caller one delay.
        for (int i = 0; i < kSlots; ++i)
            if (i != k) order.push_back(i);
        return order;
    }
    if (IsMenu("IntroScreen")) return k == 0 ? std::vector<int>{1} : std::vector<int>{};
    if (IsMenu("EndScreen")) {
        if (k == 2) return {3, 1, 0};
        if (k == 3) return {2, 1, 0};
    }
    return {};
}

void ButtonMenuScript::Startbutton(int num) {
    const char* state = AppearState(num);
    if (*state == '\0') return;
    eng::Animator* animator = ButtonAnimator(num);
    if (!animator) return;
    animator->gameObject()->SetActive(true);
    animator->Play(state);
}

void ButtonMenuScript::SelectButton(int num) {
    if (num < 0 || num >= buttonCount()) return;
    // Indexed with a number checked against buttonAnimators only, here and in the highlight
    // methods, so cleanBoats needs at least as many entries.
    if (eng::GameObject* boat = cleanBoats[static_cast<std::size_t>(num)].get()) boat->SetActive(true);
    PlayState(num, "Select");
}

// ---- start and every frame

void ButtonMenuScript::Start() {
    StartRoutine(StartDelayed());
    if (eng::GameObject* root = eng::GameObject::Find("MenuUIGroup"))
        uiManager = root->GetComponent<UIManager>();
    levelManager = FindComponentOn<LevelManager>("LevelManager");
    inputManager = FindComponentOn<InputManager>("EventSystem");
    saveManager = FindComponentOn<SaveManager>("SaveManager");
    WireButtons();
}

// Clicks and submits of every button press this menu; each button's keeper knows its menu and number.
void ButtonMenuScript::WireButtons() {
    for (int k = 0; k < buttonCount(); ++k) {
        eng::GameObject* selectable = Child(ButtonObject(k), 0);
        if (!selectable) continue;
        if (auto* button = selectable->GetComponent<eng::Button>()) {
            // The handler holds a weak reference instead of `this`, so a click arriving after the
            // menu was destroyed does nothing.
            eng::Ref<ButtonMenuScript> self(this);
            button->onClick += [self] {
                if (ButtonMenuScript* menu = self.get()) menu->Select();
            };
        }
        if (auto* keeper = selectable->GetComponent<buttonSelectScript>()) {
            keeper->buttonMenuScript = this;
            keeper->buttonID = k;
        }
    }
}

// Slots without a button still take their delay, so the run lasts 25 x 0.05 = 1.25 s at the
// default delay whatever the menu's size. The options menu skips slot 2 together with its wait and
// takes 1.2 s.
eng::Routine ButtonMenuScript::StartDelayed() {
    for (int num = 0; num < kSlots; ++num) {
        if (num == 2 && IsMenu("Options")) continue;
        Startbutton(num);
        if (num < kSlots - 1) co_await eng::Seconds(delay);
    }
}

void ButtonMenuScript::Update() {
    // 1. The options menu's resting place holds every button still.
    if (IsMenu("Options") && currentHoverButton == 2) {
        for (int k = 0; k < buttonCount(); ++k) PlayState(k, "StillButton");
    }
    // 2. A hover that waited for the button to finish appearing.
    if (wantsToHover && !buttonClicked && !ButtonInState(currentHoverButton, "Create")) {
        // The state check above is also true for a number out of range, so the bounds are tested
        // again before indexing.
        if (currentHoverButton >= 0 && currentHoverButton < buttonCount()) {
            if (eng::GameObject* boat = cleanBoats[static_cast<std::size_t>(currentHoverButton)].get())
                boat->SetActive(true);
        }
        PlayState(currentHoverButton, "Hover");
        wantsToHover = false;
    }
    // 3. The level numbers join the level-select labels once, when the last button is there.
    if (IsMenu("SelectLevel") && !areaNumberAdded) {
        // Buttons are activated in ascending order, so an active button 8 means that 0-7 have been
        // started. Those eight get the numbers 1-8, while button 8 keeps its text. The flag is
        // needed because the number is appended: without it the labels would grow every frame.
        eng::GameObject* last = ButtonObject(8);
        if (last && last->activeSelf()) {
            for (int i = 1; i <= 8; ++i) {
                if (eng::TextLabel* label = ButtonLabel(i - 1)) label->text += fmt::format(" {}", i);
            }
            areaNumberAdded = true;
        }
    }
}

// ---- highlight

void ButtonMenuScript::enableCleanBoat() {
    const int k = currentHoverButton;
    const bool creating = ButtonInState(k, "Create");
    // A highlight that lands on a button still appearing is remembered in wantsToHover for Update
    // to finish. One refused for the other reasons is dropped, unless its own button is appearing
    // too.
    if (buttonClicked || creating || (IsMenu("Options") && ButtonInState(4, "Create"))) {
        if (creating) wantsToHover = true;
        return;
    }
    const bool optionsRest = IsMenu("Options") && k <= 2;
    if (k >= 0 && k < buttonCount() && !(IsMenu("Options") && k == 2)) {
        if (eng::GameObject* boat = cleanBoats[static_cast<std::size_t>(k)].get()) boat->SetActive(true);
    }
    PlayState(k, "Hover");
    // Options buttons 0-2 stop here and make no switch sound; button 2 also lights no boat.
    if (optionsRest) return;
    eng::GameObject* selectable = Child(ButtonObject(k), 0);
    auto* keeper = selectable ? selectable->GetComponent<buttonSelectScript>() : nullptr;
    if (eng::AudioSource* sound = keeper ? keeper->switchSound.get() : nullptr) {
        sound->SetPitch(eng::Random::Range(0.7f, 1.3f));
        // While firstEnable is false the highlight moves silently.
        if (firstEnable) sound->Play();
    }
}

void ButtonMenuScript::disableCleanBoats() {
    for (int k = FirstHighlightedButton(); k < buttonCount(); ++k) {
        // Buttons in "Select" are passed over so that the boats lit by SelectButton stay lit
        // during the closing sequence.
        if (k == currentHoverButton || !Usable(k) || ButtonInState(k, "Select")) continue;
        if (eng::GameObject* boat = cleanBoats[static_cast<std::size_t>(k)].get()) boat->SetActive(false);
    }
}

// Unlike disableCleanBoats, this does not spare the highlighted button; only its animation state
// can protect it. With switchedButtons set, the cleared buttons also return to their resting pose.
void ButtonMenuScript::DisableAllCleanBoats() {
    for (int k = FirstHighlightedButton(); k < buttonCount(); ++k) {
        if (!Usable(k) || ButtonInState(k, "HoverAndSelect") || ButtonInState(k, "Select") ||
            ButtonInState(k, "Create"))
            continue;
        if (eng::GameObject* boat = cleanBoats[static_cast<std::size_t>(k)].get()) boat->SetActive(false);
        if (switchedButtons) PlayState(k, "StillButton");
    }
}

// ---- press

void ButtonMenuScript::Select() {
    // 1. A menu that accepted a closing press ignores every later one, and while a key rebinding waits the
    // press that picks the new control must not press a button too (nor start a second rebinding).
    if (buttonClicked) return;
    if (InputManager::isRebinding) return;
    // 2.
    eng::Log::Info(fmt::format("-- Selected button {} and menuName {}", currentHoverButton, menuName),
                   gameObject());
    // 3.
    StartRoutine(SelectDelayed());
    // 4. The joystick tether switch sounds and stays.
    if (IsMenu("Options") && currentHoverButton == 11) {
        if (eng::AudioSource* slurp = buttonSlurp.get()) slurp->Play();
        return;
    }
    // 5. A press that leaves.
    if (!KeepsMenuOpen(currentHoverButton)) {
        if (eng::AudioSource* slurp = buttonSlurp.get()) slurp->Play();
        // Set only for closing presses, so buttons that keep the menu open can be pressed
        // repeatedly.
        buttonClicked = true;
        // Kept apart because currentHoverButton may move on before RemoveThisObject reads it after
        // its wait.
        pressedButton_ = currentHoverButton;
        StartRoutine(RemoveThisObject());
    }
}

eng::Routine ButtonMenuScript::SelectDelayed() {
    // Copied before the first wait, so a later change of highlight cannot alter which sequence
    // plays.
    const int pressed = currentHoverButton;
    // The action first, before any animation.
    RunButtonAction(pressed);
    if (IsMenu("Options")) {
        if (pressed != 7 && pressed != 12) co_return;
        if (pressed == 7) PlayState(7, "HoverAndSelect");
        // Button 7 is left out of its own list because it already plays "HoverAndSelect"; after a
        // press of 12 it joins the others. With the three sliders and the final wait, the
        // sequences take 0.6 s and 0.65 s at the default delay, well inside kOptionsRemoveDelay.
        std::vector<int> order = pressed == 7 ? std::vector<int>{11, 10, 9, 8, 6, 5, 4, 3}
                                              : std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3};
        for (int k : order) {
            co_await eng::Seconds(delay);
            PlayState(k, "Select");
        }
        for (int k : {2, 1, 0}) {
            co_await eng::Seconds(delay);
            PlayState(k, "SliderAnimationCleanUp");
        }
        co_await eng::Seconds(delay);
        co_return;
    }
    // These are the buttons for which KeepsMenuOpen is true on the two screens; a change there has
    // to be matched here, or a menu that stays would play its closing animations.
    const bool quiet = (IsMenu("IntroScreen") && pressed == 1) || (IsMenu("EndScreen") && pressed <= 1);
    if (quiet) co_return;
    PlayState(pressed, "HoverAndSelect");
    for (int k : SelectOrder(pressed)) {
        co_await eng::Seconds(delay);
        SelectButton(k);
    }
    if (IsMenu("IntroScreen")) co_await eng::Seconds(1.0f);
    if (IsMenu("EndScreen")) co_await eng::Seconds(delay);
}

eng::Routine ButtonMenuScript::RemoveThisObject() {
    // The waits add up: the language menu goes after 3.0 + 1.8 = 4.8 s, the options menu after 2.2
    // s and the others after 1.8 s.
    if (IsMenu("Language")) co_await eng::Seconds(kLanguageExtraWait);
    co_await eng::Seconds(IsMenu("Options") ? kOptionsRemoveDelay : kRemoveDelay);
    // Only the end screen's quit button quits with it: its new-game button leaves for the new game.
    const bool quit = IsMenu("EndScreen") && pressedButton_ == 3;
    // The quit decision is taken before this call, so no member of the menu is read after its
    // destruction was requested.
    eng::Object::Destroy(gameObject());
    if (quit) eng::Application::Quit();
}

// pressedButton_ is not listed: it matters only between a closing press and the removal.
void ButtonMenuScript::Fields(eng::FieldVisitor& v) {
    v.Field("levelManager", levelManager);
    v.Field("inputManager", inputManager);
    v.Field("saveManager", saveManager);
    v.Field("buttonAnimators", buttonAnimators);
    v.Field("cleanBoats", cleanBoats);
    v.Field("currentHoverButton", currentHoverButton);
    v.Field("buttonClicked", buttonClicked);
    v.Field("delay", delay);
    v.Field("wantsToHover", wantsToHover);
    v.Field("uiManager", uiManager);
    v.Field("menuName", menuName);
    v.Field("buttonSlurp", buttonSlurp);
    v.Field("firstEnable", firstEnable);
    v.Field("areaNumberAdded", areaNumberAdded);
    v.Field("switchedButtons", switchedButtons);
}
