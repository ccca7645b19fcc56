/*
 * Checks how a requested rectangle and cell size become a whole-cell grid with one texel per cell,
 * and how that grid survives being rebuilt, copied, saved and loaded. Geometry passed in code is
 * refused by exception, while a bad file gives a null result and a reason in the error string.
 * Texels are painted and read back through the shared grid helpers, so the tests follow cell
 * contents as well as sizes. The file tests write a JSON file with a PNG beside it into a folder
 * of their own.
 */
#include "gameplay/WorldGridData.h"

#include "OilGridTestSupport.h"
#include "engine/gfx/ImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using eng::Rect;
using eng::Vector2Int;

class WorldGridDataTest : public oiltest::WorldTest {
protected:
    // Empties the folder first, so files left by an earlier run cannot make an existence check
    // pass. Each test needs its own name, since a second call with the same name deletes what the
    // first one wrote.
    std::filesystem::path Folder(const char* name) {
        const auto folder = std::filesystem::path(SKIMMER_TEST_TMP) / "world-grid-data" / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }
};

TEST_F(WorldGridDataTest, RectanglesSnapToWholeCells) {
    struct Case {
        Rect requested;
        float cellSize;
        Rect snapped;
        Vector2Int cells;
    };
    // The near edges round down and the far edges round up to a cell boundary. In the first case x
    // runs from 0.3 to 10.3 and becomes 0 to 11, and y runs from -0.2 to 4.8 and becomes -1 to 5.
    // In the last case the cell is 0.5: x from -1.2 to 1.8 is -2.4 to 3.6 cells, so it becomes -3
    // to 4 cells, which is -1.5 to 2.0 and 7 cells wide.
    const Case cases[] = {
        {{0.3f, -0.2f, 10, 5}, 1.0f, {0, -1, 11, 6}, {11, 6}},
        {{0, 0, 10, 10}, 1.0f, {0, 0, 10, 10}, {10, 10}},
        {{0, 0, 10.0005f, 10}, 1.0f, {0, 0, 10, 10}, {10, 10}},  // within 0.001 of a boundary
        {{0, 0, 10.002f, 10}, 1.0f, {0, 0, 11, 10}, {11, 10}},
        {{-100, -100, 200, 200}, 1.0f, {-100, -100, 200, 200}, {200, 200}},
        {{-1.2f, 0.7f, 3, 1}, 0.5f, {-1.5f, 0.5f, 3.5f, 1.5f}, {7, 3}},
    };
    for (const Case& c : cases) {
        auto data = WorldGridData::Create("Sea", c.requested, c.cellSize);
        EXPECT_EQ(data->rect, c.snapped) << c.requested;
        EXPECT_EQ(data->cellDimensions, c.cells) << c.requested;
        // The request is kept unsnapped beside the snapped rect, so the two differ whenever an
        // edge moved.
        EXPECT_EQ(data->originalRect, c.requested);
        EXPECT_FLOAT_EQ(data->cellSize, c.cellSize);
        EXPECT_EQ(data->texture->width(), c.cells.x);
        EXPECT_EQ(data->texture->height(), c.cells.y);
    }
}

TEST_F(WorldGridDataTest, ANewGridIsClearedClampedSRGBAndNamed) {
    auto data = WorldGridData::Create("Sea", Rect(0, 0, 4, 3), 1.0f);
    EXPECT_EQ(data->name, "Sea World Grid Data");
    EXPECT_EQ(data->texture->name, "Sea World Grid Data Texture");
    EXPECT_EQ(data->texture->graphicsFormat(), eng::GraphicsFormat::R8G8B8A8_SRGB);
    EXPECT_EQ(data->texture->wrapMode, eng::TextureWrapMode::Clamp);
    EXPECT_FALSE(data->texture->mipChain());
    EXPECT_EQ(data->texture->applyCount(), 1u);
    // Alpha is zero as well, so a new grid is fully transparent and not black.
    for (const eng::Color32& t : data->texture->GetPixelData32()) EXPECT_EQ(t, eng::Color32(0, 0, 0, 0));
    ASSERT_NE(data->material, nullptr);
    EXPECT_EQ(data->material->name, "Sea World Grid Data Material");
    ASSERT_NE(data->material->shader(), nullptr);
    EXPECT_EQ(data->material->shader()->name(), WorldGridData::EditorShaderName);
    EXPECT_EQ(data->material->GetTexture(WorldGridData::TextureShaderID), data->texture);
    EXPECT_EQ(eng::Shader::PropertyName(WorldGridData::TextureShaderID), "_WorldGridTexture");
}

TEST_F(WorldGridDataTest, RebuildClearsEveryTexelAndKeepsTheTexture) {
    auto data = oiltest::MakeGrid(3, 3, 12);
    oiltest::PaintCell(*data, {1, 1}, 12);
    // The address is taken before the rebuild to show that the same texture object is reused.
    // Anything else holding the texture would otherwise be left with the old one.
    const auto* texture = data->texture.get();
    // The grid grows in x and shrinks in y, so the texel storage changes shape. The painted cell
    // (1, 1) exists in both sizes, and its old value must not show up anywhere in the new one.
    data->Rebuild(Rect(0, 0, 5, 2), 1.0f);
    EXPECT_EQ(data->texture.get(), texture);
    EXPECT_EQ(data->cellDimensions, Vector2Int(5, 2));
    for (const eng::Color32& t : data->texture->GetPixelData32()) EXPECT_EQ(t, eng::Color32(0, 0, 0, 0));
}

TEST_F(WorldGridDataTest, BadGeometryIsRefusedAndChangesNothing) {
    auto data = oiltest::MakeGrid(3, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Rect rect;
        float cellSize;
    };
    // NaN needs its own cases because every ordered comparison with it is false, so a plain "not
    // above zero" test lets it through. The last rect is finite and positive but asks for a row of
    // a million cells, which is refused for its size.
    const Case cases[] = {{{0, 0, 10, 10}, 0.0f}, {{0, 0, 10, 10}, -1.0f},  {{0, 0, 10, 10}, nan},
                          {{0, 0, 10, 10}, inf},  {{nan, 0, 10, 10}, 1.0f}, {{0, 0, 0, 10}, 1.0f},
                          {{0, 0, -5, 10}, 1.0f}, {{0, 0, 1e6f, 1}, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_THROW(data->Rebuild(c.rect, c.cellSize), std::invalid_argument) << c.rect << " " << c.cellSize;
        EXPECT_THROW(WorldGridData::Create("Bad", c.rect, c.cellSize), std::invalid_argument);
    }
    // The old geometry is intact after all the refused rebuilds, so Rebuild has to validate its
    // arguments before it writes any member.
    EXPECT_EQ(data->cellDimensions, Vector2Int(3, 3));
    EXPECT_EQ(data->rect, Rect(0, 0, 3, 3));
}

TEST_F(WorldGridDataTest, ACopyHasTheSameGeometryAndTexels) {
    auto source = WorldGridData::Create("Sea", Rect(0.3f, -0.2f, 10, 5), 1.0f);
    oiltest::PaintCell(*source, {0, 0}, 28);
    // The rect snaps to 11 x 6 cells, so (10, 5) is the last cell. Cells count from zero at the
    // grid's corner, even though that corner lies at y = -1.
    oiltest::PaintCell(*source, {10, 5}, 50, 128, 9, 7);
    auto copy = WorldGridData::Create(*source);
    EXPECT_EQ(copy->name, "Sea World Grid Data (Copy)");
    EXPECT_EQ(copy->rect, source->rect);
    EXPECT_EQ(copy->originalRect, source->originalRect);
    EXPECT_EQ(copy->cellDimensions, source->cellDimensions);
    EXPECT_NE(copy->texture, source->texture);
    EXPECT_EQ(copy->texture->name, "Sea World Grid Data (Copy) Texture");
    const auto a = source->texture->GetPixelData32();
    const auto b = copy->texture->GetPixelData32();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    // Play changes the copy only.
    copy->texture->GetPixelData32()[0].r = 0;
    EXPECT_EQ(oiltest::CellTexel(*source, {10, 5}).r, 128);
}

TEST_F(WorldGridDataTest, FilesRoundTrip) {
    const auto folder = Folder("roundtrip");
    // This rect snaps to (-3.5, 1, 6.5, 4), so the requested and the snapped rect differ and the
    // file has to carry both.
    auto data = WorldGridData::Create("Sea", Rect(-3.2f, 1, 6, 4), 0.5f);
    oiltest::PaintCell(*data, {2, 3}, 33);
    std::string error;
    ASSERT_TRUE(data->SaveFiles(folder / "Sea.json", &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(folder / "Sea.png"));
    auto loaded = WorldGridData::Load(folder / "Sea.json", &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->name, data->name);
    EXPECT_EQ(loaded->rect, data->rect);
    EXPECT_EQ(loaded->originalRect, data->originalRect);
    EXPECT_FLOAT_EQ(loaded->cellSize, 0.5f);
    EXPECT_EQ(loaded->cellDimensions, data->cellDimensions);
    // The texel must return bit for bit. Multiplying the colour by alpha on the way, for example,
    // would turn red 255 into 250.
    EXPECT_EQ(oiltest::CellTexel(*loaded, {2, 3}), eng::Color32(255, 33, 5, 250));
    EXPECT_EQ(loaded->texture->applyCount(), 1u);
}

TEST_F(WorldGridDataTest, BadFilesAreRefusedWithAReason) {
    const auto folder = Folder("bad");
    auto data = WorldGridData::Create("Sea", Rect(0, 0, 4, 2), 1.0f);
    std::string error;
    // The valid save leaves a 4 x 2 Sea.png in the folder, so the cases that name it fail because
    // of their JSON and not because the image is absent.
    ASSERT_TRUE(data->SaveFiles(folder / "Sea.json", &error)) << error;
    auto write = [&](const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load opens the file.
        std::ofstream(folder / name) << text;
        return folder / name;
    };
    struct Case {
        std::string text;
        std::string reason;
    };
    // Valid geometry for Sea.png without the outer braces, so that a case can add only the texture
    // entry it wants to get wrong.
    const std::string geometry =
        R"("originalRect": [0, 0, 4, 2], "cellSize": 1, "rect": [0, 0, 4, 2], "cellDimensions": [4, 2])";
    // Each text breaks one rule. The 8 x 2 geometry agrees with itself and fails only against the
    // 4 x 2 image. 1e39 is above the largest float, about 3.4e38. 4294967300 is 2^32 + 4, which
    // would wrap to a matching 4 in a 32-bit int, so the range has to be checked before the number
    // is narrowed.
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"cellSize": 1, "rect": [0, 0, 4, 2], "cellDimensions": [4, 2], "texture": "Sea.png"})",
         "'originalRect' must be"},
        {"{" + geometry + R"(, "texture": "../Sea.png"})", "must be a file name"},
        {"{" + geometry + R"(, "texture": "/etc/passwd"})", "must be a file name"},
        {"{" + geometry + R"(, "texture": 4})", "'texture' must name"},
        {"{" + geometry + R"(, "texture": "Missing.png"})", "Missing.png"},
        {R"({"originalRect": [0, 0, 4, 2], "cellSize": 1, "rect": [0, 0, 4, 2], "cellDimensions": [5, 2],)"
         R"( "texture": "Sea.png"})",
         "do not match the snapping"},
        {R"({"originalRect": [0, 0, 8, 2], "cellSize": 1, "rect": [0, 0, 8, 2], "cellDimensions": [8, 2],)"
         R"( "texture": "Sea.png"})",
         "the texture is 4 x 2"},
        {R"({"originalRect": [0, 0, 4, 2], "cellSize": 0, "rect": [0, 0, 4, 2], "cellDimensions": [4, 2],)"
         R"( "texture": "Sea.png"})",
         "positive number"},
        {R"({"originalRect": [0, 0, 4, 2], "cellSize": 1, "rect": [0, 0, 4, 2], "cellDimensions": [4.5, 2],)"
         R"( "texture": "Sea.png"})",
         "two whole numbers"},
        // Numbers past what the geometry's floats and ints hold.
        {R"({"originalRect": [0, 0, 4, 2], "cellSize": 1e300, "rect": [0, 0, 4, 2], "cellDimensions": [4, 2],)"
         R"( "texture": "Sea.png"})",
         "'cellSize' must be a number"},
        {R"({"originalRect": [0, 0, 1e39, 2], "cellSize": 1, "rect": [0, 0, 4, 2], "cellDimensions": [4, 2],)"
         R"( "texture": "Sea.png"})",
         "'originalRect' must be a list of four numbers"},
        {R"({"originalRect": [0, 0, 4, 2], "cellSize": 1, "rect": [0, 0, 4, 2],)"
         R"( "cellDimensions": [4294967300, 2], "texture": "Sea.png"})",
         "two whole numbers"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const auto path = write("case" + std::to_string(i++) + ".json", c.text);
        EXPECT_EQ(WorldGridData::Load(path, &error), nullptr) << c.text;
        // Only a fragment is searched for, so the wording around it can change without breaking
        // the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(WorldGridData::Load(folder / "none.json", &error), nullptr);
}

}  // namespace
