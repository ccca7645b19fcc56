/*
 * Tests loading a font face through FreeType, the error texts for unusable paths, and how glyphs
 * reach the font's atlas. The atlas version serves as the witness for caching: it rises when a
 * glyph is first drawn and must stay still when the same glyph is asked for again. The tests rely
 * on the DejaVu Sans font being present at the default path.
 */
#include "engine/text/Font.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace eng;

namespace {

TEST(FontTest, LoadsTheSystemFontWithItsMetrics) {
    std::string error;
    auto font = Font::Load(Font::kDefaultFontPath, 40, &error);
    ASSERT_NE(font, nullptr) << error;
    EXPECT_EQ(font->pixelSize(), 40);
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    EXPECT_GT(font->ascender(), 0.0f);
    // The descender is negative, below the baseline, so subtracting it next adds its depth to the
    // ascender. One pixel of slack allows for rounding.
    EXPECT_LT(font->descender(), 0.0f);
    EXPECT_GE(font->lineHeight(), font->ascender() - font->descender() - 1.0f);
    EXPECT_TRUE(font->HasGlyph(U'A'));
    EXPECT_TRUE(font->HasGlyph(U'\u05e9'));       // Hebrew shin
    EXPECT_TRUE(font->HasGlyph(U'\u0633'));       // Arabic seen
    EXPECT_FALSE(font->HasGlyph(U'\U0010FFFD'));  // private use: no glyph
}

TEST(FontTest, BadPathsGiveClearErrors) {
    const std::filesystem::path dir = std::filesystem::path(SKIMMER_TEST_TMP) / "FontTest";
    std::filesystem::create_directories(dir);
    const std::string notAFont = (dir / "notes.ttf").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(notAFont) << "this is plain text";

    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"/no/such/font.ttf", "Font file not found: /no/such/font.ttf"},
        {"", "Font file not found: "},
        {dir.string(), "Font path is not a file: " + dir.string()},
        {notAFont, "Font file is not a font FreeType can read: " + notAFont},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Font::Load(c.path, 32, &error), nullptr) << c.path;
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix and lets more detail follow.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(Font::Load(c.path, 32), nullptr);  // no error text wanted
    }
    EXPECT_THROW(Font::LoadOrThrow("/no/such/font.ttf", 32), FontLoadError);
}

TEST(FontTest, GlyphsAreRasterisedIntoTheAtlasOnce) {
    auto font = Font::LoadOrThrow(Font::kDefaultFontPath, 24);
    const std::uint64_t before = font->atlas().version();
    // This is an index into the face's glyph table, not a character code.
    const std::uint32_t glyphIndex = 36;  // a glyph of the face
    const AtlasGlyph* first = font->GetGlyph(glyphIndex);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->width, 0);
    EXPECT_GT(first->height, 0);
    EXPECT_GT(font->atlas().version(), before);
    const std::uint64_t after = font->atlas().version();
    // The second request returns the same pointer and leaves the version alone, so nothing was
    // drawn again.
    EXPECT_EQ(font->GetGlyph(glyphIndex), first);
    EXPECT_EQ(font->atlas().version(), after);
    EXPECT_EQ(font->atlas().glyphCount(), 1);
}

TEST(FontTest, PixelSizeIsClampedAndTheDefaultIsShared) {
    // Sizes are clamped to 4 to 512 pixels instead of being refused.
    EXPECT_EQ(Font::LoadOrThrow(Font::kDefaultFontPath, 1)->pixelSize(), 4);
    EXPECT_EQ(Font::LoadOrThrow(Font::kDefaultFontPath, 100000)->pixelSize(), 512);
    auto a = Font::Default();
    ASSERT_NE(a, nullptr);
    // Comparing the pointers proves that both calls share one font object.
    EXPECT_EQ(a, Font::Default());
    EXPECT_EQ(a->pixelSize(), Font::kDefaultPixelSize);
}

}  // namespace
