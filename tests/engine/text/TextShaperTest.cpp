#include "engine/text/TextShaper.h"

#include "TextTestSupport.h"
#include "engine/text/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

using texttest::TestFont;

// Byte offsets of the glyphs' clusters, left to right.
std::vector<std::uint32_t> Clusters(const ShapedText& shaped) {
    std::vector<std::uint32_t> out;
    for (const auto& g : shaped.glyphs) out.push_back(g.cluster);
    return out;
}

TEST(TextShaperTest, LatinTextRunsLeftToRight) {
    const ShapedText shaped = Shape("Hello", *TestFont());
    ASSERT_EQ(shaped.glyphs.size(), 5u);
    for (std::size_t i = 1; i < shaped.glyphs.size(); ++i) {
        EXPECT_GT(shaped.glyphs[i].x, shaped.glyphs[i - 1].x);
        EXPECT_FALSE(shaped.glyphs[i].rightToLeft);
    }
    EXPECT_EQ(Clusters(shaped), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(shaped.lineCount(), 1);
    float advances = 0.0f;
    for (const auto& g : shaped.glyphs) advances += g.advance;
    EXPECT_FLOAT_EQ(shaped.width, advances);
    EXPECT_FLOAT_EQ(shaped.glyphs[0].y, -shaped.ascender);
    EXPECT_FLOAT_EQ(shaped.height, shaped.ascender - shaped.descender);
}

struct RtlCase {
    const char* name;
    const char* text;
};

class RightToLeftTest : public ::testing::TestWithParam<RtlCase> {};

TEST_P(RightToLeftTest, LogicalOrderRunsFromTheRight) {
    const ShapedText shaped = Shape(GetParam().text, *TestFont(), /*rightToLeft=*/true);
    ASSERT_GE(shaped.glyphs.size(), 3u);
    // Left to right on screen, the clusters go from the end of the text back to its start.
    for (std::size_t i = 1; i < shaped.glyphs.size(); ++i) {
        EXPECT_GT(shaped.glyphs[i].x, shaped.glyphs[i - 1].x) << GetParam().name;
        EXPECT_LT(shaped.glyphs[i].cluster, shaped.glyphs[i - 1].cluster) << GetParam().name;
        EXPECT_TRUE(shaped.glyphs[i].rightToLeft);
    }
    EXPECT_EQ(shaped.glyphs.back().cluster, 0u);
    // The same letters come out in the same visual order without the paragraph flag: a right-to-left script
    // is right-to-left in any paragraph.
    EXPECT_EQ(Clusters(Shape(GetParam().text, *TestFont(), false)), Clusters(shaped)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, RightToLeftTest,
                         ::testing::Values(RtlCase{"Hebrew", "\u05e9\u05dc\u05d5\u05dd"},
                                           RtlCase{"Arabic", "\u0645\u0631\u062d\u0628\u0627"}));

TEST(TextShaperTest, ArabicLettersTakeTheirJoiningForms) {
    // Alone, a letter has its isolated form; inside a word it joins, which is another glyph.
    const ShapedText alone = Shape("\u0628", *TestFont(), true);
    const ShapedText word = Shape("\u0628\u0628\u0628", *TestFont(), true);
    ASSERT_EQ(alone.glyphs.size(), 1u);
    ASSERT_EQ(word.glyphs.size(), 3u);
    EXPECT_NE(word.glyphs[1].glyphIndex, alone.glyphs[0].glyphIndex);
}

TEST(TextShaperTest, TheParagraphDirectionOrdersMixedRuns) {
    const std::string text = "abc \u05e9\u05dc\u05d5\u05dd";
    const ShapedText ltr = Shape(text, *TestFont(), false);
    const ShapedText rtl = Shape(text, *TestFont(), true);
    ASSERT_EQ(ltr.glyphs.size(), rtl.glyphs.size());
    EXPECT_EQ(ltr.glyphs.front().cluster, 0u);  // 'a' leftmost
    EXPECT_EQ(rtl.glyphs.back().cluster, 2u);   // "abc" sits at the right end, still in its own order
    EXPECT_EQ(rtl.glyphs[rtl.glyphs.size() - 3].cluster, 0u);
    EXPECT_TRUE(rtl.glyphs.front().rightToLeft);
}

TEST(TextShaperTest, LineBreaksAndWrappingMakeLines) {
    Font& font = *TestFont();
    const ShapedText two = Shape("ab\ncd", font, false);
    ASSERT_EQ(two.lineCount(), 2);
    ASSERT_EQ(two.glyphs.size(), 4u);
    EXPECT_EQ(two.glyphs[2].line, 1);
    EXPECT_EQ(two.glyphs[2].cluster, 3u);
    EXPECT_FLOAT_EQ(two.glyphs[0].y - two.glyphs[2].y, two.lineHeight);
    EXPECT_FLOAT_EQ(two.height, two.lineHeight + two.ascender - two.descender);
    EXPECT_EQ(Shape("ab\r\ncd\n", font, false).lineCount(), 3);
    EXPECT_EQ(Shape("", font, false).lineCount(), 0);
    EXPECT_EQ(Measure("", font, {}), Vector2::zero());

    ShapeOptions wrap;
    wrap.maxWidth = Measure("aaa bbb", font, {}).x + 1.0f;
    const ShapedText wrapped = Shape("aaa bbb ccc", font, wrap);
    EXPECT_EQ(wrapped.lineCount(), 2);
    EXPECT_LE(wrapped.width, wrap.maxWidth);
    wrap.maxWidth = 1.0f;  // narrower than any letter: one letter per line at least
    EXPECT_EQ(Shape("abc", font, wrap).lineCount(), 3);
}

TEST(TextShaperTest, AlignmentShiftsShorterLines) {
    Font& font = *TestFont();
    ShapeOptions options;
    const char* text = "wide line\nab";
    const ShapedText left = Shape(text, font, options);
    options.alignment = TextAlignment::Right;
    const ShapedText right = Shape(text, font, options);
    options.alignment = TextAlignment::Center;
    const ShapedText center = Shape(text, font, options);
    const std::size_t secondLine = left.glyphs.size() - 2;
    const float gap = left.width - left.lineWidths[1];
    EXPECT_FLOAT_EQ(right.glyphs[secondLine].x - left.glyphs[secondLine].x, gap);
    EXPECT_FLOAT_EQ(center.glyphs[secondLine].x - left.glyphs[secondLine].x, gap * 0.5f);
    EXPECT_FLOAT_EQ(right.glyphs[0].x, left.glyphs[0].x);
}

TEST(TextShaperTest, FontSizeScalesTheLayout) {
    Font& font = *TestFont();
    ShapeOptions big;
    big.fontSize = static_cast<float>(font.pixelSize()) * 2.0f;
    const Vector2 normal = Measure("Hello", font, {});
    const Vector2 doubled = Measure("Hello", font, big);
    EXPECT_NEAR(doubled.x, normal.x * 2.0f, 0.01f);
    EXPECT_NEAR(doubled.y, normal.y * 2.0f, 0.01f);
}

struct Utf8Case {
    std::string bytes;
    std::u32string expected;
};

TEST(TextShaperTest, Utf8DecodingReplacesBadBytes) {
    const Utf8Case cases[] = {
        {"a\u00e9\u05e9", U"a\u00e9\u05e9"},
        {"\xff"
         "b",
         U"\uFFFD"
         "b"},
        {"\xc3", U"\uFFFD"},                      // cut short
        {"\xc0\xaf", U"\uFFFD\uFFFD"},            // overlong
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xf0\x9f\x98\x80", U"\U0001F600"},
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected);
    std::vector<std::uint32_t> offsets;
    DecodeUtf8("a\u00e9b", &offsets);
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(Shape("\xff\xfe", *TestFont(), false).glyphs.size(), 2u);
}

TEST(TextShaperTest, AnchorOffsetsPutTheAnchorPointAtTheOrigin) {
    const Vector2 size{100, 40};
    struct Case {
        TextAnchor anchor;
        Vector2 offset;
    };
    const Case cases[] = {{TextAnchor::UpperLeft, {0, 0}},       {TextAnchor::UpperRight, {-100, 0}},
                          {TextAnchor::MiddleCenter, {-50, 20}}, {TextAnchor::LowerLeft, {0, 40}},
                          {TextAnchor::LowerRight, {-100, 40}},  {TextAnchor::MiddleLeft, {0, 20}}};
    for (const Case& c : cases) EXPECT_EQ(AnchorOffset(c.anchor, size), c.offset);
}

TEST(TextShaperTest, QuadsCoverTheVisibleGlyphsInsideTheBlock) {
    auto font = Font::LoadOrThrow(Font::kDefaultFontPath, 32);
    const ShapedText shaped = Shape("Hi there", *font, false);
    const std::vector<GlyphQuad> quads = BuildGlyphQuads(shaped, *font, Vector2{10, 0}, 0.5f);
    EXPECT_EQ(quads.size(), 7u);  // the space draws nothing
    for (const GlyphQuad& q : quads) {
        EXPECT_LT(q.min.x, q.max.x);
        EXPECT_LT(q.min.y, q.max.y);
        EXPECT_GE(q.min.x, 10.0f * 0.5f - 1.0f);
        EXPECT_LE(q.max.x, (10.0f + shaped.width) * 0.5f + 1.0f);
        EXPECT_LE(q.max.y, 1.0f);
        EXPECT_GE(q.min.y, -shaped.height * 0.5f - 1.0f);
        EXPECT_GT(q.uv.width, 0.0f);
        EXPECT_LE(q.uv.xMax(), 1.0f);
    }
    EXPECT_EQ(font->atlas().glyphCount(), 7);  // H i t h e r and the blank space
}

}  // namespace

namespace {

// Characters the font lacks are shaped with its first fallback that has them; a character no face has
// draws the font's own missing-glyph box rather than failing.
TEST(TextShaperFallbackTest, MissingGlyphsUseTheFallbackFont) {
    std::shared_ptr<eng::Font> font = eng::Font::Default();
    ASSERT_NE(font, nullptr);
    ASSERT_FALSE(font->fallbacks().empty()) << "the CJK fallback font is not installed";
    const eng::ShapedText shaped = eng::Shape("Go 日本語 한국어", *font);
    ASSERT_EQ(font->fallbacks().size(), 2u) << "the Korean fallback font is not installed";
    std::vector<int> faces;
    for (const eng::ShapedGlyph& g : shaped.glyphs) {
        faces.push_back(g.fontIndex);
        EXPECT_NE(g.glyphIndex, 0u);
    }
    // Latin from the font itself, Japanese from the first fallback (which also has the space after it),
    // Korean from the second.
    EXPECT_EQ(faces, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2}));
    const auto quads = eng::BuildGlyphQuads(shaped, *font);
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_EQ(quads.back().font, font->fallbacks()[1].get());
    // A private-use character is in no face.
    const eng::ShapedText missing = eng::Shape("a\uE000b", *font);
    ASSERT_EQ(missing.glyphs.size(), 3u);
    EXPECT_EQ(missing.glyphs[1].fontIndex, 0);
    EXPECT_EQ(missing.glyphs[1].glyphIndex, 0u);
}

}  // namespace
