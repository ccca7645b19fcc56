/*
 * Pins down how one texel of the oil grid is read: green gives the area, red tells whether there
 * is oil, and cell and texel coordinates convert into each other. The functions are static and
 * keep no state here, so the tests need no world or frame and compare plain values.
 */
#include "gameplay/OilGridTexel.h"

#include <gtest/gtest.h>

namespace {

TEST(OilGridTexelTest, GreenDecodesInTheAreaBands) {
    struct Case {
        int green;
        int area;
    };
    // Holds both sides of each band edge, such as 17 and 18 or 51 and 52, so a limit that moves by
    // one fails. Green below 7 means no area, given as -1.
    const Case cases[] = {{0, -1}, {6, -1}, {7, 0},  {13, 0}, {17, 0}, {18, 1}, {25, 1},
                          {26, 2}, {30, 2}, {31, 3}, {35, 3}, {36, 4}, {40, 4}, {41, 5},
                          {44, 5}, {45, 6}, {47, 6}, {48, 7}, {50, 7}, {51, 7}, {52, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(OilGridTexel::DecodeArea(static_cast<std::uint8_t>(c.green)), c.area) << "G = " << c.green;
    }
    // Past the last area the codes only grow.
    for (int g = 53; g < 256; ++g) {
        EXPECT_GE(OilGridTexel::DecodeArea(static_cast<std::uint8_t>(g)), 8) << g;
        // Comparing with the green value one lower proves there is no drop anywhere up to 255; the
        // first pair is 53 against 52.
        EXPECT_GE(OilGridTexel::DecodeArea(static_cast<std::uint8_t>(g)),
                  OilGridTexel::DecodeArea(static_cast<std::uint8_t>(g - 1)));
    }
}

TEST(OilGridTexelTest, EveryAreaCodeDecodesToItsArea) {
    for (int area = 0; area < OilGridTexel::kAreaCount; ++area) {
        EXPECT_EQ(OilGridTexel::DecodeArea(OilGridTexel::EncodeArea(area)), area);
    }
    EXPECT_EQ(OilGridTexel::DecodeArea(OilGridTexel::EncodeArea(-1)), -1);
    // Area 8 can come out of decoding, from green 52 for one, but it cannot be encoded: like -1 it
    // turns into a code that reads as no area.
    EXPECT_EQ(OilGridTexel::DecodeArea(OilGridTexel::EncodeArea(8)), -1);
}

TEST(OilGridTexelTest, OilStartsAtRed128) {
    EXPECT_FALSE(OilGridTexel::HasOil(eng::Color32(127, 12, 0, 255)));
    EXPECT_TRUE(OilGridTexel::HasOil(eng::Color32(128, 12, 0, 255)));
    // Red alone decides. Zero green and zero alpha do not hide oil, and full green, blue and alpha
    // do not make any.
    EXPECT_TRUE(OilGridTexel::HasOil(eng::Color32(255, 0, 0, 0)));
    EXPECT_FALSE(OilGridTexel::HasOil(eng::Color32(0, 255, 255, 255)));
}

TEST(OilGridTexelTest, CellsAndTexelsAreAHalfTurnApart) {
    const eng::Vector2Int dims{200, 100};
    const eng::Vector2Int texel = OilGridTexel::CellToTexel({0, 0}, dims);
    EXPECT_EQ(texel, eng::Vector2Int(199, 99));
    // Rows follow one another in the index, x + y * width: 199 + 99 * 200 = 19999, the last of the
    // 20000 texels.
    EXPECT_EQ(OilGridTexel::TexelIndex(texel.x, texel.y, dims.x), 199u + 99u * 200u);
    EXPECT_EQ(OilGridTexel::CellToTexel({199, 99}, dims), eng::Vector2Int(0, 0));
    // An off-centre cell catches swapped axes: (17, 42) becomes texel (182, 57) and must come back
    // unchanged.
    EXPECT_EQ(OilGridTexel::TexelToCell(OilGridTexel::CellToTexel({17, 42}, dims), dims),
              eng::Vector2Int(17, 42));
}

}  // namespace
