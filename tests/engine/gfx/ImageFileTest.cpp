/*
 * Writes small textures to PNG files and reads them back, checking texel values, row order and the
 * texture's name, then feeds the same functions missing, malformed and unsupported input. Each
 * test works in its own folder from TempFolder.
 */
#include "engine/gfx/ImageFile.h"

#include "engine/gfx/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace eng {
namespace {

// Deletes what an earlier run left before creating the folder, so two tests must not share a name.
std::filesystem::path TempFolder(const char* name) {
    const auto folder = std::filesystem::path(SKIMMER_TEST_TMP) / "gfx-image" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(ImageFileTest, PngRoundTripKeepsTexelsAndRowOrder) {
    const auto folder = TempFolder("roundtrip");
    Texture2D texture(3, 2);
    texture.SetPixel32(0, 0, Color32(255, 0, 0, 255));   // bottom-left
    texture.SetPixel32(2, 1, Color32(0, 12, 200, 128));  // top-right
    std::string error;
    ASSERT_TRUE(SaveTexturePng(texture, folder / "t.png", &error)) << error;

    Image32 image;
    ASSERT_TRUE(ReadPng(folder / "t.png", image, &error)) << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.texels[0], Color32(255, 0, 0, 255));
    // Rows are stored bottom first, so (2, 1) in a width of 3 is index 1 * 3 + 2 = 5.
    EXPECT_EQ(image.texels[5], Color32(0, 12, 200, 128));

    auto loaded = LoadTexturePng(folder / "t.png", GraphicsFormat::R8G8B8A8_SRGB, &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->GetPixel32(2, 1), Color32(0, 12, 200, 128));
    // The name is the file name without its extension.
    EXPECT_EQ(loaded->name, "t");
}

TEST(ImageFileTest, BadFilesGiveClearErrors) {
    const auto folder = TempFolder("bad");
    std::string error;
    Image32 image;
    EXPECT_FALSE(ReadPng(folder / "missing.png", image, &error));
    EXPECT_FALSE(error.empty());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ReadPng opens it.
    std::ofstream(folder / "junk.png") << "not an image";
    EXPECT_FALSE(ReadPng(folder / "junk.png", image, &error));
    EXPECT_NE(error.find("not a readable image"), std::string::npos) << error;
    // The size promises four texels but none are supplied, so writing is refused.
    Image32 wrong;
    wrong.width = 2;
    wrong.height = 2;
    EXPECT_FALSE(WritePng(folder / "w.png", wrong, &error));
    Texture2D floats(2, 2, GraphicsFormat::R32_SFloat);
    EXPECT_FALSE(SaveTexturePng(floats, folder / "f.png", &error));
    EXPECT_EQ(LoadTexturePng(folder / "missing.png", GraphicsFormat::R32_SFloat, &error), nullptr);
}

}  // namespace
}  // namespace eng
