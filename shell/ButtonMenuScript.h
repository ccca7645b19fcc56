#pragma once
// The button menu of one menu screen: an animated column of buttons named by menuName. Its buttons appear
// one after another, a highlight follows the selection (the clean-boat marker beside the selected button, a
// hover animation and a switch sound), and a press runs the button's action while the pressed button and
// then every other button play a select animation in a fixed order; a press that leaves the menu removes
// the menu after a fixed time.
//
// Button k is entry k of buttonAnimators with entry k of cleanBoats; the button's own object is the
// animator's object, its label the text at child 0 / 0 / 0 of it, and its selectable with its
// buttonSelectScript sits on its child 0.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Animator;
class AudioSource;
class GameObject;
class TextLabel;
}  // namespace eng
class InputManager;
class LevelManager;
class SaveManager;
class UIManager;

class ButtonMenuScript : public eng::Behaviour {
    ENG_COMPONENT(ButtonMenuScript)

public:
    // The number of appearance steps whatever the menu's size.
    static constexpr int kSlots = 26;
    // Seconds from a closing press to the menu's removal (the language menu waits kLanguageExtraWait more).
    static constexpr float kRemoveDelay = 1.8f;
    static constexpr float kOptionsRemoveDelay = 2.2f;
    static constexpr float kLanguageExtraWait = 3.0f;

    // ---- fields, in declared order
    eng::Ref<LevelManager> levelManager;
    eng::Ref<InputManager> inputManager;
    eng::Ref<SaveManager> saveManager;
    std::vector<eng::Ref<eng::Animator>> buttonAnimators;
    std::vector<eng::Ref<eng::GameObject>> cleanBoats;
    int currentHoverButton = 0;
    bool buttonClicked = false;
    float delay = 0.05f;  // seconds between two appearances and between two select animations
    bool wantsToHover = false;
    eng::Ref<UIManager> uiManager;
    std::string menuName;
    eng::Ref<eng::AudioSource> buttonSlurp;
    bool firstEnable = false;
    bool areaNumberAdded = false;
    bool switchedButtons = false;

    // The press: runs the action of currentHoverButton and, for a press that leaves, removes the menu.
    void Select();
    // Lights button num's clean boat and plays "Select" on it.
    void SelectButton(int num);
    // Makes button num appear if this menu has it.
    void Startbutton(int num);
    void enableCleanBoat();
    void disableCleanBoats();
    void DisableAllCleanBoats();

    eng::Routine StartDelayed();
    eng::Routine SelectDelayed();
    eng::Routine RemoveThisObject();

    // The action of each button number (they all run RunButtonAction).
    void firstButtonAction();
    void secondButtonAction();
    void thirdButtonAction();
    void fourthButtonAction();
    void fifthButtonAction();
    void sixthButtonAction();
    void seventhButtonAction();
    void eighthButtonAction();
    void ninethButtonAction();
    void tenthButtonAction();
    void ButtonAction11();
    void ButtonAction12();
    void ButtonAction13();
    void ButtonAction14();
    void ButtonAction15();
    void ButtonAction16();
    void ButtonAction17();
    void ButtonAction18();
    void ButtonAction19();
    void ButtonAction20();
    void ButtonAction21();
    void ButtonAction22();
    void ButtonAction23();
    void ButtonAction24();
    void ButtonAction25();
    void ButtonAction26();
    // Runs action number k (0-25): the row of the action table for this menu and button, if any.
    void RunButtonAction(int k);

    // ---- the sequences the actions start (on the menu manager, so they outlive this menu)
    // Fades out and, 1.7 s later, starts a new game at area 1 and raises ResetGameEvent; with
    // `textFadeOut` the confirmation's question fades first.
    eng::Routine ResetGame(bool textFadeOut);
    // Fades out and, 1.7 s later, starts the game at area `level` (1-8).
    eng::Routine SkipToLevel(int level);
    // Saves, waits 1 s and quits (exit status 0).
    eng::Routine QuitDelayed();
    // The level choice of the level-select screen: its confirmation follows.
    void levelToLoad(int level);
    // Makes locale k of the available locales the selected one; a k outside the list changes nothing.
    static bool SelectLocale(int k);

    // ---- helpers
    bool IsMenu(std::string_view name) const { return menuName == name; }
    int buttonCount() const { return static_cast<int>(buttonAnimators.size()); }
    // Button k's animator (null when out of range or gone).
    eng::Animator* ButtonAnimator(int k) const;
    // Button k's own object.
    eng::GameObject* ButtonObject(int k) const;
    // The text at child 0 / 0 / 0 of button k's object.
    eng::TextLabel* ButtonLabel(int k) const;
    bool ButtonInState(int k, std::string_view state) const;
    // Whether a press of button k keeps the menu open.
    bool KeepsMenuOpen(int k) const;
    // The appear state of button k ("" when this menu does not start it).
    const char* AppearState(int k) const;
    // The order in which the other buttons play "Select" after button k was pressed.
    std::vector<int> SelectOrder(int k) const;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    // The clean-boat markers and highlights taken care of by DisableAllCleanBoats start from this button.
    int FirstHighlightedButton() const;
    bool Usable(int k) const;
    void PlayState(int k, const char* state);
    void WireButtons();

    int pressedButton_ = -1;  // the button of the accepted closing press
};
