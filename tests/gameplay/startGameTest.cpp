/*
 * Checks the start screen: the world stands still until the game starts, and five shortcuts skip
 * ahead to areas 4 to 8. SetUp builds each object that startGame refers to and runs one frame,
 * which stops time. The tests then invoke a method by name, run a frame for the call to happen,
 * and compare the scene with the row of the Shortcuts table for that area. A last test pins some
 * values of the table itself, since the scene test takes its expectations from there.
 */
#include "gameplay/startGame.h"

#include "OilGridTestSupport.h"
#include "engine/core/Time.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"

namespace {

class startGameTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        root = eng::GameObject::Create("Start");
        shortcuts = root->AddComponent<startGame>();
        auto make = [](const std::string& name, bool active) {
            eng::GameObject* go = eng::GameObject::Create(name);
            go->SetActive(active);
            return go;
        };
        shortcuts->startScreen = make("StartScreen", true);
        shortcuts->spacebarKey = make("Space", true);
        shortcuts->YButton = make("Y", true);
        const std::array<eng::Ref<eng::GameObject>*, 7> waste = {
            &shortcuts->area1Waste, &shortcuts->area2Waste, &shortcuts->area3Waste, &shortcuts->area4Waste,
            &shortcuts->area5Waste, &shortcuts->area6Waste, &shortcuts->area7Waste};
        const std::array<eng::Ref<eng::GameObject>*, 7> gates = {
            &shortcuts->barrier1, &shortcuts->barrier2, &shortcuts->barrier3, &shortcuts->barrier4,
            &shortcuts->barrier5, &shortcuts->barrier6, &shortcuts->barrier7};
        // Barriers 1, 3, 5 and 7 start shown and 2, 4 and 6 hidden.
        for (int i = 0; i < 7; ++i) {
            *waste[static_cast<std::size_t>(i)] = make("Waste" + std::to_string(i + 1), true);
            // Gates start in a mixed state so both hiding and showing show.
            *gates[static_cast<std::size_t>(i)] = make("Barrier" + std::to_string(i + 1), i % 2 == 0);
        }
        shortcuts->plasticCatchers = make("Catchers", false);
        shortcuts->waterCannon = make("Cannon", false);
        shortcuts->magnet = make("Magnet", false);
        eng::GameObject* levelObject = make("LevelManager", true);
        levels = levelObject->AddComponent<LevelManager>();
        // Disabled before the first frame, so that currentLevel changes only through the
        // shortcuts. The boat script is disabled in the same way to keep its position and oil
        // amounts as the shortcut set them.
        levels->SetEnabled(false);
        shortcuts->levelManager = levelObject;
        eng::GameObject* boat = make("Boat", true);
        boatScript = boat->AddComponent<BoatScript>();
        boatScript->SetEnabled(false);
        // Eight zeroed entries, so the test can tell the areas a shortcut filled from those it
        // left alone.
        boatScript->testOilCollected.assign(8, 0.0f);
        shortcuts->boat = boat;
        eng::PlayerLoop::RunFrame();
    }
    void TearDown() override {
        // The time scale is global and startGame sets it to 0, so without this reset later tests
        // would run with time stopped.
        eng::Time::SetTimeScale(1.0f);
        WorldTest::TearDown();
    }
    eng::GameObject* root = nullptr;
    startGame* shortcuts = nullptr;
    LevelManager* levels = nullptr;
    BoatScript* boatScript = nullptr;
};

TEST_F(startGameTest, TheWorldWaitsUntilTheGameStarts) {
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    // A delay of 0 is due in the next frame even though game time does not advance while the scale
    // is 0.
    shortcuts->Invoke("StartGame", 0.0f);
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_FALSE(shortcuts->startScreen->activeSelf());
}

TEST_F(startGameTest, EachShortcutPreparesItsArea) {
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k + 4);
        // Each shortcut needs an untouched world, so the one from SetUp or the previous round is
        // taken down first. The last world is left to the test framework's own TearDown.
        TearDown();
        SetUp();
        // A different z for each shortcut shows that the boat takes the position with its own
        // index.
        shortcuts->boatPositions[static_cast<std::size_t>(k)] = {1.0f, 0.0f, 10.0f * static_cast<float>(k)};
        if (k == 2) shortcuts->StartGame();  // a skip after starting still sets the time scale
        // By name, as the start screen's buttons call them.
        shortcuts->Invoke("SkipToArea" + std::to_string(k + 4), 0.0f);
        eng::PlayerLoop::RunFrame();
        const startGame::Shortcut& s = startGame::Shortcuts()[static_cast<std::size_t>(k)];
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
        EXPECT_EQ(levels->currentLevel, s.currentLevel);
        EXPECT_FLOAT_EQ(UpgradeStation::coins, s.coins);
        EXPECT_EQ(shortcuts->spacebarKey->transform()->localScale(), eng::Vector3::zero());
        EXPECT_EQ(shortcuts->YButton->transform()->localScale(), eng::Vector3::zero());
        EXPECT_FALSE(shortcuts->startScreen->activeSelf());
        // Waste stays only beyond the area after currentLevel. For the last shortcut currentLevel
        // is 6, so none of the seven stays active.
        for (int area = 1; area <= 7; ++area)
            EXPECT_EQ(shortcuts->AreaWaste(area)->activeSelf(), area > s.currentLevel + 1) << area;
        for (int gate : s.gatesHidden) EXPECT_FALSE(shortcuts->Barrier(gate)->activeSelf()) << gate;
        for (int gate : s.gatesShown) EXPECT_TRUE(shortcuts->Barrier(gate)->activeSelf()) << gate;
        EXPECT_TRUE(shortcuts->plasticCatchers->activeSelf());
        EXPECT_TRUE(shortcuts->waterCannon->activeSelf());
        // The magnet comes with the shortcuts to areas 7 and 8 only.
        EXPECT_EQ(shortcuts->magnet->activeSelf(), k >= 3);
        EXPECT_EQ(shortcuts->boat->transform()->position(),
                  eng::Vector3(1.0f, 0.0f, 10.0f * static_cast<float>(k)));
        // Indices 0 to currentLevel hold the progress value and later ones stay 0. With
        // currentLevel 6, only index 7 is left at 0.
        for (int area = 0; area < 8; ++area)
            EXPECT_FLOAT_EQ(boatScript->testOilCollected[static_cast<std::size_t>(area)],
                            area <= s.currentLevel ? s.progressValue : 0.0f);
    }
}

TEST(startGameTable, MatchesTheShortcutsCoinsAndGates) {
    const auto& t = startGame::Shortcuts();
    EXPECT_EQ(t[0].coins, 188.0f);
    EXPECT_EQ(t[1].gatesHidden, (std::vector<int>{1, 4}));
    EXPECT_EQ(t[2].coins, 784.0f);
    EXPECT_EQ(t[3].progressValue, 99999.0f);
    EXPECT_EQ(t[4].currentLevel, 6);
    EXPECT_EQ(t[4].gatesHidden.size(), 7u);
}

}  // namespace
