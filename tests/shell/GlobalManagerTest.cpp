/*
 * Runs a GlobalManager against real overlay, input and boat components and checks which on-screen
 * controls and hints it leaves showing. SetUp wires the objects while they are inactive, activates
 * them and runs one frame; the tests then set static busy flags, raise static events or call the
 * update directly. Results are read back from each item's mustShow flag, the hints map, the
 * overlay's alpha, the review counter and the log. Because the flags and events are static, SetUp
 * and TearDown both reset them so that one test can't colour the next.
 */
#include "shell/GlobalManager.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/SimpleStory.h"
#include "gameplay/UpgradeStation.h"
#include "input/OverlayControlItem.h"
#include "input/OverlayControlManager.h"
#include "input/QMInputManager.h"
#include "shell/TransitionOverlay.h"
#include "tests/input/InputGameTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Quillmarch::GlobalManager;
using Quillmarch::Input::OverlayControlItem;
using Quillmarch::Input::OverlayControlManager;
using Quillmarch::Input::QMInputManager;

// Each name serves three times: as the object's name, as its key in items and as the input action
// the overlay entry refers to.
constexpr const char* kActions[] = {"Thrust", "Rotate", "Upgrade", "Spray", "Magnet", "Pause"};

class GlobalManagerTest : public inputtest::GameInputFixture {
protected:
    void SetUp() override {
        GameInputFixture::SetUp();
        TransitionOverlay::ResetStatics();
        SimpleStory::isBusyDoingSimpleStory = false;
        eng::GameObject::Create("Input")->AddComponent<InputManager>();
        eng::GameObject::Create("QMInputManager")->AddComponent<QMInputManager>();
        reviews = 0;
        // The callback is static but captures this fixture, so it must not outlive the test;
        // TearDown clears it.
        GlobalManager::requestReview = [this] { ++reviews; };

        // The area manager and the boat are only read: they stay asleep on inactive objects.
        auto* levelsObject = eng::GameObject::Create("LevelManager");
        levelsObject->SetActive(false);
        levels = levelsObject->AddComponent<LevelManager>();
        auto* boatObject = eng::GameObject::Create("Boat");
        boatObject->SetActive(false);
        boat = boatObject->AddComponent<BoatScript>();
        // Eight zeroed entries give areas 0 to 7 a slot; the tests write to index 5, which must
        // exist.
        boat->testOilCollected.assign(8, 0.0f);

        auto* canvas = eng::GameObject::Create("Overlay");
        // The canvas stays inactive until its fields and item list are filled, so the components
        // wake with complete data.
        canvas->SetActive(false);
        overlayGroup = canvas->AddComponent<eng::CanvasGroup>();
        overlay = canvas->AddComponent<OverlayControlManager>();
        overlay->canvasGroup = overlayGroup;
        overlay->startEnabled = false;
        for (const char* action : kActions) {
            auto* go = eng::GameObject::Create(action, canvas->transform());
            auto* item = go->AddComponent<OverlayControlItem>();
            item->canvasGroup = go->AddComponent<eng::CanvasGroup>();
            item->mustShowOnStart = false;
            // The last event wins: true after an enable, false after a disable. A missing key
            // means neither event came since the map was cleared, which the tests tell apart from
            // false.
            item->onAnimateHintEnabled += [this, name = std::string(action)] { hints[name] = true; };
            item->onAnimateHintDisabled += [this, name = std::string(action)] { hints[name] = false; };
            items[action] = item;
            overlay->controlItems.push_back({eng::InputActionReference(action), item});
        }
        // Must come after the loop, so the overlay manager finds all six items when it wakes, and
        // before the coordinator that uses it.
        canvas->SetActive(true);

        manager = MakeCoordinator("GlobalManager");
        Frame();
    }
    void TearDown() override {
        // Left in place, a later review request would write to the counter of a destroyed fixture.
        GlobalManager::requestReview = nullptr;
        TransitionOverlay::ResetStatics();
        SimpleStory::isBusyDoingSimpleStory = false;
        GameInputFixture::TearDown();
    }

    // Builds a coordinator on an inactive object and activates it last, so its references are set
    // before it wakes and registers. Calling it a second time yields a rival for the same static
    // instance.
    GlobalManager* MakeCoordinator(const std::string& name) {
        auto* go = eng::GameObject::Create(name);
        go->SetActive(false);
        auto* coordinator = go->AddComponent<GlobalManager>();
        coordinator->levelManager = levels;
        coordinator->boatScript = boat;
        coordinator->overlayControlManager = overlay;
        go->SetActive(true);
        return coordinator;
    }
    // Reads the wanted state of each item, not its drawn alpha, so no frames need to pass before
    // checking.
    std::set<std::string> Shown() const {
        std::set<std::string> shown;
        for (const auto& [name, item] : items)
            if (item->mustShow) shown.insert(name);
        return shown;
    }
    // Hints are cleared after the hiding, so an event raised by the hiding itself is not counted
    // in the result.
    void HideAll() {
        for (auto& [name, item] : items) item->HideControlItem();
        hints.clear();
    }
    // The busy flag drops before the event is raised, because the handler refreshes the controls
    // and would hide the driving ones if the fade still counted as busy. The argument true marks
    // the end of a fade-in.
    void FinishFadeIn() {
        TransitionOverlay::isBusyDoingTransition = false;
        TransitionOverlay::OnTransitionOverlayFinishedWithFadeIn.Raise(true);
    }

    LevelManager* levels = nullptr;
    BoatScript* boat = nullptr;
    eng::CanvasGroup* overlayGroup = nullptr;
    OverlayControlManager* overlay = nullptr;
    GlobalManager* manager = nullptr;
    std::map<std::string, OverlayControlItem*> items;
    std::map<std::string, bool> hints;
    int reviews = 0;
};

TEST_F(GlobalManagerTest, TheAreaDecidesWhichToolControlsShowAndWhichHint) {
    // The threshold has to be exceeded: 7.0 in area 5 leaves Magnet hidden, while 7.5 shows it. In
    // areas 6 and 7 it shows even with no oil there.
    levels->neededOil[5] = 15;  // half of it, in whole numbers: 7
    const struct {
        int area;
        float oilInArea5;
        bool pressedSpray, pressedMagnet;
        std::set<std::string> shown;
        // Compared as a whole map, so an empty one demands that no hint event came at all, while
        // false demands an explicit disable. Spray's hint is on only in area 2 and only until it
        // has been pressed.
        std::map<std::string, bool> hints;
    } cases[] = {
        {0, 0, false, false, {"Pause", "Rotate", "Thrust"}, {}},
        {1, 0, false, false, {"Pause", "Rotate", "Thrust"}, {}},
        {2, 0, false, false, {"Pause", "Rotate", "Spray", "Thrust"}, {{"Spray", true}}},
        {2, 0, true, false, {"Pause", "Rotate", "Spray", "Thrust"}, {{"Spray", false}}},
        {3, 0, false, false, {"Pause", "Rotate", "Spray", "Thrust"}, {{"Spray", false}}},
        {5, 7.0f, false, false, {"Pause", "Rotate", "Spray", "Thrust"}, {{"Spray", false}}},
        {5,
         7.5f,
         false,
         false,
         {"Magnet", "Pause", "Rotate", "Spray", "Thrust"},
         {{"Spray", false}, {"Magnet", true}}},
        {5,
         7.5f,
         false,
         true,
         {"Magnet", "Pause", "Rotate", "Spray", "Thrust"},
         {{"Spray", false}, {"Magnet", false}}},
        {6,
         0,
         false,
         false,
         {"Magnet", "Pause", "Rotate", "Spray", "Thrust"},
         {{"Spray", false}, {"Magnet", false}}},
        {7,
         0,
         false,
         false,
         {"Magnet", "Pause", "Rotate", "Spray", "Thrust"},
         {{"Spray", false}, {"Magnet", false}}},
    };
    TransitionOverlay::isBusyDoingTransition = false;
    for (const auto& c : cases) {
        // Starting each case from hidden controls keeps one row's result from leaking into the
        // next.
        HideAll();
        levels->currentLevel = c.area;
        boat->testOilCollected[5] = c.oilInArea5;
        levels->HasPressedSprayAtLeastOnce = c.pressedSpray;
        levels->HasPressedMagnetAtLeastOnce = c.pressedMagnet;
        manager->UpdateInputControlsVisibilityForCurrentLevel();
        EXPECT_EQ(Shown(), c.shown) << "area " << c.area << " oil " << c.oilInArea5;
        EXPECT_EQ(hints, c.hints) << "area " << c.area << " oil " << c.oilInArea5;
    }
}

TEST_F(GlobalManagerTest, WhileAFadeOrTheStoryRunsTheDrivingControlsHideAndTheToolsStayAsTheyAre) {
    levels->currentLevel = 6;
    for (int busy = 0; busy < 2; ++busy) {
        // Round 0 has only the fade busy, round 1 only the story, so each flag is shown to be
        // enough by itself.
        TransitionOverlay::isBusyDoingTransition = busy == 0;
        SimpleStory::isBusyDoingSimpleStory = busy == 1;
        // With everything showing first, a control missing afterwards was hidden by the update,
        // and a tool still there was left alone.
        for (auto& [name, item] : items) item->ShowControlItem();
        hints.clear();
        manager->UpdateInputControlsVisibilityForCurrentLevel();
        EXPECT_EQ(Shown(), (std::set<std::string>{"Magnet", "Spray", "Upgrade"})) << busy;
        EXPECT_TRUE(hints.empty());
    }
}

TEST_F(GlobalManagerTest, AFadeOutHidesTheOverlayAndAFadeInShowsItAndAsksForAReview) {
    overlayGroup->SetAlpha(1.0f);
    // Hiding is immediate: alpha is checked with no frame in between, unlike the gradual showing
    // below.
    TransitionOverlay::FadeOut();
    EXPECT_EQ(overlayGroup->alpha(), 0.0f);
    EXPECT_FALSE(overlayGroup->blocksRaycasts);
    // The boat may drive again meanwhile: the overlay stays hidden while the fade is busy.
    BoatScript::OnBoatCanDriveEvent.Raise();
    // Twenty frames of 0.02 s make 0.4 s, longer than the overlay's fade, so a fade started by
    // mistake would be visible by now.
    Frame(20);
    EXPECT_EQ(overlayGroup->alpha(), 0.0f);
    EXPECT_EQ(LogCount("-- OnBoatCanDrive -- busyDoingOverlayTransition True"), 1);

    levels->currentLevel = 1;
    FinishFadeIn();
    EXPECT_EQ(Shown(), (std::set<std::string>{"Pause", "Rotate", "Thrust"}));
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(LogCount("-- OnTransitionOverlayEnded -- SimpleStory: False FadeIn: True"), 1);
    // The overlay fades in over a quarter of a second.
    Frame(6);
    // Six frames are 0.12 s, partway through; the ten after them bring it to 0.32 s, past the end.
    EXPECT_GT(overlayGroup->alpha(), 0.0f);
    EXPECT_LT(overlayGroup->alpha(), 1.0f);
    Frame(10);
    EXPECT_EQ(overlayGroup->alpha(), 1.0f);
    EXPECT_TRUE(overlayGroup->interactable);
}

TEST_F(GlobalManagerTest, AFadeInThatEndsDuringTheStoryShowsNoDrivingControlsAndAsksForNoReview) {
    SimpleStory::isBusyDoingSimpleStory = true;
    FinishFadeIn();
    EXPECT_EQ(reviews, 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(LogCount("-- OnTransitionOverlayEnded -- SimpleStory: True FadeIn: True"), 1);
}

TEST_F(GlobalManagerTest, TheBoatCanDriveShowsTheOverlayAndCannotDriveHidesIt) {
    TransitionOverlay::isBusyDoingTransition = false;
    BoatScript::OnBoatCanDriveEvent.Raise();
    Frame(20);
    EXPECT_EQ(overlayGroup->alpha(), 1.0f);
    BoatScript::OnBoatCanNotDriveEvent.Raise();
    EXPECT_EQ(overlayGroup->alpha(), 0.0f);
    EXPECT_FALSE(overlayGroup->interactable);
}

TEST_F(GlobalManagerTest, TheUpgradeControlStaysWhileTheBoatIsInAnyStation) {
    // The stations stay inactive, as they serve only as identities passed with the events.
    auto* stations = eng::GameObject::Create("Stations");
    stations->SetActive(false);
    auto* first = stations->AddComponent<UpgradeStation>();
    auto* second = stations->AddComponent<UpgradeStation>();
    UpgradeStation::OnBoatEnteredUpgradeStation.Raise(first);
    UpgradeStation::OnBoatEnteredUpgradeStation.Raise(second);
    // Were it listed twice, the single exit below would leave an entry behind and the Upgrade
    // control would never go.
    UpgradeStation::OnBoatEnteredUpgradeStation.Raise(second);  // listed once
    EXPECT_EQ(manager->_listEnteredUpgradeStation.size(), 2u);
    EXPECT_TRUE(items["Upgrade"]->mustShow);
    EXPECT_TRUE(hints["Upgrade"]);
    UpgradeStation::OnBoatExitedUpgradeStation.Raise(first);
    EXPECT_TRUE(items["Upgrade"]->mustShow);
    EXPECT_TRUE(hints["Upgrade"]);
    UpgradeStation::OnBoatExitedUpgradeStation.Raise(second);
    EXPECT_FALSE(items["Upgrade"]->mustShow);
    EXPECT_FALSE(hints["Upgrade"]);
    // The repeated entry is logged too, though it doesn't lengthen the list.
    EXPECT_EQ(LogCount("OnBoatEnteredUpgradeStation"), 3);
}

TEST_F(GlobalManagerTest, EachHandlerRunsOnceHoweverOftenTheCoordinatorIsEnabled) {
    // With the enable from SetUp this makes three in total; handlers not removed on disable would
    // log the story start three times.
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    SimpleStory::OnSimpleStoryStarted.Raise();
    EXPECT_EQ(LogCount("-- OnSimpleStoryStarted --"), 1);
    manager->SetEnabled(false);
    SimpleStory::OnSimpleStoryStarted.Raise();
    EXPECT_EQ(LogCount("-- OnSimpleStoryStarted --"), 1) << "a disabled coordinator hears nothing";
}

TEST_F(GlobalManagerTest, ItSetsThePacingAndANewerCoordinatorReplacesTheOlder) {
    EXPECT_EQ(GlobalManager::Instance(), manager);
    EXPECT_EQ(eng::QualitySettings::vSyncCount(), 0);
    EXPECT_EQ(eng::Application::targetFrameRate(), -1);
    EXPECT_EQ(eng::Screen::sleepTimeout(), eng::SleepTimeout::NeverSleep);
    EXPECT_TRUE(GlobalManager::IsMobilePlatform());
    EXPECT_TRUE(GlobalManager::HasMobileTouchControlsActive());

    GlobalManager* newer = MakeCoordinator("Newer");
    // The newer one takes over as soon as it is activated; the older object is gone only after the
    // next frame.
    EXPECT_EQ(GlobalManager::Instance(), newer);
    Frame();
    EXPECT_EQ(eng::GameObject::Find("GlobalManager"), nullptr) << "the older one's object is gone";
    EXPECT_EQ(GlobalManager::Instance(), newer);
    eng::Object::Destroy(newer->gameObject());
    Frame();
    EXPECT_EQ(GlobalManager::Instance(), nullptr);
    // True comes from the newer one, still registered when destroyed, which clears the instance.
    // False comes from the older one, which had already been replaced and so must leave the
    // instance alone.
    EXPECT_EQ(LogCount("-- GlobalManager -- destroyed, registered instance: True"), 1);
    EXPECT_EQ(LogCount("-- GlobalManager -- destroyed, registered instance: False"), 1);
}

}  // namespace
