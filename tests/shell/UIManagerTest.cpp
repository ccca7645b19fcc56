/*
 * Exercises UIManager by opening screens, pressing keys and buttons, and stepping frames of 0.02
 * s, then checking which button was pressed, which screens exist and where they sit, and what
 * reached the music, mixer, store and camera. Four parameterised suites hold the rules as tables:
 * key routing, screen timing, music volume and slider volume; single tests cover sequences that
 * span several states. Setup comes from MenuFixture: Make creates the manager, Open puts a screen
 * up and Frame advances time. Tests that need particular stored values often write them after
 * Make, because starting a new game itself stores full volumes.
 */
#include "shell/UIManager.h"

#include "MenuTestSupport.h"

#include "engine/platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

using menutest::MenuFixture;
using Screen = UIManager::Screen;

// Adds nothing to the fixture; it names the plain tests and is the base of the parameterised
// suites below.
class UIManagerTest : public MenuFixture {};

// ---- Pause and Dismiss: the first matching row of the open screen's table presses one button.

enum class Gate {
    Settled,     // every button has appeared
    Creating,    // the gate button still plays "Create"
    Selecting,   // the gate button plays "Select"
    EarlyTimer,  // the screen has been open for less than its wait
    LateTimer,   // ... and for longer
    Rebinding,   // a key rebinding waits
    NotPaused,   // the pause menu exists but was not opened by Pause
};

// One row: the screen that is open, the state its buttons or timers are in, the key pressed and
// the button that must answer.
struct RouteCase {
    const char* name;
    Screen screen;
    Gate gate;
    bool fromPause;  // options reached from the pause menu
    eng::Key key;
    // The button number handed to Presses together with the menu's name; empty means the key must
    // press nothing. It is not the child index used for the gate button: the options rows expect
    // 12 while their gate buttons are 0 and 3.
    std::optional<int> pressed;
};

class PauseDismissRouting : public UIManagerTest, public ::testing::WithParamInterface<RouteCase> {};

// Puts the manager's flags, timers and animations directly into the row's state, taps the key for
// one frame and compares press counts. Nothing here waits for real animations or timers to get
// there.
TEST_P(PauseDismissRouting, PressesTheButtonOfTheFirstMatchingRow) {
    const RouteCase& c = GetParam();
    Make();
    eng::GameObject* screen = Open(c.screen);
    ButtonMenuScript* menu = MenuOf(screen);
    // True only for the pause screen, and not in the NotPaused row, which checks that an existing
    // pause menu alone is not enough for the key to resume.
    ui->paused = c.gate != Gate::NotPaused && c.screen == UIManager::kPause;
    ui->fromPauseToOptions = c.fromPause;
    // The gate button: the pause menu's and the others' button 0; the options' button 3 for "Create".
    const int gateButton = c.screen == UIManager::kOptions && c.gate == Gate::Creating ? 3 : 0;
    if (c.gate == Gate::Creating) ButtonAnimator(screen, gateButton)->Play("Create");
    if (c.gate == Gate::Selecting) ButtonAnimator(screen, gateButton)->Play("Select");
    if (c.gate == Gate::Rebinding) InputManager::isRebinding = true;
    // Both timers are set, so a row need not know which one its screen reads.
    if (c.gate == Gate::EarlyTimer) {
        ui->timer = 1.0f;
        ui->timer1 = 1.0f;
    }
    // These gates get timers well past the wait, so that when a row expects no press the animation
    // or the rebinding is what holds it back, not the time. NotPaused leaves the timers as they
    // are.
    if (c.gate == Gate::LateTimer || c.gate == Gate::Settled || c.gate == Gate::Creating ||
        c.gate == Gate::Rebinding || c.gate == Gate::Selecting) {
        ui->timer = 3.0f;
        ui->timer1 = 3.5f;
    }
    // Counted after the setup, so presses made while opening the screen do not matter.
    const int before = AllPresses();
    Key(c.key, true);
    Frame();
    Key(c.key, false);
    // Static state: left true, it would block the keys in the rows that run after this one.
    InputManager::isRebinding = false;

    // The first check finds the right button pressed once; the total then shows that no other
    // button was pressed along with it.
    if (c.pressed) {
        EXPECT_EQ(Presses(*c.pressed, menu->menuName), 1) << c.name;
        EXPECT_EQ(AllPresses(), before + 1) << c.name;
    } else {
        EXPECT_EQ(AllPresses(), before) << c.name;
    }
    if (c.screen == UIManager::kPause && c.pressed) {
        EXPECT_FALSE(ui->paused) << "resuming clears paused";
    }
}

// Rows that differ in one field show what that field decides. Options with EarlyTimer press
// nothing when reached from the pause menu but press 12 when reached from the start menu, so the
// wait applies to the first route only. Rebinding blocks both routes.
INSTANTIATE_TEST_SUITE_P(
    Table, PauseDismissRouting,
    ::testing::Values(
        RouteCase{"pause settled resumes", UIManager::kPause, Gate::Settled, false, eng::Key::Escape, 2},
        RouteCase{"pause by dismiss resumes", UIManager::kPause, Gate::Settled, false, eng::Key::Backspace,
                  2},
        RouteCase{"pause still creating", UIManager::kPause, Gate::Creating, false, eng::Key::Escape, {}},
        RouteCase{"pause selecting", UIManager::kPause, Gate::Selecting, false, eng::Key::Escape, {}},
        RouteCase{
            "pause menu not opened by Pause", UIManager::kPause, Gate::NotPaused, false, eng::Key::P, {}},
        RouteCase{
            "options from pause, early", UIManager::kOptions, Gate::EarlyTimer, true, eng::Key::Escape, {}},
        RouteCase{"options from pause, late", UIManager::kOptions, Gate::LateTimer, true, eng::Key::Escape,
                  12},
        RouteCase{"options from pause, rebinding",
                  UIManager::kOptions,
                  Gate::Rebinding,
                  true,
                  eng::Key::Escape,
                  {}},
        RouteCase{"options from pause, button 3 creating",
                  UIManager::kOptions,
                  Gate::Creating,
                  true,
                  eng::Key::Backspace,
                  {}},
        RouteCase{"options from pause, button 0 selecting",
                  UIManager::kOptions,
                  Gate::Selecting,
                  true,
                  eng::Key::Escape,
                  {}},
        RouteCase{"options from start, no wait", UIManager::kOptions, Gate::EarlyTimer, false,
                  eng::Key::Backspace, 12},
        RouteCase{"options from start, rebinding",
                  UIManager::kOptions,
                  Gate::Rebinding,
                  false,
                  eng::Key::Escape,
                  {}},
        RouteCase{"start menu continues", UIManager::kStartMenu, Gate::Settled, false, eng::Key::Escape, 0},
        RouteCase{"start menu creating", UIManager::kStartMenu, Gate::Creating, false, eng::Key::Escape, {}},
        RouteCase{"confirmation says no", UIManager::kNewGameConfirmation, Gate::Settled, false,
                  eng::Key::Backspace, 1},
        RouteCase{"confirmation creating",
                  UIManager::kNewGameConfirmation,
                  Gate::Creating,
                  false,
                  eng::Key::Backspace,
                  {}},
        RouteCase{"level select goes back", UIManager::kSelectLevel, Gate::Settled, false, eng::Key::P, 8},
        RouteCase{"level select creating", UIManager::kSelectLevel, Gate::Creating, false, eng::Key::P, {}},
        RouteCase{"language, late", UIManager::kLanguage, Gate::LateTimer, false, eng::Key::Escape, 25},
        RouteCase{"language, early", UIManager::kLanguage, Gate::EarlyTimer, false, eng::Key::Escape, {}},
        RouteCase{"language creating", UIManager::kLanguage, Gate::Creating, false, eng::Key::Escape, {}},
        RouteCase{
            "intro answers neither", UIManager::kIntroScreen, Gate::Settled, false, eng::Key::Escape, {}},
        RouteCase{"end screen answers neither",
                  UIManager::kEndScreen,
                  Gate::Settled,
                  false,
                  eng::Key::Backspace,
                  {}}),
    [](const ::testing::TestParamInfo<RouteCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, and names must stay unique
        // after the replacement: "options from pause, early" becomes "options_from_pause__early".
        // The cast matters because isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Pause during play opens the pause menu in the same frame; Dismiss never does, nor Pause during a story.
TEST_F(UIManagerTest, PauseDuringPlayOpensThePauseMenuAtOnceAndDismissDoesNot) {
    Make();
    // Dismiss goes first, with no screen open, so the check below shows that the key alone opens
    // nothing.
    Key(eng::Key::Backspace, true);
    Frame();
    Key(eng::Key::Backspace, false);
    Frame();
    EXPECT_FALSE(ui->AnyScreenExists());

    eng::GameObject* story = eng::GameObject::Create("Story");
    ui->simpleStory = story;
    Key(eng::Key::Escape, true);
    Frame();
    Key(eng::Key::Escape, false);
    Frame();
    EXPECT_FALSE(ui->AnyScreenExists()) << "a story answers Pause itself";
    // An inactive story no longer claims the key, although simpleStory still refers to it; the
    // same key press now opens the menu.
    story->SetActive(false);

    Key(eng::Key::Escape, true);
    Frame();
    ASSERT_TRUE(ui->pause);
    EXPECT_TRUE(ui->paused);
    auto* rect = ui->pause->GetComponent<eng::RectTransform>();
    EXPECT_EQ(rect->anchoredPosition, (eng::Vector2{-99999.0f, 0.0f})) << "made out of sight";
    EXPECT_EQ(ui->pause->transform()->localScale(), (eng::Vector3{2.0f, 2.0f, 2.0f}));
    Key(eng::Key::Escape, false);
    // Five frames make the 0.1 s after which the screen moves from its far-off spot to its real
    // place.
    Frame(5);  // 0.1 s
    EXPECT_EQ(rect->anchoredPosition, (eng::Vector2{-500.0f, 0.0f}));
    // The same frame the screen-open state applies: the view dims, the HUD hides, the backdrop shows.
    EXPECT_TRUE(ui->pauseMenuActive);
    EXPECT_EQ(renderImage->GetComponent<eng::RawImage>()->color,
              (eng::Color{123.0f / 255, 123.0f / 255, 123.0f / 255, 100.0f / 255}));
    EXPECT_EQ(hint->transform()->localScale(), eng::Vector3::zero());
    EXPECT_TRUE(background->activeSelf());
    EXPECT_FLOAT_EQ(animals->GetComponent<eng::CanvasGroup>()->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(animals->GetComponent<eng::RectTransform>()->anchoredPosition.x,
                    -0.5f * UIManager::RightUnsafeMargin() - 305.0f);
}

// ---- the screen sequences: wait, instance out of place, 0.1 s, in place.

struct SequenceCase {
    // One timed sequence: how long until the screen is made, where and at what scale it appears,
    // and where it stands 0.1 s later.
    const char* name;
    Screen screen;
    // Another open screen can lengthen the wait: the start menu takes 1.5 s over the pause menu
    // but 2.5 s over the options.
    std::optional<Screen> alsoOpen;  // a screen that exists when the sequence starts
    bool fromOptionsToPause;
    // Seconds before the instance exists; 0 means it must be there as soon as the routine is
    // started, without a frame passing.
    float wait;
    eng::Vector2 spawn;
    float scale;
    eng::Vector2 anchored;
};

class ScreenSequences : public UIManagerTest, public ::testing::WithParamInterface<SequenceCase> {};

// Starts the row's routine and checks both sides of each time limit: one frame too early and then
// on the frame itself. A delay that is too short fails as surely as one that is too long.
TEST_P(ScreenSequences, WaitThenMakeThenPlaceAfterATenth) {
    const SequenceCase& c = GetParam();
    Make();
    if (c.alsoOpen) Open(*c.alsoOpen, 1);
    // Matters for the pause rows: false makes the menu at once, true makes it wait 2 s.
    ui->fromOptionsToPause = c.fromOptionsToPause;
    eng::Routine routine;
    switch (c.screen) {
        case UIManager::kStartMenu:
            // The argument is true for the row without a wait, the start menu's first appearance;
            // the other two start menu rows pass false.
            routine = ui->MakeStartMenuDelayed(c.wait == 0.0f);
            break;
        case UIManager::kNewGameConfirmation:
            routine = ui->MakeNewGameConfirmationDelayed();
            break;
        case UIManager::kSelectLevel:
            routine = ui->MakeSelectLevelDelayed();
            break;
        case UIManager::kOptions:
            routine = ui->MakeOptionsDelayed();
            break;
        case UIManager::kPause:
            routine = ui->MakePauseDelayed();
            break;
        case UIManager::kLanguage:
            routine = ui->MakeLanguageDelayed();
            break;
        case UIManager::kIntroScreen:
            routine = ui->MakeIntroScreenDelayed();
            break;
        case UIManager::kEndScreen:
            routine = ui->MakeEndScreenDelayed();
            break;
        default:
            // FAIL returns from the test, so an empty routine is never started.
            FAIL();
    }
    ui->StartRoutine(std::move(routine));
    // Rounded rather than cut off, because 0.02f is not exact and a quotient just under a whole
    // number would lose a frame. 1.5 s gives 75 frames: absent after 74, present after one more.
    const int waitFrames = static_cast<int>(std::lround(c.wait / 0.02f));
    if (waitFrames > 0) {
        Frame(waitFrames - 1);
        EXPECT_FALSE(ui->Exists(c.screen)) << c.name << ": made before its wait";
        Frame();
    }
    ASSERT_TRUE(ui->Exists(c.screen)) << c.name;
    eng::GameObject* made = ui->Instance(c.screen).get();
    EXPECT_EQ(made->transform()->parent(), root->transform());
    EXPECT_EQ(made->transform()->localScale(), (eng::Vector3{c.scale, c.scale, c.scale})) << c.name;
    auto* rect = made->GetComponent<eng::RectTransform>();
    EXPECT_EQ(rect->anchoredPosition, c.spawn) << c.name;
    // Four frames are 0.08 s, still short of the tenth; the fifth reaches it and the screen must
    // have moved.
    Frame(4);
    EXPECT_EQ(rect->anchoredPosition, c.spawn) << c.name << ": placed before 0.1 s";
    Frame();
    EXPECT_EQ(rect->anchoredPosition, c.anchored) << c.name;
}

// The start menu, confirmation, level select, intro and end screens appear at the origin, while
// options, pause and language appear far to the left, out of view. The intro and end screens use
// scale 1, the others 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenSequences,
    ::testing::Values(
        SequenceCase{"start first", UIManager::kStartMenu, {}, false, 0.0f, {0, 0}, 2.0f, {-500.0f, 76.3f}},
        SequenceCase{
            "start", UIManager::kStartMenu, UIManager::kPause, false, 1.5f, {0, 0}, 2.0f, {-500.0f, 76.3f}},
        SequenceCase{"start after options",
                     UIManager::kStartMenu,
                     UIManager::kOptions,
                     false,
                     2.5f,
                     {0, 0},
                     2.0f,
                     {-500.0f, 76.3f}},
        SequenceCase{
            "confirmation", UIManager::kNewGameConfirmation, {}, false, 1.5f, {0, 0}, 2.0f, {-500.0f, 0.0f}},
        SequenceCase{"level select", UIManager::kSelectLevel, {}, false, 1.5f, {0, 0}, 2.0f, {-500.0f, 0.0f}},
        SequenceCase{"options", UIManager::kOptions, {}, false, 1.5f, {-99999.0f, 0}, 2.0f, {-500.0f, 0.0f}},
        SequenceCase{"options after language",
                     UIManager::kOptions,
                     UIManager::kLanguage,
                     false,
                     3.5f,
                     {-99999.0f, 0},
                     2.0f,
                     {-500.0f, 0.0f}},
        SequenceCase{"pause", UIManager::kPause, {}, false, 0.0f, {-99999.0f, 0}, 2.0f, {-500.0f, 0.0f}},
        SequenceCase{"pause back from options",
                     UIManager::kPause,
                     {},
                     true,
                     2.0f,
                     {-99999.0f, 0},
                     2.0f,
                     {-500.0f, 0.0f}},
        SequenceCase{
            "language", UIManager::kLanguage, {}, false, 2.0f, {-99999.0f, 0}, 2.0f, {-500.0f, 0.0f}},
        SequenceCase{"intro", UIManager::kIntroScreen, {}, false, 0.0f, {0, 0}, 1.0f, {-100.0f, 0.0f}},
        SequenceCase{"end", UIManager::kEndScreen, {}, false, 0.0f, {0, 0}, 1.0f, {711.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A sequence started from a menu's button runs on the manager: it outlives the menu.
TEST_F(UIManagerTest, ASequenceOutlivesTheMenuWhoseButtonStartedIt) {
    Make();
    eng::GameObject* pause = Open(UIManager::kPause);
    UIManager::PressButton(pause,
                           1);  // main menu: the start menu comes 1.5 s later, the pause menu goes at 1.8 s
    // 74 frames are 1.48 s, just before the start menu is due at 1.5 s. One more frame makes it,
    // and another 15 reach 1.8 s, when the pause menu is gone.
    Frame(74);
    EXPECT_TRUE(ui->pause);
    EXPECT_FALSE(ui->startMenu);
    Frame(1);
    EXPECT_TRUE(ui->startMenu);
    Frame(15);
    EXPECT_FALSE(ui->pause);
    EXPECT_TRUE(ui->startMenu);
    // Its after step selected the start menu's first button.
    EXPECT_EQ(eng::EventSystem::current()->currentSelectedGameObject(),
              ui->startMenu->transform()->GetChild(0)->GetChild(0)->gameObject());
}

// A screen the menu removes: the instance reads empty, the screen-open state lifts, the game drives.
TEST_F(UIManagerTest, TheOpenStateLiftsOnceTheLastScreenHasRemovedItself) {
    Make();
    eng::GameObject* pause = Open(UIManager::kPause);
    // Set by hand, because Open puts the menu up without going through the Pause key.
    ui->paused = true;
    EXPECT_TRUE(ui->pauseMenuActive);
    UIManager::PressButton(pause, 2);  // resume
    // True right after the press, while the menu is still closing, and false again once the menu
    // has gone.
    EXPECT_TRUE(ui->canIncreaseBoatSpeed);
    // 89 frames are 1.78 s, so the closing menu still holds the open state. Two more reach 1.82 s,
    // past the 1.8 s at which it removes itself.
    Frame(89);
    EXPECT_TRUE(ui->pauseMenuActive);
    Frame(2);
    EXPECT_FALSE(ui->pause);
    EXPECT_FALSE(ui->pauseMenuActive);
    EXPECT_FALSE(ui->paused);
    EXPECT_FALSE(ui->canIncreaseBoatSpeed);
    EXPECT_EQ(renderImage->GetComponent<eng::RawImage>()->color, eng::Color::white());
    EXPECT_EQ(hint->transform()->localScale(), eng::Vector3::one());
    EXPECT_FALSE(background->activeSelf());
    EXPECT_FLOAT_EQ(animals->GetComponent<eng::CanvasGroup>()->alpha(), 0.0f);
}

// ---- the music: ducked while a screen is open, back to the stored volume after, never minus infinity.

struct MusicCase {
    // One row: the stored volume (empty: no such key), the screen that is open (empty: play) and
    // the decibels that must be requested.
    const char* name;
    std::optional<float> stored;
    std::optional<Screen> open;
    std::optional<float> expectedDb;  // none: no request this frame
};

class MusicWhileMenusOpen : public UIManagerTest, public ::testing::WithParamInterface<MusicCase> {};

// Looks at the requests of a single frame, taken once the store and the open screen match the row.
TEST_P(MusicWhileMenusOpen, RequestsTheVolumeOfTheState) {
    const MusicCase& c = GetParam();
    Make();
    if (c.open) Open(*c.open, 1);
    if (c.stored) {
        store->SetFloat("MusicVolume", *c.stored);
    } else {
        // Needed for the never-stored row: Make stores 1 for a new game, so without the deletion
        // the row would repeat "play full".
        store->DeleteKey("MusicVolume");
    }
    // Drops the requests made by earlier frames, so that the count below belongs to one frame.
    music.seen.clear();
    Frame();
    if (!c.expectedDb) {
        EXPECT_TRUE(music.seen.empty()) << c.name;
        return;
    }
    ASSERT_EQ(music.seen.size(), 1u) << c.name;
    // Checked apart from the value, as the logarithm of a stored 0 would be minus infinity.
    EXPECT_TRUE(std::isfinite(music.seen[0].Volume)) << c.name;
    EXPECT_NEAR(music.seen[0].Volume, *c.expectedDb, 1e-3) << c.name;
    EXPECT_FLOAT_EQ(music.seen[0].TransitionDuration, 1.0f);
    EXPECT_FALSE(music.seen[0].Force);
}

// Decibels are 20 * log10 of the stored value: 0.5 gives -6.0206. Ducking lowers full volume to
// -20, but 0.09 is already about -20.9, so no request is made for it. The end and intro rows
// expect no request even at full volume.
INSTANTIATE_TEST_SUITE_P(
    Table, MusicWhileMenusOpen,
    ::testing::Values(MusicCase{"play full", 1.0f, {}, 0.0f}, MusicCase{"play half", 0.5f, {}, -6.0206f},
                      MusicCase{"play silent is the floor", 0.0f, {}, eng::AudioMixer::kMinDecibels},
                      MusicCase{"play, never stored is full", {}, {}, 0.0f},
                      MusicCase{"pause ducks", 1.0f, UIManager::kPause, -20.0f},
                      MusicCase{"quiet music is not ducked", 0.09f, UIManager::kPause, {}},
                      MusicCase{"end screen never ducks", 1.0f, UIManager::kEndScreen, {}},
                      MusicCase{"intro never ducks", 1.0f, UIManager::kIntroScreen, {}}),
    [](const ::testing::TestParamInfo<MusicCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// ---- the volume sliders against the store and the mixer.

struct SliderCase {
    // One row: the volume in the store before the options open, and the volume that slider, store
    // and mixer must then agree on.
    const char* name;
    std::optional<float> stored;
    float shown;  // where the slider opens and what is stored then
};

class VolumeSliders : public UIManagerTest, public ::testing::WithParamInterface<SliderCase> {};

// Runs both directions: first from the store to the sliders as the screen opens, then from moved
// sliders back to the store and the mixer.
TEST_P(VolumeSliders, OpenAtTheStoredVolumeAndStoreAndMixWhatTheyShow) {
    const SliderCase& c = GetParam();
    Make();
    // Written after Make, which stores full volumes for a new game and would otherwise overwrite
    // the row's values.
    for (const char* key : {"MusicVolume", "SFXVolume"}) {
        if (c.stored)
            store->SetFloat(key, *c.stored);
        else
            store->DeleteKey(key);
    }
    ui->firstSetVolume = ui->firstSetSFX = true;
    eng::GameObject* options = Open(UIManager::kOptions, 1);
    auto* musicSlider =
        options->transform()->GetChild(6)->GetChild(0)->gameObject()->GetComponentInChildren<eng::Slider>(
            true);
    auto* sfxSlider =
        options->transform()->GetChild(6)->GetChild(1)->gameObject()->GetComponentInChildren<eng::Slider>(
            true);
    ASSERT_TRUE(musicSlider && sfxSlider);
    EXPECT_FLOAT_EQ(musicSlider->value(), c.shown) << c.name;
    EXPECT_FLOAT_EQ(sfxSlider->value(), c.shown) << c.name;
    // The fallback of -1 lies outside the volume range, so a key that was not stored cannot pass
    // as a stored one.
    EXPECT_FLOAT_EQ(store->GetFloat("MusicVolume", -1.0f), c.shown) << c.name;
    EXPECT_FLOAT_EQ(store->GetFloat("SFXVolume", -1.0f), c.shown) << c.name;
    // Starts at a value that matches no expected result, so a lookup that succeeds without writing
    // to it would still fail.
    float db = 99.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
    EXPECT_NEAR(db, 20.0f * std::log10(c.shown), 1e-3) << c.name;

    // Down to silence: stored as 0, mixed at the floor (never minus infinity).
    musicSlider->SetValue(0.0f);
    // The sliders get different values, so a mix-up between music and effects would show. 0.25 is
    // 20 * log10(0.25), or -12.0412 dB.
    sfxSlider->SetValue(0.25f);
    Frame();
    EXPECT_FLOAT_EQ(store->GetFloat("MusicVolume", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(store->GetFloat("SFXVolume", -1.0f), 0.25f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, eng::AudioMixer::kMinDecibels);
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", db));
    EXPECT_NEAR(db, -12.0412f, 1e-3);
}

// A stored 0 opens at 1, as if nothing had been stored, so silence does not last past the next
// opening of the screen with the first-set flags on.
INSTANTIATE_TEST_SUITE_P(Table, VolumeSliders,
                         ::testing::Values(SliderCase{"stored half", 0.5f, 0.5f},
                                           SliderCase{"stored full", 1.0f, 1.0f},
                                           SliderCase{"stored zero opens at full", 0.0f, 1.0f},
                                           SliderCase{"never stored opens at full", {}, 1.0f}),
                         [](const ::testing::TestParamInfo<SliderCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The options screen writes the save file when a slider moves, not on every frame it is open.
TEST_F(UIManagerTest, AnOpenOptionsScreenWritesTheSaveOnlyWhenASliderMoves) {
    Make();
    store->SetFloat("MusicVolume", 0.5f);
    store->SetFloat("SFXVolume", 0.5f);
    ui->firstSetVolume = ui->firstSetSFX = true;
    // Two frames pass before the hook is installed, so any saving done by the opening itself is
    // not counted.
    eng::GameObject* options = Open(UIManager::kOptions, 2);
    int writes = 0;
    // Counts saves at the moment the finished file would be renamed into place; returning true
    // lets the write go on.
    eng::AtomicFile::SetBeforeRenameHook([&writes](const auto&, const auto&) {
        ++writes;
        return true;
    });
    // A full second with no slider moving must not write anything.
    Frame(50);
    EXPECT_EQ(writes, 0);
    options->transform()
        ->GetChild(6)
        ->GetChild(0)
        ->gameObject()
        ->GetComponentInChildren<eng::Slider>(true)
        ->SetValue(0.75f);
    Frame(10);
    // The hook refers to the local counter, so it has to be removed before the test returns.
    eng::AtomicFile::SetBeforeRenameHook({});
    // One movement followed by ten frames gives one write, not one per frame.
    EXPECT_EQ(writes, 1);
    EXPECT_FLOAT_EQ(store->GetFloat("MusicVolume", -1.0f), 0.75f);
}

// A new game starts at full volume; a saved one keeps its volumes.
TEST_F(UIManagerTest, ANewGameStoresFullVolumesAndASavedGameKeepsItsOwn) {
    // Stored without an "xPosition", so the start still counts as a new game and the 0.3 is
    // replaced by 1.
    store->SetFloat("MusicVolume", 0.3f);
    Make();
    EXPECT_FLOAT_EQ(store->GetFloat("MusicVolume", -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(store->GetFloat("SFXVolume", -1.0f), 1.0f);
    // The first manager goes at once, so that the second Make stands for a separate start of the
    // game.
    eng::Object::DestroyImmediate(ui);
    // With a stored position the second start counts as a saved game, and the volume written next
    // must survive it.
    store->SetFloat("xPosition", 4.0f);
    store->SetFloat("MusicVolume", 0.3f);
    Make();
    EXPECT_FLOAT_EQ(store->GetFloat("MusicVolume", -1.0f), 0.3f);
}

// ---- shadows

TEST_F(UIManagerTest, ShadowLevelsPickTheirEntryAndIgnoreOthers) {
    Make();
    // A new game (no stored "shadows") starts on low.
    EXPECT_EQ(ui->shadows, 1);
    EXPECT_EQ(camera->renderSettings.shadowSettingsOverride, levels[1]);
    // Level 2 comes last on purpose: it is the setting that the out-of-range levels below must
    // leave in place.
    for (int level : {0, 3, 2}) {
        ui->SetShadowQuality(level);
        EXPECT_EQ(camera->renderSettings.shadowSettingsOverride, levels[static_cast<std::size_t>(level)]);
    }
    // 4 is one past the last entry and -1 one before the first; both are ignored without an error.
    for (int level : {4, -1}) {
        ui->SetShadowQuality(level);
        EXPECT_EQ(camera->renderSettings.shadowSettingsOverride, levels[2]) << level;
    }
}

TEST_F(UIManagerTest, ThreeShadowSettingsFailEvenForAValidLevel) {
    Make(false);
    // Leaves three entries. Level 1 would still be a valid index, so the error shows that the
    // number of entries is checked whatever the level.
    ui->shadowSettingLevels.pop_back();
    try {
        ui->SetShadowQuality(1);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The UI Manager should have 4 shadow settings.");
    }
    // The error comes before anything is applied to the camera.
    EXPECT_EQ(camera->renderSettings.shadowSettingsOverride, nullptr);
}

// Missing input actions are reported once; the screen-open state still applies.
TEST_F(UIManagerTest, WithoutInputActionsMenusIgnoreTheKeysButStillDim) {
    // Has to come before Make, since the message is already expected once Make returns.
    inputtest::ForgetSharedActions();
    Make();
    EXPECT_EQ(LogCount("INPUT ACTIONS ARE NULL"), 1);
    Key(eng::Key::Escape, true);
    Frame();
    EXPECT_FALSE(ui->AnyScreenExists());
    Open(UIManager::kStartMenu, 2);
    EXPECT_TRUE(ui->pauseMenuActive);
    // Still one after several more frames: the message is not repeated while the screens go on
    // working.
    EXPECT_EQ(LogCount("INPUT ACTIONS ARE NULL"), 1);
}

}  // namespace
