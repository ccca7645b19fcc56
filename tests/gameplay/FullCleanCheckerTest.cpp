/*
 * Checks how an area is found to be fully clean. An inventory first collects each area's plastic,
 * land oil and oily grid texels. A report then marks its area and sets one check time shared by
 * the areas, half a second ahead; when that time comes, the marked areas are compared with their
 * inventory. A clean area makes the level manager play its effect, once. The early tests cover the
 * queue alone, the later ones a small world with waste, a grid and the level manager.
 */
#include "gameplay/FullCleanChecker.h"

#include "OilGridTestSupport.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class FullCleanCheckerTest : public oiltest::WorldTest {};

TEST_F(FullCleanCheckerTest, AllEightAreasExistBeforeAnyInventory) {
    // The checker is a plain local object here, so the eight entries must exist from construction,
    // without any frame or set-up call.
    FullCleanChecker checker;
    for (int area = 0; area < 8; ++area) {
        EXPECT_FALSE(checker.area(area).checkQueued);
        EXPECT_TRUE(checker.area(area).gridOil.empty());
    }
    // The largest float stands for no check planned: the game time does not reach it.
    EXPECT_EQ(checker.checkTime(), std::numeric_limits<float>::max());
    checker.QueueCheck(7);  // never meets a missing entry
    EXPECT_TRUE(checker.area(7).checkQueued);
}

TEST_F(FullCleanCheckerTest, ReportsShareOneTimeThatEachNewReportPostpones) {
    auto* checker = eng::GameObject::Create("FullCleanChecker")->AddComponent<FullCleanChecker>();
    EXPECT_EQ(FullCleanChecker::instance.get(), checker);
    eng::PlayerLoop::RunFrame();
    checker->QueueCheck(2);
    const float first = checker->checkTime();
    EXPECT_FLOAT_EQ(first, eng::Time::time() + 0.5f);
    // Ten frames are 0.2 s, less than the half second, so area 2 is still waiting when area 5
    // reports. The new report moves the shared time for both.
    for (int frame = 0; frame < 10; ++frame) eng::PlayerLoop::RunFrame();
    checker->QueueCheck(5);
    EXPECT_GT(checker->checkTime(), first);
    EXPECT_FLOAT_EQ(checker->checkTime(), eng::Time::time() + 0.5f);
    EXPECT_TRUE(checker->area(2).checkQueued);
    EXPECT_TRUE(checker->area(5).checkQueued);
}

TEST_F(FullCleanCheckerTest, IndicesOutsideTheAreasAreIgnored) {
    FullCleanChecker checker;
    // Indices just below, just above and far beyond the range must change neither a flag nor the
    // check time.
    for (int index : {-1, 8, 100}) checker.QueueCheck(index);
    EXPECT_EQ(checker.checkTime(), std::numeric_limits<float>::max());
    for (int area = 0; area < 8; ++area) EXPECT_FALSE(checker.area(area).checkQueued);
}

}  // namespace

// ---- the inventory and the check ----

#include "AreasTestSupport.h"
#include "engine/platform/Paths.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/WorldGrid.h"
#include "gameplay/oilID.h"
#include "shell/CustomSaveSystem.h"

#include <filesystem>

namespace {

class FullCleanInventoryTest : public areastest::AreasTest {
protected:
    // Area 3's grid: four oily cells; a plastic piece and a land-oil patch of area 3 in a waste group.
    void BuildWorld(bool groupAwake) {
        // Order matters here. Build creates the level manager, so the checker can be given it, and
        // the waste group can be taken from it, only afterwards. The closing frame makes the
        // working grid, which the tests then paint and clean in place of the source grid.
        eng::GameObject* managerObject = eng::GameObject::Create("OilGridManager");
        manager = managerObject->AddComponent<OilGridManager>();
        auto* source = eng::GameObject::Create("Oil Grid")->AddComponent<WorldGrid>();
        source->data = oiltest::MakeGrid(8, 4, OilGridTexel::EncodeArea(3));
        for (int x = 2; x < 6; ++x) oiltest::PaintCell(*source->data, {x, 1}, OilGridTexel::EncodeArea(3));
        manager->sourceGrid = source;
        checker = eng::GameObject::Create("FullCleanChecker")->AddComponent<FullCleanChecker>();
        checker->oilGridManager = manager;
        Build();
        checker->levelManager = levels;
        eng::GameObject* group = levels->wasteAreas[3].get();
        // With the group switched off the waste keeps its own active flag, which is how the tests
        // model an area that has not been woken yet.
        group->SetActive(groupAwake);
        plastic = Waste(group, "Plastic", 3);
        landOil = Waste(group, "landOil", 3);
        Waste(group, "Oil", 3);      // oil objects do not count
        Waste(group, "Plastic", 9);  // nor waste outside the areas
        Frames(1);                   // the working grid is made
    }
    eng::GameObject* Waste(eng::GameObject* group, const char* tag, int area) {
        eng::GameObject* go = eng::GameObject::Create(tag, group->transform());
        go->tag = tag;
        go->AddComponent<oilID>()->id = area;
        return go;
    }
    void CleanGrid() {
        // Setting the red channel to 0 is what makes a texel count as free of oil; the other
        // channels stay, so the texels keep their remaining data.
        for (eng::Color32& t : manager->grid->data->texture->GetPixelData32()) t.r = 0;
    }
    int WowLines() const {
        int n = 0;
        // The log counts areas from 1, so index 3 appears as area 4.
        for (const auto& line : infos) n += line == "wow!!! area 4 complete!!!!";
        return n;
    }

    OilGridManager* manager = nullptr;
    FullCleanChecker* checker = nullptr;
    eng::GameObject* plastic = nullptr;
    eng::GameObject* landOil = nullptr;
};

TEST_F(FullCleanInventoryTest, TheInventoryTakesEachAreasWasteAndOilyTexels) {
    BuildWorld(true);
    checker->FindAndCountRelevantWaste();
    const auto& area = checker->area(3);
    // The group holds four pieces, but only the plastic and the land oil with id 3 are taken.
    EXPECT_EQ(area.plastic.size(), 1u);
    EXPECT_EQ(area.landOil.size(), 1u);
    ASSERT_EQ(area.gridOil.size(), 4u);
    // Texels, row by row: cell (x, 1) of an 8 x 4 grid is texel (7 - x, 2).
    EXPECT_EQ(area.gridOil[0], eng::Vector2Int(2, 2));
    // The order follows the texels, not the cells: cell x = 5 comes first as texel 2, and cell x =
    // 2 last as texel 5.
    EXPECT_EQ(area.gridOil[3], eng::Vector2Int(5, 2));
    EXPECT_TRUE(checker->area(0).gridOil.empty());
}

TEST_F(FullCleanInventoryTest, GridOilWithoutAnAreaOrPastTheLastAreaIsWarnedAtEveryInventory) {
    BuildWorld(true);
    // Painting goes to the working grid because that is the one the inventory reads. Cell (0, 0)
    // is texel (7, 3), the place named in the warning.
    oiltest::PaintCell(*manager->grid->data, {0, 0}, 0);   // no area
    oiltest::PaintCell(*manager->grid->data, {1, 0}, 60);  // area 9+
    // Two inventories must give each warning twice, so a warning is not held back after its first
    // time.
    for (int i = 0; i < 2; ++i) checker->FindAndCountRelevantWaste();
    int noArea = 0;
    int past = 0;
    for (const auto& w : warnings) {
        noArea += w == "Grid oil without area found at x:7, y:3.";
        past += w == "Grid oil in area 9+ found.";
    }
    EXPECT_EQ(noArea, 2);
    EXPECT_EQ(past, 2);
}

TEST_F(FullCleanInventoryTest, TheLastCleanedCellCompletesTheAreaHalfASecondLater) {
    BuildWorld(true);
    checker->FindAndCountRelevantWaste();
    // A piece counts as collected once its own active flag is off; it need not be destroyed.
    plastic->SetActive(false);
    landOil->SetActive(false);
    CleanGrid();
    checker->QueueCheck(3);
    const float reported = eng::Time::time();
    RunUntil([&] { return WowLines() > 0; }, 100);
    EXPECT_EQ(WowLines(), 1);
    // The check may come a frame after the half second, which the 0.03 allows, but the next line
    // rules out an early one.
    EXPECT_NEAR(eng::Time::time() - reported, 0.5f, 0.03f);
    EXPECT_GE(eng::Time::time() - reported, 0.5f);
    EXPECT_TRUE(Contains(infos, "UnlockAchievement Area4Cleaned"));
    EXPECT_EQ(levels->cleanEffectPlayedByCheckerCount, 1);
    // The shader receives the area index 3, while the achievement's name counts from 1 and says 4.
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(LevelManager::CleanWaterEffectAreaIndex), 3.0f);
    EXPECT_FALSE(checker->area(3).checkQueued);
}

TEST_F(FullCleanInventoryTest, EachNewReportPostponesTheCheck) {
    BuildWorld(true);
    checker->FindAndCountRelevantWaste();
    plastic->SetActive(false);
    landOil->SetActive(false);
    CleanGrid();
    for (int i = 0; i < 40; ++i) {  // a report every frame for 0.8 s
        checker->QueueCheck(3);
        Frames(1);
        EXPECT_EQ(WowLines(), 0);
    }
    // The last report came one frame before the loop ended, so 26 more frames (0.52 s) carry the
    // time past its half second.
    Frames(26);
    EXPECT_EQ(WowLines(), 1);
}

// Waste in a group that is still asleep counts: its area is not clean while the plastic waits there.
TEST_F(FullCleanInventoryTest, WasteOfASleepingGroupKeepsTheAreaUnclean) {
    BuildWorld(false);
    checker->FindAndCountRelevantWaste();
    EXPECT_EQ(checker->area(3).plastic.size(), 1u);
    landOil->SetActive(false);
    CleanGrid();
    checker->QueueCheck(3);
    // 40 frames are 0.8 s, well past the check, so a missing line means the area was judged
    // unclean and not that the check is still to come.
    Frames(40);
    EXPECT_EQ(WowLines(), 0);
    EXPECT_FALSE(checker->area(3).plasticCollected);

    // The plastic is collected later: now the area is clean, once; later reports do not replay it.
    plastic->SetActive(false);
    checker->QueueCheck(3);
    Frames(40);
    EXPECT_EQ(WowLines(), 1);
    // Clearing the log makes the following counts cover only the second report.
    infos.clear();
    checker->QueueCheck(3);
    Frames(40);
    EXPECT_EQ(WowLines(), 0);
    EXPECT_FALSE(Contains(infos, "UnlockAchievement"));
    EXPECT_EQ(levels->cleanEffectPlayedByCheckerCount, 1);
}

TEST_F(FullCleanInventoryTest, OilLeftInTheGridKeepsTheAreaUnclean) {
    BuildWorld(true);
    checker->FindAndCountRelevantWaste();
    plastic->SetActive(false);
    landOil->SetActive(false);
    // The grid is left oily on purpose. The waste part is recorded as done while the grid part is
    // not, and both are needed.
    checker->QueueCheck(3);
    Frames(40);
    EXPECT_EQ(WowLines(), 0);
    EXPECT_TRUE(checker->area(3).plasticCollected);
    EXPECT_FALSE(checker->area(3).gridOilCollected);
}

TEST_F(FullCleanInventoryTest, ReportsBeforeTheInventoryAreNotChecked) {
    BuildWorld(true);
    // Before the inventory the lists are empty, and an empty list would look like finished work.
    // The area must not be announced on that ground.
    checker->QueueCheck(3);
    Frames(40);
    EXPECT_EQ(WowLines(), 0);
}

TEST_F(FullCleanInventoryTest, AGameStartedAtAChosenAreaShowsTheEffectWithoutJingleOrAchievement) {
    // The process id in the folder name keeps test runs at the same time from sharing a save.
    const auto dir =
        std::filesystem::temp_directory_path() / ("skimmer-fullclean-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The data path is set before the save system is created, so that the save goes to the
    // temporary folder.
    eng::Paths::SetPersistentDataPath(dir);
    BuildWorld(true);
    auto* store = eng::GameObject::Create("SaveSystem")->AddComponent<CustomSaveSystem>();
    // This entry marks a game begun at a chosen area. The log line and the water effect still
    // come, but the jingle and the achievement are held back.
    store->SetInt("SkippedLevel", 1);
    levels->saveSystem = store;
    checker->FindAndCountRelevantWaste();
    plastic->SetActive(false);
    landOil->SetActive(false);
    CleanGrid();
    checker->QueueCheck(3);
    Frames(40);
    EXPECT_EQ(WowLines(), 1);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(LevelManager::CleanWaterEffectAreaIndex), 3.0f);
    EXPECT_FALSE(Contains(infos, "UnlockAchievement"));
    if (boat->animalUnlock) {
        EXPECT_FALSE(boat->animalUnlock->isPlaying());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
