/*
 * Checks the scene component that places grid data in the world: converting between world
 * positions, grid positions and cells, turning convex polygons into cells, counting oil per area,
 * and building the data from the inspector inputs. World x and z map to grid x and y, offset by
 * the object's position and the rect's corner and divided by the cell size. World polygons go
 * through that same conversion before they are rasterised. The counting tests fill texels or
 * tagged objects by hand and compare the per-area lists, whose index is the area.
 */
#include "gameplay/WorldGrid.h"

#include "OilGridTestSupport.h"
#include "engine/core/Reflection.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using eng::Vector2Int;
using eng::Vector3;

// Stands in for the waste objects' area-id component, which the count tool finds by its type name.
class AreaIdStandIn : public eng::Behaviour {
public:
    // The class is local to this file, so the count tool cannot name it and depends on this
    // string. A different string would make the waste look as if it had no area id.
    const char* TypeName() const override { return "oilID"; }
    std::unique_ptr<eng::Component> CloneComponent() const override {
        return std::make_unique<AreaIdStandIn>(*this);
    }
    // Exposes the id by name, which lets code that does not know this type read it.
    void Fields(eng::FieldVisitor& v) override { v.Field("id", id); }
    int id = 0;
};

class WorldGridTest : public oiltest::WorldTest {
protected:
    // The data may be null, as in the build tool test, where the grid has to create its own.
    WorldGrid* MakeWorldGrid(const Vector3& position, std::shared_ptr<WorldGridData> data) {
        eng::GameObject* go = eng::GameObject::Create("Oil Grid");
        go->transform()->SetPosition(position);
        auto* grid = go->AddComponent<WorldGrid>();
        grid->data = std::move(data);
        return grid;
    }
};

TEST_F(WorldGridTest, ConvertsBetweenWorldGridPositionsAndCells) {
    // Rect (-100, -100, 200, 200), cell size 2, object at (10, 3, 20).
    WorldGrid* grid =
        MakeWorldGrid({10, 3, 20}, WorldGridData::Create("G", eng::Rect(-100, -100, 200, 200), 2.0f));
    // The grid's corner lies at world x = 10 - 100 = -90 and z = 20 - 100 = -80. The point is 1
    // and 5 units past it, and dividing by the cell size 2 gives 0.5 and 2.5. The height 55 plays
    // no part.
    const eng::Vector2 p = grid->WorldPositionToGridPosition({-89, 55, -75});
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 2.5f);
    EXPECT_EQ(grid->WorldPositionToGridCell({-89, 55, -75}), Vector2Int(0, 2));
    // Cells come from rounding down, not towards zero. Truncation would turn -0.5 into cell 0 and
    // make a point outside the grid look as if it were inside.
    EXPECT_EQ(WorldGrid::GridPositionToGridCell({-0.5f, 3.99f}), Vector2Int(-1, 3));
    // The corner is -90 + 1 * 2 = -88 and -80 + 2 * 2 = -76, at the object's own height of 3.
    // Asking for the centre adds half a cell, here 1 unit, on both axes.
    const Vector3 corner = grid->GridCellToWorldPosition({1, 2}, false);
    EXPECT_EQ(corner, Vector3(-88, 3, -76));
    const Vector3 centre = grid->GridCellToWorldPosition({1, 2}, true);
    EXPECT_EQ(centre, Vector3(-87, 3, -75));
    EXPECT_EQ(WorldGrid::GridCellToGridPosition({4, 5}, true), eng::Vector2(4.5f, 5.5f));
    // Half a cell below the minimum X is cell -1, outside the grid.
    const Vector2Int below = grid->WorldPositionToGridCell({-90 - 1.0f, 0, -70});
    EXPECT_EQ(below.x, -1);
    EXPECT_FALSE(grid->IsGridCellWithinDimensions(below));
    EXPECT_TRUE(grid->IsGridCellWithinDimensions({0, 0}));
    // 200 units at cell size 2 make 100 cells a side, so 99 is the last valid index and 100 the
    // first one outside.
    EXPECT_TRUE(grid->IsGridCellWithinDimensions({99, 99}));
    EXPECT_FALSE(grid->IsGridCellWithinDimensions({100, 0}));
    EXPECT_FALSE(grid->IsGridCellWithinDimensions({0, 100}));
}

// One polygon with the cells it should cover. The name becomes part of the test's name, so it has
// to be unique and made of letters and digits.
struct RasterCase {
    const char* name;
    std::vector<Vector2Int> corners;
    // Expected rows from the lowest y: (y, left, right).
    std::vector<std::array<int, 3>> rows;
};

class RasterizeTest : public ::testing::TestWithParam<RasterCase> {};

TEST_P(RasterizeTest, CoversEachRowFromLeftToRight) {
    const RasterCase& c = GetParam();
    const std::vector<Vector2Int> cells = WorldGrid::RasterizeConvexPolygonCells(c.corners);
    std::vector<Vector2Int> expected;
    // Comparing whole vectors also fixes the order: rows from the lowest y up, each from left to
    // right, with no cell listed twice.
    for (const auto& [y, left, right] : c.rows) {
        for (int x = left; x <= right; ++x) expected.emplace_back(x, y);
    }
    EXPECT_EQ(cells, expected);
}

// Corner cells are included, and edges round to the nearest cell. In the quadrilateral the edge
// from (0, 0) to (5, 1) rises 0.2 per cell: at x = 2 it is at 0.4 and still in row 0, at x = 3 it
// is at 0.6 and in row 1, so row 0 ends at 2. The other cases show that either winding works and
// that a polygon collapsed to a line or a single cell still yields its cells.
INSTANTIATE_TEST_SUITE_P(
    Polygons, RasterizeTest,
    ::testing::Values(
        RasterCase{
            "Triangle", {{0, 0}, {4, 0}, {0, 4}}, {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}, {4, 0, 0}}},
        RasterCase{"Quadrilateral",
                   {{0, 0}, {5, 1}, {4, 4}, {-1, 3}},
                   {{0, 0, 2}, {1, 0, 5}, {2, -1, 5}, {3, -1, 4}, {4, 2, 4}}},
        RasterCase{"FourCornersInOneCell", {{3, 7}, {3, 7}, {3, 7}, {3, 7}}, {{7, 3, 3}}},
        RasterCase{"ThreePointsLine", {{0, 0}, {2, 0}, {1, 0}}, {{0, 0, 2}}},
        RasterCase{"ClockwiseSquare", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}},
        RasterCase{"Negative", {{-3, -3}, {-1, -3}, {-1, -2}, {-3, -2}}, {{-3, -3, -1}, {-2, -3, -1}}}),
    [](const ::testing::TestParamInfo<RasterCase>& info) { return info.param.name; });

TEST_F(WorldGridTest, TheTriangleCountsFifteenCells) {
    EXPECT_EQ(WorldGrid::RasterizeConvexPolygonCells(std::vector<Vector2Int>{{0, 0}, {4, 0}, {0, 4}}).size(),
              15u);
}

TEST_F(WorldGridTest, WorldPolygonsRasteriseThroughTheGridsPlacement) {
    WorldGrid* grid = MakeWorldGrid({5, 0, 5}, oiltest::MakeGrid(10, 10));
    // A 2 x 2 square of cells (2..3, 2..3), given in world space (height ignored).
    const std::vector<Vector3> square = {{7.1f, 9, 7.1f}, {8.9f, 9, 7.1f}, {8.9f, 9, 8.9f}, {7.1f, 9, 8.9f}};
    // Less the object's offset of 5, the corners lie at 2.1 and 3.9, which round down to cells 2
    // and 3.
    EXPECT_EQ(grid->GetCellsFromWorldConvexPolygon(square),
              (std::vector<Vector2Int>{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    // Cells outside the grid are kept for the caller to test.
    const std::vector<Vector3> outside = {{4, 0, 4}, {5.5f, 0, 4}, {5.5f, 0, 5.5f}};
    EXPECT_EQ(grid->GetCellsFromWorldConvexPolygon(outside).front(), Vector2Int(-1, -1));
    // Three points are enough: the triangle's cells.
    EXPECT_EQ(grid->GetCellsFromWorldConvexPolygon(std::vector<Vector3>(square.begin(), square.begin() + 3)),
              (std::vector<Vector2Int>{{2, 2}, {3, 2}, {3, 3}}));
}

TEST_F(WorldGridTest, FewerThanThreePointsIsAnArgumentError) {
    WorldGrid* grid = MakeWorldGrid({0, 0, 0}, oiltest::MakeGrid(4, 4));
    const std::vector<Vector3> two = {{0, 0, 0}, {1, 0, 1}};
    // Caught by hand because the parameter name and the message are checked as well as the type.
    try {
        grid->GetCellsFromWorldConvexPolygon(two);
        FAIL() << "two points were accepted";
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_EQ(e.paramName(), "points");
        EXPECT_STREQ(e.what(), "Need at least 3 points to form a polygon.");
    }
    EXPECT_THROW(WorldGrid::RasterizeConvexPolygonCells(std::vector<Vector2Int>{}), ArgumentOutOfRangeError);
}

// The two errors differ: NaN belongs to no cell at all, while 1e30 is a real position whose
// polygon is far too large. Both must be caught before the conversion to int, which is undefined
// for values an int cannot hold.
TEST_F(WorldGridTest, RunawayPolygonsAreRefused) {
    WorldGrid* grid = MakeWorldGrid({0, 0, 0}, oiltest::MakeGrid(4, 4));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(
        grid->GetCellsFromWorldConvexPolygon(std::vector<Vector3>{{0, 0, 0}, {nan, 0, 0}, {1, 0, 1}}),
        std::invalid_argument);
    EXPECT_THROW(
        grid->GetCellsFromWorldConvexPolygon(std::vector<Vector3>{{0, 0, 0}, {1e30f, 0, 0}, {1, 0, 1e30f}}),
        std::length_error);
}

TEST_F(WorldGridTest, CountOilCountsOilyTexelsPerAreaAndWarnsAboutOilWithoutArea) {
    WorldGrid* grid = MakeWorldGrid({0, 0, 0}, oiltest::MakeGrid(4, 3));
    // This is a view into the texture's own memory, so the writes below are what CountOil reads.
    auto texels = grid->data->texture->GetPixelData32();
    texels[0] = eng::Color32(255, 12, 0, 255);  // area 0
    texels[1] = eng::Color32(128, 28, 0, 255);  // area 2
    texels[2] = eng::Color32(127, 28, 0, 255);  // no oil
    texels[5] = eng::Color32(200, 28, 0, 255);  // area 2
    // Index 6 in a grid 4 wide is 1 * 4 + 2, hence x 2 and y 1 in the warning. The texel is
    // reported but added to no area.
    texels[6] = eng::Color32(255, 0, 0, 255);   // oil without an area at texel (2, 1)
    grid->oilCountPerArea = {9, 9, 9, 9};
    grid->CountOil();
    // The four old entries are replaced, not added to. The list ends at the highest area found,
    // and area 1 in between gets a zero.
    EXPECT_EQ(grid->oilCountPerArea, (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(Contains(warnings, "Grid oil without area found at x:2, y:1."));
}

TEST_F(WorldGridTest, CountObjectOilCountsTaggedWasteByAreaId) {
    eng::GameObject* managerObject = eng::GameObject::Create("Save Manager");
    auto* saveManager = managerObject->AddComponent<SaveManager>();
    // Makes one waste object, with the option of leaving out the area id to provoke the warning.
    auto waste = [&](const char* tag, int id, bool withId = true) {
        eng::GameObject* go = eng::GameObject::Create(tag);
        go->tag = tag;
        if (withId) go->AddComponent<AreaIdStandIn>()->id = id;
        return eng::Ref<eng::GameObject>(go);
    };
    saveManager->allWasteLvl1 = {waste("Oil", 0), waste("Plastic", 0), waste("landOil", 0),
                                 waste("Untagged", 0)};
    saveManager->allWasteLvl3 = {waste("Oil", 2), waste("Oil", 2), waste("Plastic", 1)};
    saveManager->allWasteLvl8 = {waste("Plastic", 7, false), nullptr};
    WorldGrid* grid = MakeWorldGrid({0, 0, 0}, oiltest::MakeGrid(2, 2));
    grid->saveManager = saveManager;
    grid->CountObjectOil();
    // The area comes from the id and not from the level list: the plastic with id 1 sits in the
    // level 3 list. Each result list is only as long as its own highest id requires, so the three
    // differ in length. Untagged objects and null entries add nothing.
    EXPECT_EQ(grid->objectWaterOilPerArea, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(grid->bottlesPerArea, (std::vector<int>{1, 1}));
    EXPECT_EQ(grid->landOilPerArea, (std::vector<int>{1}));
    EXPECT_TRUE(Contains(warnings, "Tagged oil found without oil ID component."));
    // Without a save manager the lists are only emptied.
    grid->saveManager = nullptr;
    grid->CountObjectOil();
    EXPECT_TRUE(grid->objectWaterOilPerArea.empty());
}

TEST_F(WorldGridTest, TheBuildToolsCreateOrRebuildTheData) {
    WorldGrid* grid = MakeWorldGrid({0, 0, 0}, nullptr);
    grid->newRect = eng::Rect(0, 0, 3, 2);
    grid->newCellSize = 1.0f;
    grid->BuildGridInspector();
    ASSERT_NE(grid->data, nullptr);
    EXPECT_EQ(grid->data->name, "Oil Grid World Grid Data");
    EXPECT_EQ(grid->data->cellDimensions, Vector2Int(3, 2));
    oiltest::PaintCell(*grid->data, {0, 0}, 12);
    grid->newRect = eng::Rect(0, 0, 4, 4);
    // An existing data object is rebuilt in place, so others that refer to it see the new size.
    auto* kept = grid->data.get();
    grid->BuildGridInspector();
    EXPECT_EQ(grid->data.get(), kept);
    EXPECT_EQ(grid->data->cellDimensions, Vector2Int(4, 4));
    EXPECT_EQ(oiltest::CellTexel(*grid->data, {0, 0}).r, 0);

    // Choosing another data asset fills the build inputs from it, once.
    grid->data = WorldGridData::Create("Other", eng::Rect(1, 2, 5, 6), 0.5f);
    grid->CheckNewDataSet();
    EXPECT_EQ(grid->newRect, eng::Rect(1, 2, 5, 6));
    EXPECT_FLOAT_EQ(grid->newCellSize, 0.5f);
    // Stands for a user's edit between two checks. Copying from the data on every check would
    // overwrite it, so the grid has to remember which data it last took its inputs from.
    grid->newRect = eng::Rect(0, 0, 1, 1);
    grid->CheckNewDataSet();
    EXPECT_EQ(grid->newRect, eng::Rect(0, 0, 1, 1));
}

}  // namespace
