/*
 * Runs the grid commands in-process through gridtool::Run, with string streams in place of the
 * console, and checks exit codes, printed text and the files written. Inputs are either assets
 * saved through WorldGridData or JSON written by hand, so the commands read them from disk as they
 * would for a user. Code 2 is expected for a command line that cannot be used, and 1 for one that
 * was understood but whose work failed. The player loop is reset around each test because
 * count-oil creates a game object in state the whole process shares.
 */
#include "tools/grid/GridTool.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/WorldGridData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class GridToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::Log::SetQuiet(true);
        folder = std::filesystem::path(SKIMMER_TEST_TMP) / "grid-tool" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Cleared here and not in TearDown, so the files of the last run stay on disk to be looked
        // at.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::Log::SetQuiet(false);
    }
    // Emptying both streams first means that out and err hold the text of the latest command
    // alone.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return gridtool::Run(args, out, err);
    }

    std::filesystem::path folder;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(GridToolTest, BuildWritesAClearedAsset) {
    const std::string path = (folder / "Bay.json").string();
    ASSERT_EQ(Run({"build", "--rect", "0.3", "-0.2", "10", "5", "--cell-size", "1", "--out", path, "--name",
                   "Bay"}),
              0)
        << err.str();
    EXPECT_NE(out.str().find("11 x 6 cells"), std::string::npos) << out.str();
    std::string error;
    auto data = WorldGridData::Load(path, &error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_EQ(data->name, "Bay World Grid Data");
    EXPECT_EQ(data->rect, eng::Rect(0, -1, 11, 6));
    for (const eng::Color32& t : data->texture->GetPixelData32()) EXPECT_EQ(t, eng::Color32(0, 0, 0, 0));
}

TEST_F(GridToolTest, BadCommandLinesAreRefused) {
    const std::string path = (folder / "x.json").string();
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"frobnicate"}), 2);
    // With one number missing, "--cell-size" is taken as the fourth and does not parse.
    EXPECT_EQ(Run({"build", "--rect", "0", "0", "1", "--cell-size", "1", "--out", path}), 2);
    EXPECT_EQ(Run({"build", "--rect", "0", "0", "1", "1", "--cell-size", "abc", "--out", path}), 2);
    EXPECT_EQ(Run({"build", "--rect", "0", "0", "1", "1", "--cell-size", "1"}), 2);
    // "0" parses as a number, so the refusal comes from creating the grid, and the code is 1.
    EXPECT_EQ(Run({"build", "--rect", "0", "0", "1", "1", "--cell-size", "0", "--out", path}), 1);
    EXPECT_NE(err.str().find("positive number"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"count-oil", (folder / "missing.json").string()}), 1);
    EXPECT_EQ(Run({"help"}), 0);
    EXPECT_NE(out.str().find("count-objects"), std::string::npos);
}

// Two texels of area 1 and one of area 0 give "1 2". The fourth texel, with 100 in red instead of
// 255, is not counted; if it were, the list would reach area 3.
TEST_F(GridToolTest, CountOilCountsPerArea) {
    auto data = WorldGridData::Create("Bay", eng::Rect(0, 0, 4, 2), 1.0f);
    auto texels = data->texture->GetPixelData32();
    texels[0] = eng::Color32(255, OilGridTexel::EncodeArea(1), 0, 255);
    texels[1] = eng::Color32(255, OilGridTexel::EncodeArea(1), 0, 255);
    texels[2] = eng::Color32(255, OilGridTexel::EncodeArea(0), 0, 255);
    texels[3] = eng::Color32(100, OilGridTexel::EncodeArea(3), 0, 255);
    std::string error;
    ASSERT_TRUE(data->SaveFiles(folder / "Bay.json", &error)) << error;
    ASSERT_EQ(Run({"count-oil", (folder / "Bay.json").string()}), 0) << err.str();
    EXPECT_EQ(out.str(), "oilCountPerArea: 1 2\n");
}

// The id decides the area, not the array: Slick is listed in allWasteLvl1 but has id 2, so it
// counts in the third place, "0 0 1". The null entry is skipped, and Rock is passed over silently
// for its tag. Nameless has a counted tag but no oilID, so it brings a warning while the command
// still returns 0.
TEST_F(GridToolTest, CountObjectsFollowsTheSaveManagersWasteArrays) {
    const std::string dump = R"({"frame": 1, "objects": [
      {"path": "SaveManager", "tag": "Untagged", "components": [{"type": "SaveManager", "fields": {
        "allWasteLvl1": ["Waste/Bottle", "Waste/Slick", null],
        "allWasteLvl2": ["Waste/Patch", "Waste/Nameless"], "allWasteLvl3": [], "allWasteLvl4": [],
        "allWasteLvl5": [], "allWasteLvl6": [], "allWasteLvl7": [], "allWasteLvl8": ["Waste/Rock"]}}]},
      {"path": "Waste/Bottle", "tag": "Plastic", "components": [{"type": "oilID", "fields": {"id": 0}}]},
      {"path": "Waste/Slick", "tag": "Oil", "components": [{"type": "oilID", "fields": {"id": 2}}]},
      {"path": "Waste/Patch", "tag": "landOil", "components": [{"type": "oilID", "fields": {"id": 1}}]},
      {"path": "Waste/Nameless", "tag": "Plastic", "components": []},
      {"path": "Waste/Rock", "tag": "Untagged", "components": []}]})";
    std::ofstream(folder / "state.json") << dump;
    ASSERT_EQ(Run({"count-objects", (folder / "state.json").string()}), 0) << err.str();
    EXPECT_EQ(out.str(), "objectWaterOilPerArea: 0 0 1\nbottlesPerArea: 1\nlandOilPerArea: 0 1\n");
    EXPECT_NE(err.str().find("Tagged oil found without oil ID component. (Waste/Nameless)"),
              std::string::npos);

    std::ofstream(folder / "empty.json") << R"({"objects": []})";
    EXPECT_EQ(Run({"count-objects", (folder / "empty.json").string()}), 1);
    EXPECT_NE(err.str().find("no SaveManager"), std::string::npos);
    std::ofstream(folder / "junk.json") << "{";
    EXPECT_EQ(Run({"count-objects", (folder / "junk.json").string()}), 1);
}

// The exact totals tie down the painted default world, so a change to its shape or areas shows up
// here and needs new numbers.
TEST_F(GridToolTest, PaintDefaultWritesTheDefaultWorldsGrid) {
    const std::string path = (folder / "OilGrid.json").string();
    ASSERT_EQ(Run({"paint-default", "--out", path}), 0) << err.str();
    ASSERT_EQ(Run({"count-oil", path}), 0) << err.str();
    EXPECT_EQ(out.str(), "oilCountPerArea: 150 436 717 1065 1516 2107 2635 6243\n");
}

}  // namespace
