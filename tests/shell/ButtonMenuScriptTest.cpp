#include "shell/ButtonMenuScript.h"

#include "MenuTestSupport.h"

#include "engine/ui/UIEvents.h"

#include <gtest/gtest.h>

namespace {

using menutest::MenuFixture;

class ButtonMenuScriptTest : public MenuFixture {
protected:
    eng::GameObject* Selectable(eng::GameObject* screen, int k) const {
        return MenuOf(screen)->ButtonObject(k)->transform()->GetChild(0)->gameObject();
    }
    bool BoatLit(eng::GameObject* screen, int k) const {
        eng::GameObject* boat = MenuOf(screen)->cleanBoats[static_cast<std::size_t>(k)].get();
        return boat && boat->activeSelf();
    }
    eng::GameObject* Selected() const { return eng::EventSystem::current()->currentSelectedGameObject(); }
    void UsePad() { qm->_isGamepadConnected = true; }
};

// Buttons appear one every `delay`, the options' button 2 never; a number a menu lacks is skipped.
TEST_F(ButtonMenuScriptTest, ButtonsAppearOneByOneInTheirAppearState) {
    Make();
    eng::GameObject* options = eng::Object::Instantiate(templates[UIManager::kOptions], root->transform());
    ui->options = options;
    ButtonMenuScript* menu = MenuOf(options);
    Frame();  // Start: button 0 at once
    EXPECT_TRUE(menu->ButtonObject(0)->activeSelf());
    EXPECT_TRUE(menu->ButtonInState(0, "SliderAnimation"));
    EXPECT_FALSE(menu->ButtonObject(1)->activeSelf());
    Frame();  // 0.02 s: the 0.01 s step has passed
    EXPECT_TRUE(menu->ButtonInState(1, "SliderAnimation"));
    Frame();
    EXPECT_FALSE(menu->ButtonObject(2)->activeSelf()) << "the resting place is never started";
    EXPECT_TRUE(menu->ButtonInState(3, "Create"));
    Frame(30);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(menu->ButtonObject(k)->activeSelf(), k != 2) << k;
    EXPECT_TRUE(menu->ButtonInState(3, "StillButton")) << "Create ends by itself";
}

// The keeper selects the first button of a fresh menu, keeps the selection, and the highlight follows it:
// on a pad the clean boat lights and the switch sound plays at a pitch in [0.7, 1.3]; on the touch layout
// neither, while the selection still moves.
TEST_F(ButtonMenuScriptTest, TheHighlightFollowsPadNavigationAndTheMouse) {
    for (bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "pad" : "touch layout");
        if (pad) UsePad();
        qm->_isGamepadConnected = pad;
        Make();
        eng::GameObject* pause = Open(UIManager::kPause);
        ButtonMenuScript* menu = MenuOf(pause);
        EXPECT_EQ(Selected(), Selectable(pause, 0));
        EXPECT_EQ(menu->currentHoverButton, 0);
        EXPECT_EQ(BoatLit(pause, 0), pad);
        EXPECT_EQ(menu->ButtonInState(0, "Hover"), pad);

        // Down: the next button below.
        eng::EventSystem::current()->Move(eng::MoveDirection::Down);
        Frame();
        EXPECT_EQ(Selected(), Selectable(pause, 1));
        EXPECT_EQ(menu->currentHoverButton, 1);
        EXPECT_EQ(buttonSelectScript::lastButtonID, 1);
        Frame();
        EXPECT_EQ(BoatLit(pause, 1), pad);
        EXPECT_FALSE(BoatLit(pause, 0));
        // The switch sound, once, when the selection arrived.
        int playing = 0;
        for (int k = 0; k < 4; ++k) {
            auto* sound = Selectable(pause, k)->GetComponent<buttonSelectScript>()->switchSound.get();
            if (!sound->isPlaying()) continue;
            ++playing;
            EXPECT_GE(sound->pitch(), 0.7f);
            EXPECT_LE(sound->pitch(), 1.3f);
        }
        EXPECT_EQ(playing, pad ? 1 : 0);

        // The pointer entering button 3 selects it.
        eng::PointerEventData data;
        Selectable(pause, 3)->GetComponent<buttonSelectScript>()->OnPointerEnter(data);
        EXPECT_TRUE(buttonSelectScript::mouseHover);
        EXPECT_EQ(Selected(), Selectable(pause, 3));
        EXPECT_EQ(menu->currentHoverButton, 3);
        Frame(2);
        EXPECT_EQ(BoatLit(pause, 3), pad);
        EXPECT_FALSE(BoatLit(pause, 1));
        Selectable(pause, 3)->GetComponent<buttonSelectScript>()->OnPointerExit(data);
        EXPECT_FALSE(buttonSelectScript::mouseHover);

        // A press acts on the highlighted button.
        menu->Select();
        EXPECT_EQ(Presses(3, "PauseMenu"), 1);
        Frame(100);
        EXPECT_FALSE(ui->pause);
        eng::Object::DestroyImmediate(ui);
        log.clear();
    }
}

// A selection lost with its destroyed menu goes to the next menu's first button.
TEST_F(ButtonMenuScriptTest, ASelectionLostWithItsMenuMovesToTheNextMenu) {
    Make();
    eng::GameObject* start = Open(UIManager::kStartMenu);
    EXPECT_EQ(Selected(), Selectable(start, 0));
    eng::GameObject* level = Open(UIManager::kSelectLevel, 2);
    EXPECT_EQ(Selected(), Selectable(start, 0)) << "kept while the old menu is there";
    eng::Object::Destroy(start);
    Frame(2);
    EXPECT_EQ(Selected(), Selectable(level, 0));
    EXPECT_EQ(MenuOf(level)->currentHoverButton, 0);
}

// ---- presses and removals

struct RemovalCase {
    const char* name;
    UIManager::Screen screen;
    int button;
    float removedAfter;  // seconds; 0: the press keeps the menu
    bool quits;
};

class ClosingPresses : public ButtonMenuScriptTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ClosingPresses, RemoveTheMenuAfterItsFixedTime) {
    const RemovalCase& c = GetParam();
    Make();
    eng::GameObject* screen = Open(c.screen);
    ButtonMenuScript* menu = MenuOf(screen);
    UIManager::PressButton(screen, c.button);
    EXPECT_EQ(menu->buttonClicked, c.removedAfter > 0.0f) << c.name;
    if (c.removedAfter == 0.0f) {
        Frame(300);
        EXPECT_TRUE(ui->Instance(c.screen)) << c.name << ": kept";
        if (c.screen == UIManager::kOptions && c.button >= 4 && c.button <= 6) {
            // A rebinding waits for a control; it gives up 10 s after its start.
            EXPECT_TRUE(InputManager::isRebinding) << c.name;
            Frame(250);
            EXPECT_FALSE(InputManager::isRebinding) << c.name;
        }
        UIManager::PressButton(screen, c.button);
        EXPECT_EQ(Presses(c.button, menu->menuName), 2) << c.name << ": it keeps answering";
        return;
    }
    // A second press, by hand or by Pause or Dismiss, is ignored.
    UIManager::PressButton(screen, c.button == 0 ? 1 : 0);
    EXPECT_EQ(AllPresses(), 1) << c.name;
    const int frames = static_cast<int>(std::lround(c.removedAfter / 0.02f));
    if (c.quits) {
        // Quitting saves at once and quits 1 s later, before the menu is gone.
        Frame(49);
        EXPECT_FALSE(eng::Application::quitRequested()) << c.name;
        Frame(2);
        EXPECT_TRUE(eng::Application::quitRequested()) << c.name;
        Frame(frames - 52);
    } else {
        Frame(frames - 1);
    }
    EXPECT_TRUE(ui->Instance(c.screen)) << c.name << ": removed early";
    EXPECT_EQ(eng::Application::quitRequested(), c.quits) << c.name;
    Frame(2);
    EXPECT_FALSE(ui->Instance(c.screen)) << c.name;
    EXPECT_EQ(eng::Application::quitRequested(), c.quits) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosingPresses,
    ::testing::Values(RemovalCase{"start continue", UIManager::kStartMenu, 0, 1.8f, false},
                      RemovalCase{"pause resume", UIManager::kPause, 2, 1.8f, false},
                      RemovalCase{"confirmation no", UIManager::kNewGameConfirmation, 1, 1.8f, false},
                      RemovalCase{"level 3", UIManager::kSelectLevel, 2, 1.8f, false},
                      RemovalCase{"options back", UIManager::kOptions, 12, 2.2f, false},
                      RemovalCase{"options language", UIManager::kOptions, 7, 2.2f, false},
                      RemovalCase{"options slider row", UIManager::kOptions, 0, 2.2f, false},
                      RemovalCase{"options shadows keeps", UIManager::kOptions, 3, 0.0f, false},
                      RemovalCase{"options rebinding keeps", UIManager::kOptions, 5, 0.0f, false},
                      RemovalCase{"options tether keeps", UIManager::kOptions, 11, 0.0f, false},
                      RemovalCase{"language back", UIManager::kLanguage, 25, 4.8f, false},
                      RemovalCase{"language pick", UIManager::kLanguage, 4, 4.8f, false},
                      RemovalCase{"intro play", UIManager::kIntroScreen, 0, 1.8f, false},
                      RemovalCase{"intro link keeps", UIManager::kIntroScreen, 1, 0.0f, false},
                      RemovalCase{"end link keeps", UIManager::kEndScreen, 0, 0.0f, false},
                      RemovalCase{"end store keeps", UIManager::kEndScreen, 1, 0.0f, false},
                      RemovalCase{"end new game does not quit", UIManager::kEndScreen, 2, 1.8f, false},
                      RemovalCase{"end quit quits", UIManager::kEndScreen, 3, 1.8f, true}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The select choreography: the pressed button first, then the others `delay` apart in the menu's order.
TEST_F(ButtonMenuScriptTest, SelectPlaysThePressedButtonThenTheOthersInOrder) {
    struct Case {
        UIManager::Screen screen;
        int pressed;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {UIManager::kStartMenu, 3, {5, 4, 2, 1, 0}},
        {UIManager::kPause, 2, {0, 1, 3}},
        {UIManager::kSelectLevel, 4, {5, 6, 7, 8, 0, 1, 2, 3}},
        {UIManager::kEndScreen, 2, {3, 1, 0}},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(UIManager::kMenuNames[c.screen]);
        eng::GameObject* screen = Open(c.screen);
        ButtonMenuScript* menu = MenuOf(screen);
        UIManager::PressButton(screen, c.pressed);
        EXPECT_TRUE(menu->ButtonInState(c.pressed, "HoverAndSelect"));
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_FALSE(menu->ButtonInState(c.order[i], "Select")) << "too early: " << c.order[i];
            Frame();  // one 0.01 s step per frame
            EXPECT_TRUE(menu->ButtonInState(c.order[i], "Select")) << c.order[i];
            EXPECT_TRUE(BoatLit(screen, c.order[i])) << c.order[i];
        }
        Frame(120);
    }
    // The end screen's links play nothing.
    eng::GameObject* end = Open(UIManager::kEndScreen);
    UIManager::PressButton(end, 1);
    Frame(5);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(MenuOf(end)->ButtonInState(k, "StillButton")) << k;
}

// The options' back plays "Select" on 11 to 3, then "SliderAnimationCleanUp" on 2, 1, 0.
TEST_F(ButtonMenuScriptTest, TheOptionsBackClearsTheRowsThenTheSliders) {
    Make();
    eng::GameObject* options = Open(UIManager::kOptions);
    ButtonMenuScript* menu = MenuOf(options);
    UIManager::PressButton(options, 12);
    EXPECT_FALSE(menu->ButtonInState(12, "HoverAndSelect"));
    Frame(9);
    for (int k = 3; k <= 11; ++k) EXPECT_TRUE(menu->ButtonInState(k, "Select")) << k;
    Frame(3);
    EXPECT_TRUE(menu->ButtonInState(0, "SliderAnimationCleanUp"));
    EXPECT_TRUE(menu->ButtonInState(1, "SliderAnimationCleanUp"));
}

// The level-select labels get their numbers once, when button 8 has appeared.
TEST_F(ButtonMenuScriptTest, LevelLabelsAreNumberedOnce) {
    Make();
    eng::GameObject* level = Open(UIManager::kSelectLevel, 1);
    ButtonMenuScript* menu = MenuOf(level);
    EXPECT_EQ(menu->ButtonLabel(0)->text, "Area");
    Frame(40);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(menu->ButtonLabel(i)->text, "Area " + std::to_string(i + 1));
    EXPECT_EQ(menu->ButtonLabel(8)->text, "Area");
    Frame(40);
    EXPECT_EQ(menu->ButtonLabel(0)->text, "Area 1");
}

// The screen-moving presses reach their screens; the rest say they are not built yet.
TEST_F(ButtonMenuScriptTest, TheActionsMoveBetweenTheScreens) {
    Make();
    UIManager::PressButton(Open(UIManager::kPause), 0);  // options, from the pause menu
    EXPECT_TRUE(ui->fromPauseToOptions);
    Frame(80);
    ASSERT_TRUE(ui->options);
    Frame(60);
    UIManager::PressButton(ui->options.get(), 12);  // back: the pause menu again, 2 s later
    EXPECT_TRUE(ui->fromOptionsToPause);
    Frame(99);
    EXPECT_FALSE(ui->pause);
    Frame(1);
    ASSERT_TRUE(ui->pause);
    Frame(5);
    EXPECT_FALSE(ui->fromOptionsToPause);

    UIManager::PressButton(Open(UIManager::kSelectLevel), 5);  // area 6: its confirmation
    EXPECT_TRUE(ui->fromLevelSelectorToConfirmation);
    EXPECT_EQ(ui->levelToLoad, 6);
    Frame(80);
    ASSERT_TRUE(ui->newGameConfirmation);
    UIManager::PressButton(ui->newGameConfirmation.get(), 1);  // no: the choice is dropped
    EXPECT_FALSE(ui->fromLevelSelectorToConfirmation);

    UIManager::PressButton(Open(UIManager::kEndScreen), 0);
    EXPECT_EQ(LogCount("-- EndScreen: no \"links.community\" setting; nothing to open"), 1);
}

}  // namespace
