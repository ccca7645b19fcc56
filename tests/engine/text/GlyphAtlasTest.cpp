/*
 * Tests the packing of 8-bit glyph bitmaps into one texture: placement, lookup, growth, refusal of
 * bad input and row order. Texels are read back from the alpha array at x + y * width, always with
 * the current width because the atlas can grow.
 */
#include "engine/text/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace eng;

namespace {

std::vector<std::uint8_t> Bitmap(int w, int h, std::uint8_t value) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), value);
}

TEST(GlyphAtlasTest, PacksGlyphsApartAndKeepsTheirTexels) {
    GlyphAtlas atlas(64, 64);
    const auto a = Bitmap(10, 12, 200);
    const auto b = Bitmap(8, 8, 100);
    // The fifth argument is the number of bytes from one row to the next, here equal to the width.
    const AtlasGlyph* ga = atlas.Add(1, 10, 12, a, 10, 1.0f, 11.0f);
    const AtlasGlyph* gb = atlas.Add(2, 8, 8, b, 8, 0.0f, 8.0f);
    ASSERT_NE(ga, nullptr);
    ASSERT_NE(gb, nullptr);
    EXPECT_GE(gb->x, ga->x + ga->width + 1);  // a gap between neighbours
    EXPECT_EQ(atlas.alpha()[static_cast<std::size_t>(ga->x + ga->y * atlas.width())], 200);
    // Offset 7 in both directions is the last texel of the 8 by 8 glyph, so the whole bitmap must
    // have been copied.
    EXPECT_EQ(atlas.alpha()[static_cast<std::size_t>(gb->x + 7 + (gb->y + 7) * atlas.width())], 100);
    EXPECT_EQ(atlas.Find(1), ga);
    EXPECT_EQ(atlas.Find(3), nullptr);
    EXPECT_EQ(atlas.Add(1, 10, 12, a, 10, 0, 0), ga);  // already there
    const Rect uv = atlas.UvRect(*ga);
    EXPECT_FLOAT_EQ(uv.width, 10.0f / 64.0f);
    EXPECT_EQ(atlas.ToRGBA()[static_cast<std::size_t>(ga->x + ga->y * atlas.width())],
              (Color32{255, 255, 255, 200}));
}

TEST(GlyphAtlasTest, GrowsWhenFullAndKeepsWhatItHeld) {
    GlyphAtlas atlas(64, 64);
    // At most four of these fit: two with a gap take about 62 of 64 texels each way. Nine are
    // added, so the atlas has to grow.
    const auto big = Bitmap(30, 30, 255);
    const AtlasGlyph* first = atlas.Add(1, 30, 30, big, 30, 0, 0);
    // Positions are copied as numbers to compare after growth, since texture coordinates come from
    // them.
    const int firstX = first->x;
    const int firstY = first->y;
    for (std::uint32_t i = 2; i < 10; ++i) ASSERT_NE(atlas.Add(i, 30, 30, big, 30, 0, 0), nullptr);
    EXPECT_GT(atlas.width() * atlas.height(), 64 * 64);
    const AtlasGlyph* again = atlas.Find(1);
    EXPECT_EQ(again->x, firstX);
    EXPECT_EQ(again->y, firstY);
    EXPECT_EQ(atlas.alpha()[static_cast<std::size_t>(firstX + firstY * atlas.width())], 255);
}

TEST(GlyphAtlasTest, RejectsWhatCannotFitAndBadBitmaps) {
    GlyphAtlas atlas(64, 64);
    // As wide as the largest atlas, the glyph is still refused.
    const auto huge = Bitmap(GlyphAtlas::kMaxSize, 1, 1);
    EXPECT_EQ(atlas.Add(1, GlyphAtlas::kMaxSize, 1, huge, GlyphAtlas::kMaxSize, 0, 0), nullptr);
    const auto small = Bitmap(4, 4, 1);
    // 8 by 8 needs 64 bytes and the bitmap has 16, so copying would read past its end.
    EXPECT_EQ(atlas.Add(2, 8, 8, small, 8, 0, 0), nullptr);  // fewer bytes than the size says
    // A glyph without pixels, such as a space, is valid and must not look like a failure.
    const AtlasGlyph* blank = atlas.Add(3, 0, 0, {}, 0, 0, 0);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->width, 0);
    // Each side is clamped by itself, from 64 up to kMaxSize.
    EXPECT_EQ(GlyphAtlas(10, 5000).width(), 64);
    EXPECT_EQ(GlyphAtlas(10, 5000).height(), GlyphAtlas::kMaxSize);
}

TEST(GlyphAtlasTest, BottomUpBitmapsAreFlipped) {
    GlyphAtlas atlas(64, 64);
    const std::vector<std::uint8_t> rows{1, 1, 2, 2};  // two rows, the bottom one first
    // A negative row step marks bottom-up data; the top row in the atlas must then hold the 2s.
    const AtlasGlyph* g = atlas.Add(1, 2, 2, rows, -2, 0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(atlas.alpha()[static_cast<std::size_t>(g->x + g->y * atlas.width())], 2);
}

}  // namespace
