// The action table: each (menu, button) press against what it does.

#include "shell/ButtonMenuScript.h"

#include "MenuTestSupport.h"

#include "common/ResetGameEvent.h"
#include "engine/core/EventBus.h"
#include "engine/platform/OpenURL.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "engine/text/Localization.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "services/DeploymentSettings.h"
#include "shell/textParentPositioner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using menutest::MenuFixture;

// Counts the reset events that reach it. The count tells a new game, which sends the event, from a
// jump to a chosen area, which does not.
struct Resets {
    int count = 0;
    void On(const ResetGameEvent&) { ++count; }
};

// Adds to the menu scene what the button actions reach outside the menu: the localization tables,
// a level manager, a boat, a recorder for opened links and a counter for reset events. Much of
// this is static engine state, so TearDown has to put back what SetUp or a test changed.
class MenuButtonActionsTest : public MenuFixture {
protected:
    void SetUp() override {
        // The base goes first because it makes the store that the level manager is given below.
        MenuFixture::SetUp();
        eng::LocalizationSettings::Reset();
        // A failed load ends SetUp and skips the test body, since the label checks would be
        // meaningless without the tables.
        ASSERT_TRUE(eng::LocalizationSettings::LoadFolder(SKIMMER_SOURCE_DIR "/content/localization"));
        // English is fixed here because several rows compare labels with literal English text, and
        // language_back expects the locale to be still "en".
        eng::LocalizationSettings::SetSelectedLocale(*eng::LocalizationSettings::GetLocale("en"));
        levelManager = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        levelManager->saveSystem = store;
        eng::GameObject* boatObject = eng::GameObject::Create("Boat");
        // The object is switched off before it gets its script, so the script never sits on an
        // active object.
        boatObject->SetActive(false);  // its settings only
        boat = boatObject->AddComponent<BoatScript>();
        // The bus is given a pointer to a member of this fixture, so the token is kept and
        // TearDown must unsubscribe before the fixture is destroyed.
        resetToken = eng::EventBus::Subscribe(&resets, &Resets::On);
        // Records the link and reports success instead of opening a browser. The lambda captures
        // this, so TearDown replaces it before the fixture goes away.
        eng::SetUrlOpenerForTesting([this](const std::string& link) {
            opened.push_back(link);
            return true;
        });
        eng::Screen::SetFullScreenMode(eng::FullScreenMode::Windowed);
    }
    void TearDown() override {
        eng::SetUrlOpenerForTesting({});
        // Some rows set these links and settings outlast a test; they are put back so that
        // end_store_unset does not see a link from an earlier row.
        eng::Settings::Set(DeploymentSettings::kStoreLink, "");
        eng::Settings::Set(DeploymentSettings::kCommunityLink, "");
        eng::EventBus::Unsubscribe<ResetGameEvent>(resetToken);
        // options_rebind_magnet ends while its rebinding still waits. If the static flag stayed
        // set, the menus of the next test would take no press.
        InputManager::isRebinding = false;
        eng::LocalizationSettings::Reset();
        eng::Screen::SetFullScreenMode(eng::FullScreenMode::Windowed);
        MenuFixture::TearDown();
    }
    // Make has already run the manager's first frame when the boat is assigned, so the boat is
    // there for presses but not for the manager's start.
    UIManager* MakeWired() {
        Make();
        ui->boatScript = boat;
        return ui;
    }
    // Presses button k of a freshly opened screen.
    eng::GameObject* Press(UIManager::Screen screen, int k) {
        eng::GameObject* made = Open(screen);
        UIManager::PressButton(made, k);
        return made;
    }
    std::string OptionLabel(int k) const {
        ButtonMenuScript* menu = ui->Menu(UIManager::kOptions);
        eng::TextLabel* label = menu ? menu->ButtonLabel(k) : nullptr;
        return label ? label->text : "<none>";
    }

    LevelManager* levelManager = nullptr;
    BoatScript* boat = nullptr;
    Resets resets;
    eng::EventToken resetToken = 0;
    std::vector<std::string> opened;
};

// One row of the table: a press (with what was there before it) and its effect some time later.
struct ActionCase {
    // It becomes the last part of the test name, so it must be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    UIManager::Screen screen;
    // Counted from 0 over the whole screen, so the button for area 8 is 7.
    int button;
    // Runs once the manager is wired and before the screen opens; nullptr means there is nothing
    // to prepare.
    std::function<void(MenuButtonActionsTest&)> before;
    // Long enough for the delayed part of the action: 90 frames are 1.8 s, and 1 is used where the
    // effect must show at once.
    int frames;  // 0.02 s each, from the press to the check
    std::function<void(MenuButtonActionsTest&)> check;
};

// The callbacks in the table are not members of the fixture and cannot reach its protected parts,
// so this class offers them publicly. ActionCase is declared earlier than this class, which is why
// its callbacks take the base type and A casts down.
class Actions : public MenuButtonActionsTest, public ::testing::WithParamInterface<ActionCase> {
public:
    UIManager* manager() { return ui; }
    const std::vector<std::string>& links() const { return opened; }
    int resetCount() const { return resets.count; }
    int Logged(const std::string& line) const { return LogCount(line); }
    CustomSaveSystem* saveStore() const { return store; }
    std::string Label(int k) const { return OptionLabel(k); }
    BoatScript* theBoat() const { return boat; }
};

// The preparation needs the manager, so it follows MakeWired, and it must precede Press so that
// its flags are in place when the screen opens and the button acts.
TEST_P(Actions, DoTheirRow) {
    const ActionCase& c = GetParam();
    MakeWired();
    if (c.before) c.before(*this);
    Press(c.screen, c.button);
    Frame(c.frames);
    c.check(*this);
}

// The cast holds because the callbacks are called only from the Actions test body, which passes
// itself.
Actions& A(MenuButtonActionsTest& t) {
    return static_cast<Actions&>(t);
}

// Building the table only stores callbacks; no scene object is made until a row runs. A row
// without preparation holds an empty function, which the test body skips.
const ActionCase kCases[] = {
    // The start menu.
    {"start_continue", UIManager::kStartMenu, 0, nullptr, 1,
     [](MenuButtonActionsTest& t) { EXPECT_TRUE(A(t).manager()->canIncreaseBoatSpeed); }},
    {"start_new_game", UIManager::kStartMenu, 1, nullptr, 90,
     [](MenuButtonActionsTest& t) { EXPECT_TRUE(A(t).manager()->newGameConfirmation); }},
    {"start_level_select", UIManager::kStartMenu, 2, nullptr, 90,
     [](MenuButtonActionsTest& t) { EXPECT_TRUE(A(t).manager()->selectLevel); }},
    {"start_options", UIManager::kStartMenu, 3,
     [](MenuButtonActionsTest& t) { A(t).manager()->fromPauseToOptions = true; }, 90,
     [](MenuButtonActionsTest& t) {
         // The flag was set beforehand as if left over from the pause menu. Coming from the start
         // menu must clear it, or Back in the options would lead to the pause screen.
         EXPECT_TRUE(A(t).manager()->options);
         EXPECT_FALSE(A(t).manager()->fromPauseToOptions);
     }},
    {"start_credits", UIManager::kStartMenu, 4, nullptr, 10,
     [](MenuButtonActionsTest& t) {
         // The scene has no end boss, so the press can only report that, and it does so once.
         EXPECT_EQ(A(t).Logged("-- UIManager: no end boss to run the credits"), 1);
     }},
    {"start_credits_while_they_run", UIManager::kStartMenu, 4,
     [](MenuButtonActionsTest&) { eng::GameObject::Create("Credits"); }, 100,
     [](MenuButtonActionsTest& t) {
         // An object named "Credits" made before the press is enough for the manager to take the
         // credits as running, so it does not get as far as looking for an end boss.
         EXPECT_EQ(A(t).Logged("-- UIManager: no end boss to run the credits"), 0);
         EXPECT_EQ(A(t).Logged("-- The credits run already"), 1);
         EXPECT_FALSE(A(t).manager()->startMenu) << "the start menu still goes";
     }},
    {"start_quit", UIManager::kStartMenu, 5, nullptr, 51,
     [](MenuButtonActionsTest&) { EXPECT_TRUE(eng::Application::quitRequested()); }},
    // The confirmation.
    {"confirm_yes_new_game", UIManager::kNewGameConfirmation, 0, nullptr, 86,
     [](MenuButtonActionsTest& t) {
         // A new game goes through the reset event and not through a level jump, so the
         // SkipToLevel line must be missing even though SkippedLevel is stored.
         EXPECT_EQ(A(t).resetCount(), 1);
         EXPECT_EQ(A(t).saveStore()->GetInt("SkippedLevel"), 1);
         EXPECT_EQ(A(t).Logged("SkipToLevel 1"), 0);
     }},
    {"confirm_yes_chosen_area", UIManager::kNewGameConfirmation, 0,
     [](MenuButtonActionsTest& t) {
         A(t).manager()->fromLevelSelectorToConfirmation = true;
         A(t).manager()->levelToLoad = 6;
     },
     86,
     [](MenuButtonActionsTest& t) {
         EXPECT_EQ(A(t).Logged("SkipToLevel 6"), 1);
         EXPECT_EQ(A(t).resetCount(), 0) << "no reset event for a chosen area";
         // The flag is used up by the Yes; if it stayed set, the next new game would be taken for
         // a level choice.
         EXPECT_FALSE(A(t).manager()->fromLevelSelectorToConfirmation);
         // Area 6 was chosen and the stored value is still 1, so it does not hold the area number.
         EXPECT_EQ(A(t).saveStore()->GetInt("SkippedLevel"), 1);
     }},
    {"confirm_no", UIManager::kNewGameConfirmation, 1,
     [](MenuButtonActionsTest& t) { A(t).manager()->fromLevelSelectorToConfirmation = true; }, 90,
     [](MenuButtonActionsTest& t) {
         // No must drop the flag as well as go back, or a later Yes would load the area chosen
         // before.
         EXPECT_FALSE(A(t).manager()->fromLevelSelectorToConfirmation);
         EXPECT_TRUE(A(t).manager()->startMenu);
         EXPECT_EQ(A(t).resetCount(), 0);
     }},
    // The level select.
    {"level_8", UIManager::kSelectLevel, 7, nullptr, 90,
     [](MenuButtonActionsTest& t) {
         // Button 7 gives area 8, the index plus one. A chosen area passes through the same
         // confirmation as a new game, and the flag tells the two apart there.
         EXPECT_EQ(A(t).manager()->levelToLoad, 8);
         EXPECT_TRUE(A(t).manager()->fromLevelSelectorToConfirmation);
         EXPECT_TRUE(A(t).manager()->newGameConfirmation);
     }},
    {"level_back", UIManager::kSelectLevel, 8, nullptr, 90,
     [](MenuButtonActionsTest& t) {
         // Button 8 follows the area buttons 0 to 7, so it must lead back and not be read as area
         // 9.
         EXPECT_TRUE(A(t).manager()->startMenu);
         EXPECT_FALSE(A(t).manager()->fromLevelSelectorToConfirmation);
     }},
    // The pause menu.
    {"pause_options", UIManager::kPause, 0, nullptr, 90,
     [](MenuButtonActionsTest& t) {
         // The same screen as in start_options, but the flag is now set; options_back_to_pause
         // relies on it to find the way back.
         EXPECT_TRUE(A(t).manager()->options);
         EXPECT_TRUE(A(t).manager()->fromPauseToOptions);
     }},
    {"pause_main_menu", UIManager::kPause, 1, nullptr, 90,
     [](MenuButtonActionsTest& t) { EXPECT_TRUE(A(t).manager()->startMenu); }},
    {"pause_resume", UIManager::kPause, 2, nullptr, 1,
     [](MenuButtonActionsTest& t) { EXPECT_TRUE(A(t).manager()->canIncreaseBoatSpeed); }},
    {"pause_quit", UIManager::kPause, 3, nullptr, 51,
     [](MenuButtonActionsTest&) { EXPECT_TRUE(eng::Application::quitRequested()); }},
    // The options.
    {"options_shadows", UIManager::kOptions, 3, [](MenuButtonActionsTest& t) { A(t).manager()->shadows = 1; },
     1,
     [](MenuButtonActionsTest& t) {
         EXPECT_EQ(A(t).manager()->shadows, 2);
         EXPECT_EQ(A(t).Label(3), "Shadows: Medium");
     }},
    {"options_rebind_magnet", UIManager::kOptions, 6, nullptr, 1,
     [](MenuButtonActionsTest&) {
         // The action stays disabled until a control is picked or the wait runs out; this row ends
         // in the middle of that wait.
         EXPECT_TRUE(InputManager::isRebinding);
         EXPECT_FALSE(InputManager::inputActions->Player().Magnet().enabled()) << "it waits for a control";
     }},
    {"options_language", UIManager::kOptions, 7, nullptr, 110,
     [](MenuButtonActionsTest& t) { EXPECT_TRUE(A(t).manager()->language); }},
    {"options_fullscreen", UIManager::kOptions, 8, nullptr, 1,
     [](MenuButtonActionsTest& t) {
         EXPECT_TRUE(A(t).manager()->fullscreen);
         // SetUp put the window in windowed mode, so the change can only come from this press.
         EXPECT_EQ(eng::Screen::fullScreenMode(), eng::FullScreenMode::ExclusiveFullScreen);
         EXPECT_EQ(A(t).Label(8), "Fullscreen");
     }},
    {"options_reversed_steering", UIManager::kOptions, 9, nullptr, 1,
     [](MenuButtonActionsTest& t) {
         EXPECT_TRUE(A(t).theBoat()->reverseBackwards);
         // The expected text comes from the table, so rewording the content does not break this
         // row.
         EXPECT_EQ(A(t).Label(9),
                   eng::LocalizationSettings::GetLocalizedString("Options", "reversebackwardsmovement"));
     }},
    {"options_propulsion", UIManager::kOptions, 10, nullptr, 1,
     [](MenuButtonActionsTest& t) {
         EXPECT_TRUE(A(t).theBoat()->holdPropulsion());
         EXPECT_EQ(A(t).Logged("QM: Forcing HOLD propulsion"), 1);
         EXPECT_EQ(A(t).Label(10),
                   eng::LocalizationSettings::GetLocalizedString("Options", "propulsionhold"));
     }},
    {"options_tether", UIManager::kOptions, 11, nullptr, 1,
     [](MenuButtonActionsTest& t) {
         // The tether starts as true, so one press makes it false, and false is the state labelled
         // "Anchored Float".
         EXPECT_EQ(A(t).Logged("-- switchTouchJoystickTether -- oldValue true new false"), 1);
         EXPECT_EQ(A(t).Logged("-- switchTouchJoystickTether --set text to anchored"), 1);
         EXPECT_EQ(A(t).Label(11), "Anchored Float");
     }},
    {"options_back_to_start", UIManager::kOptions, 12, nullptr, 130,
     [](MenuButtonActionsTest& t) {
         // Without the flag from the pause menu, Back leads to the start menu; the next row
         // presses the same button with the flag set and gets the pause screen.
         EXPECT_TRUE(A(t).manager()->startMenu);
         EXPECT_FALSE(A(t).manager()->pause);
     }},
    {"options_back_to_pause", UIManager::kOptions, 12,
     [](MenuButtonActionsTest& t) { A(t).manager()->fromPauseToOptions = true; }, 110,
     [](MenuButtonActionsTest& t) {
         EXPECT_TRUE(A(t).manager()->pause);
         EXPECT_FALSE(A(t).manager()->startMenu);
     }},
    // The language list.
    {"language_hebrew", UIManager::kLanguage, 11, nullptr, 180,
     [](MenuButtonActionsTest& t) {
         // The button number is an index into the available locales, so this row depends on Hebrew
         // being entry 11 of the loaded list.
         EXPECT_EQ(eng::LocalizationSettings::SelectedLocale().code, "he");
         EXPECT_TRUE(A(t).manager()->options);
     }},
    {"language_past_the_list", UIManager::kLanguage, 20,
     [](MenuButtonActionsTest&) {
         auto locales = eng::LocalizationSettings::AvailableLocales();
         // Three locales leave only the indexes 0 to 2 valid, so button 20 lies past the end. The
         // selected one is taken from the shortened list and differs from the "en" of SetUp, so a
         // fallback to English would be noticed.
         locales.resize(3);
         eng::LocalizationSettings::SetAvailableLocales(locales);
         eng::LocalizationSettings::SetSelectedLocale(locales[1]);
     },
     180,
     [](MenuButtonActionsTest& t) {
         EXPECT_EQ(eng::LocalizationSettings::SelectedLocale().code, "ca") << "unchanged";
         EXPECT_EQ(A(t).Logged("-- Language button 20: no such locale; the language stays"), 1);
         // The screen still returns to the options although no language was chosen.
         EXPECT_TRUE(A(t).manager()->options);
     }},
    {"language_back", UIManager::kLanguage, 25, nullptr, 180,
     [](MenuButtonActionsTest& t) {
         // The language screen has buttons 0 to 25, and the last one leaves without touching the
         // locale.
         EXPECT_EQ(eng::LocalizationSettings::SelectedLocale().code, "en");
         EXPECT_TRUE(A(t).manager()->options);
     }},
    // The intro and end screens.
    {"intro_play", UIManager::kIntroScreen, 0, [](MenuButtonActionsTest&) {}, 1,
     [](MenuButtonActionsTest& t) {
         eng::GameObject* intro = A(t).manager()->introScreen.get();
         // Ends the check here if the intro is gone, because the lambda below dereferences it.
         ASSERT_TRUE(intro);
         // Tells whether the animator of a child plays the closing state expected of it: child 1
         // is a text and runs the reverse state, any other child is expected to fade out.
         auto state = [intro](int child) {
             return intro->transform()
                 ->GetChild(child)
                 ->gameObject()
                 ->GetComponent<eng::Animator>()
                 ->GetCurrentAnimatorStateInfo(0)
                 .IsName(child == 1 ? "NewGameConfirmationTextReverse" : "IntroVideoFadeOut");
         };
         EXPECT_TRUE(state(1));
         EXPECT_TRUE(state(2));
     }},
    {"intro_store", UIManager::kIntroScreen, 1,
     [](MenuButtonActionsTest&) {
         eng::Settings::Set(DeploymentSettings::kStoreLink, "https://store.example/app/1");
     },
     1,
     [](MenuButtonActionsTest& t) {
         // The whole list is compared, so opening the link twice would fail too.
         EXPECT_EQ(A(t).links(), std::vector<std::string>{"https://store.example/app/1"});
     }},
    {"end_community", UIManager::kEndScreen, 0,
     [](MenuButtonActionsTest&) {
         eng::Settings::Set(DeploymentSettings::kCommunityLink, "https://chat.example/i");
     },
     1,
     [](MenuButtonActionsTest& t) {
         EXPECT_EQ(A(t).links(), std::vector<std::string>{"https://chat.example/i"});
     }},
    {"end_store_unset", UIManager::kEndScreen, 1, nullptr, 1,
     [](MenuButtonActionsTest& t) {
         // Without a setting the opener must not be called at all, not even with an empty link.
         EXPECT_TRUE(A(t).links().empty());
         EXPECT_EQ(A(t).Logged("-- EndScreen: no \"links.store\" setting; nothing to open"), 1);
     }},
    {"end_new_game", UIManager::kEndScreen, 2, nullptr, 86,
     [](MenuButtonActionsTest& t) {
         // The end screen starts a new game without a confirmation, through the same reset event,
         // and the application keeps running.
         EXPECT_EQ(A(t).resetCount(), 1);
         EXPECT_FALSE(eng::Application::quitRequested());
     }},
    {"end_quit", UIManager::kEndScreen, 3, nullptr, 51,
     [](MenuButtonActionsTest&) { EXPECT_TRUE(eng::Application::quitRequested()); }},
};

// Each row becomes a test of its own, such as Table/Actions.DoTheirRow/start_continue, so a single
// row can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Table, Actions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

// A press on a menu without a row does nothing: no screen follows, nothing is switched.
TEST_F(MenuButtonActionsTest, ButtonsWithoutARowDoNothing) {
    MakeWired();
    const int shadows = ui->shadows;
    // On the options screen buttons 0 and 1 are the two volume sliders, which a press does not
    // change into an action.
    for (int k : {0, 1}) UIManager::PressButton(Open(UIManager::kOptions), k);
    // Longer than the longest wait in the table, 180 frames, so a delayed screen change would show
    // up.
    Frame(200);
    EXPECT_EQ(ui->shadows, shadows);
    EXPECT_FALSE(ui->startMenu);
    EXPECT_FALSE(ui->pause);
    EXPECT_FALSE(ui->language);
}

// No after a level choice drops it: a later new game resets to area 1 with the reset event.
TEST_F(MenuButtonActionsTest, NoAfterALevelChoiceMakesTheNextYesANewGame) {
    MakeWired();
    Press(UIManager::kSelectLevel, 4);
    // The area is stored at the press itself, before any frame runs; only the change of screen
    // takes time.
    EXPECT_EQ(ui->levelToLoad, 5);
    Frame(90);
    // This presses No on the confirmation the manager opened by itself, so the real path from the
    // level choice is followed.
    UIManager::PressButton(ui->newGameConfirmation.get(), 1);
    Frame(120);
    Press(UIManager::kNewGameConfirmation, 0);
    Frame(90);
    // Had the choice of area 5 survived the No, there would be a SkipToLevel line and no reset
    // event.
    EXPECT_EQ(resets.count, 1);
    EXPECT_EQ(LogCount("SkipToLevel 5"), 0);
}

// Four presses of the shadows switch from 1 give 2, 3, 0, 1, each applying its shadow settings; a stored
// level above 3 becomes 0. Detail density runs 0-2 with its label on button 4.
TEST_F(MenuButtonActionsTest, TheShadowAndDetailSwitchesCycleWithTheirLabels) {
    MakeWired();
    Open(UIManager::kOptions);
    ui->shadows = 1;
    const char* labels[] = {"Shadows: Medium", "Shadows: High", "Shadows: Off", "Shadows: Low"};
    const int expected[] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        // The switch is called directly, so no press sequence has to finish between two steps.
        ui->switchShadows();
        EXPECT_EQ(ui->shadows, expected[i]);
        // Compares which settings object is in use, not its contents: the four levels are
        // default-built and alike, so only the identity shows that the right index was taken.
        EXPECT_EQ(camera->renderSettings.shadowSettingsOverride, levels[static_cast<size_t>(expected[i])]);
        EXPECT_EQ(OptionLabel(3), labels[i]);
    }
    // Simple counting on would give 8; a value outside 0 to 3 has to land on 0.
    ui->shadows = 7;
    ui->switchShadows();
    EXPECT_EQ(ui->shadows, 0);

    // Starting from the highest level makes the first switch wrap to 0, so the loop index is also
    // the expected level.
    ui->details = 2;
    const char* details[] = {"Detail density: Low", "Detail density: Medium", "Detail density: High"};
    for (int i = 0; i < 3; ++i) {
        ui->switchDetails();
        EXPECT_EQ(ui->details, i);
        EXPECT_EQ(OptionLabel(4), details[i]);
    }
}

// The labels follow the selected locale, right-to-left included, and the two layout components of the
// fullscreen button take turns: the first while windowed, the second while fullscreen.
TEST_F(MenuButtonActionsTest, FullscreenSwitchesTheWindowAndItsLayoutComponents) {
    MakeWired();
    eng::GameObject* options = Open(UIManager::kOptions);
    // Child 0 of the button is the selectable and child 0 of that is the face holding the label.
    // The templates carry no layout components, so the test adds both there, and the manager has
    // to find them by this path.
    eng::GameObject* labelParent =
        ui->Menu(UIManager::kOptions)->ButtonObject(8)->transform()->GetChild(0)->GetChild(0)->gameObject();
    auto* first = labelParent->AddComponent<textParentPositioner>();
    auto* second = labelParent->AddComponent<TextParentPositioner2>();
    (void)options;
    // Set by hand so that the first switch goes to fullscreen whatever value the manager started
    // with.
    ui->fullscreen = false;
    ui->switchFullscreen();
    EXPECT_EQ(eng::Screen::fullScreenMode(), eng::FullScreenMode::ExclusiveFullScreen);
    EXPECT_TRUE(eng::Screen::fullScreen());
    EXPECT_FALSE(first->enabled());
    EXPECT_TRUE(second->enabled());
    EXPECT_EQ(OptionLabel(8), "Fullscreen");
    ui->switchFullscreen();
    EXPECT_EQ(eng::Screen::fullScreenMode(), eng::FullScreenMode::Windowed);
    EXPECT_TRUE(first->enabled());
    EXPECT_FALSE(second->enabled());
    EXPECT_EQ(OptionLabel(8), eng::LocalizationSettings::GetLocalizedString("Options", "windowed"));
    ui->switchFullscreen();
    EXPECT_EQ(eng::Screen::fullScreenMode(), eng::FullScreenMode::ExclusiveFullScreen)
        << "twice: fullscreen again";

    // In Hebrew the label reads right to left and in the locale's words.
    eng::LocalizationSettings::SetSelectedLocale(*eng::LocalizationSettings::GetLocale("he"));
    ui->switchShadows();
    // rfind with position 0 can only match at the start, so this checks that the label begins with
    // the heading and a colon and leaves the level word open.
    EXPECT_EQ(
        OptionLabel(3).rfind(eng::LocalizationSettings::GetLocalizedString("Options", "shadows") + ": ", 0),
        0u);
    // The check above takes its expected text from a lookup; the literal word shows that the
    // looked-up text really is Hebrew.
    EXPECT_NE(OptionLabel(3).find("צללים"), std::string::npos);
}

// A second rebinding while one waits gives the first action back before the second waits, and while a
// rebinding waits the menu takes no press (the key that picks the control must not press a button too).
TEST_F(MenuButtonActionsTest, ASecondRebindingCancelsTheFirstAndPressesWaitMeanwhile) {
    MakeWired();
    eng::GameObject* options = Press(UIManager::kOptions, 4);  // Upgrade
    ASSERT_TRUE(InputManager::isRebinding);
    eng::InputAction& upgrade = InputManager::inputActions->Player().Upgrade();
    eng::InputAction& spray = InputManager::inputActions->Player().Spray();
    EXPECT_FALSE(upgrade.enabled());

    UIManager::PressButton(options, 5);  // the press is not taken while the rebinding waits
    // The press is dropped before it is logged, so the count stays 0 and the Spray action is left
    // enabled.
    EXPECT_EQ(Presses(5, "Options"), 0);
    EXPECT_TRUE(spray.enabled());

    InputManager* input = ui->Menu(UIManager::kOptions)->inputManager.get();
    ASSERT_NE(input, nullptr);
    // Calling the input manager itself goes round the menu's refusal, which is the only way here
    // to have a second rebinding start while one waits.
    input->StartRebinding(1);  // Spray, asked for directly
    EXPECT_TRUE(upgrade.enabled()) << "the first rebinding was cancelled and its action is back";
    EXPECT_FALSE(spray.enabled());
    EXPECT_TRUE(InputManager::isRebinding);
    // 520 frames of 0.02 s are 10.4 s, a little past the limit. Giving up must clear the flag and
    // enable the action again, or the menu would stay blocked.
    Frame(520);  // ten seconds without a control: it gives up
    EXPECT_FALSE(InputManager::isRebinding);
    EXPECT_TRUE(spray.enabled());
    UIManager::PressButton(options, 3);
    EXPECT_EQ(Presses(3, "Options"), 1) << "presses count again";
}

}  // namespace
