/*
 * Checks the oil grid at three levels: the default painting in memory, the stored asset that must
 * equal it, and the grid at work in the full sample scene. In the last, the boat is moved so that
 * its collector lies on oil, one frame is run, and the result is followed through the save list,
 * the economy, the working texture, the area check and the state dump. The fixture also gathers
 * log lines above Info level, so that a run with warnings can fail.
 */
#include "content/OilGridWorld.h"
#include "content/SampleScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/StateDump.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Shader.h"
#include "gameplay/BoatScript.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/OilGridSlurper.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/WorldGrid.h"
#include "shell/SaveManager.h"

#include "engine/platform/Settings.h"
#include "gameplay/SimpleStory.h"

#include <gtest/gtest.h>

namespace {

class OilGridWorldTest : public ::testing::Test {
protected:
    // The economy and the shader globals are static and outlive a test, so they are reset before
    // each one. Otherwise the oil amounts checked below would depend on which test ran first.
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        // A new game here drives at once, as the whole-program runs do: no opening story.
        eng::Settings::Set(SimpleStory::kSkipSetting, "true");
        eng::Shader::ResetGlobals();
        UpgradeStation::ResetEconomy();
        eng::Log::SetQuiet(true);
        // The listener holds a pointer to this fixture, so TearDown has to remove it by its token
        // before the fixture goes away.
        token_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view line) {
            if (level != eng::LogLevel::Info) problems.emplace_back(line);
        });
    }
    void TearDown() override {
        // Drops the story setting made in SetUp, so that it does not reach other tests.
        eng::Settings::Clear();
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        UpgradeStation::ResetEconomy();
        eng::Log::RemoveListener(token_);
        eng::Log::SetQuiet(false);
    }
    // Log lines of every level but Info, in the order they came.
    std::vector<std::string> problems;

private:
    int token_ = 0;
};

TEST_F(OilGridWorldTest, TheDefaultGridHoldsEachAreasNeededOilInItsOwnCode) {
    auto data = content::PaintDefaultOilGrid();
    ASSERT_EQ(data->cellDimensions, eng::Vector2Int(256, 512));
    // The braces set all eight counters to zero. The index is the area number.
    std::array<int, 8> oily{};
    const auto texels = data->texture->GetPixelData32();
    for (int ty = 0; ty < data->cellDimensions.y; ++ty) {
        for (int tx = 0; tx < data->cellDimensions.x; ++tx) {
            const eng::Color32 t = texels[OilGridTexel::TexelIndex(tx, ty, data->cellDimensions.x)];
            // Texels and cells are numbered differently, so the area band must be worked out from
            // the converted cell, not from `ty`.
            const eng::Vector2Int cell = OilGridTexel::TexelToCell({tx, ty}, data->cellDimensions);
            const int area = cell.y / content::kAreaBandCells;
            // Checked for cells without oil as well: the green channel names the area everywhere,
            // not just where there is something to clean.
            ASSERT_EQ(OilGridTexel::DecodeArea(t.g), area) << "cell " << cell;
            if (OilGridTexel::HasOil(t)) ++oily[static_cast<std::size_t>(area)];
        }
    }
    // Compares all eight areas at once. One cell too many or too few matters, because the needed
    // amounts are tied to what the grid holds.
    EXPECT_EQ(oily, content::kNeededOilCells);
}

// Guards against changing the painter without regenerating the stored asset, or the other way
// round.
TEST_F(OilGridWorldTest, TheCommittedAssetIsTheDefaultPainting) {
    std::string error;
    auto committed = WorldGridData::Load(content::DefaultOilGridPath(), &error);
    ASSERT_NE(committed, nullptr) << error << " (regenerate with: grid paint-default)";
    auto painted = content::PaintDefaultOilGrid();
    EXPECT_EQ(committed->rect, painted->rect);
    EXPECT_EQ(committed->originalRect, painted->originalRect);
    EXPECT_EQ(committed->cellDimensions, painted->cellDimensions);
    const auto a = committed->texture->GetPixelData32();
    const auto b = painted->texture->GetPixelData32();
    // Must come before std::equal, which is given no end for `b` and would read past it if `b`
    // were shorter.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "regenerate with: grid paint-default";
}

TEST_F(OilGridWorldTest, CollectorsMovedOverOilCleanCreditAndListTheCells) {
    // The whole default scene: the grid with the boat, the stations and the areas around it.
    eng::SceneManager::RegisterScene("OilGridWorldTest", &content::BuildSampleScene);
    ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("OilGridWorldTest"));
    // The components set themselves up in this first frame. The values checked next, such as
    // maxOil, are there only after it.
    eng::PlayerLoop::RunFrame();
    auto* manager = OilGridManager::instance.get();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->grid && manager->grid->data);
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 20.0f);  // the station's first frame
    // With a single collector, every cleaned cell can be traced to its rectangle. A second one
    // would make the expected list below incomplete.
    ASSERT_EQ(manager->slurpers.size(), 1u);         // the side catchers start hidden
    auto* boat = manager->boat.get();
    ASSERT_NE(boat, nullptr);
    auto* save = dynamic_cast<SaveManager*>(boat->saveManagerScript.get());
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->collectedOilGridCells.empty());
    EXPECT_FALSE(boat->inGridOil);

    // Move the boat so its collector sits on the middle of the first patch.
    eng::GameObject* boatObject = boat->gameObject();
    const OilGridSlurper* collector = manager->slurpers[0].get();
    // The collector's offset from the boat. Placing the boat at (0, 0, 8) minus the horizontal
    // part puts the collector at x = 0, z = 8.
    const eng::Vector3 reach = collector->transform()->position() - boatObject->transform()->position();
    boatObject->transform()->SetPosition(eng::Vector3{0.0f, 0.0f, 8.0f} -
                                         eng::Vector3{reach.x, 0.0f, reach.z});
    // Taken after the move but before the frame, so the expected cells follow from where the test
    // put the collector and not from what the frame did.
    const std::array<eng::Vector3, 4> corners = collector->GetRectanglePoints();
    const std::vector<eng::Vector2Int> covered = manager->grid->GetCellsFromWorldConvexPolygon(corners);
    eng::PlayerLoop::RunFrame();

    const std::vector<eng::Vector2Int>& cleaned = save->collectedOilGridCells;
    ASSERT_FALSE(cleaned.empty());
    EXPECT_TRUE(boat->inGridOil);
    // The cells are listed in rasterisation order (the oily ones of the collector's cells).
    std::vector<eng::Vector2Int> expected;
    // The source grid still has the oil, while the working grid has lost it by now. Only the
    // source can tell which covered cells were oily.
    const WorldGridData& authored = *manager->sourceGrid->data;
    for (eng::Vector2Int cell : covered) {
        const eng::Vector2Int t = OilGridTexel::CellToTexel(cell, authored.cellDimensions);
        if (OilGridTexel::HasOil(authored.texture->GetPixel32(t.x, t.y))) expected.push_back(cell);
    }
    EXPECT_EQ(cleaned, expected);
    // Each cell is worth 0.25 oil, so 8 cells would give 2.0. The per-area counter on the next
    // line counts whole cells.
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.25f * static_cast<float>(cleaned.size()));
    EXPECT_FLOAT_EQ(boat->testOilCollected[0], static_cast<float>(cleaned.size()));
    const WorldGridData& working = *manager->grid->data;
    for (eng::Vector2Int cell : cleaned) {
        const eng::Vector2Int t = OilGridTexel::CellToTexel(cell, working.cellDimensions);
        // Cleaning sets red to 0 but must leave the area code in green, or the cell would no
        // longer belong to its area.
        EXPECT_EQ(working.texture->GetPixel32(t.x, t.y).r, 0);
        EXPECT_EQ(OilGridTexel::DecodeArea(working.texture->GetPixel32(t.x, t.y).g), 0);
    }
    EXPECT_TRUE(FullCleanChecker::instance->area(0).checkQueued);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();

    // The state dump shows the economy and the collectors.
    const auto dump = eng::BuildStateDump();
    EXPECT_FLOAT_EQ(dump["statics"]["UpgradeStation"]["oil"].get<float>(), UpgradeStation::oil);
    // Without this flag, a dump that lacked the collector would pass, because the check inside the
    // loops would never run.
    bool sawCollector = false;
    for (const auto& object : dump["objects"]) {
        if (object["path"] != "Boat/Collector") continue;
        for (const auto& component : object["components"]) {
            if (component["type"] == "OilGridSlurper") {
                sawCollector = true;
                EXPECT_EQ(component["fields"]["size"], nlohmann::ordered_json::array({2.0, 1.0}));
            }
        }
    }
    EXPECT_TRUE(sawCollector);
}

}  // namespace
