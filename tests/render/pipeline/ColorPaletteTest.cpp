// The palette's three upload arrays: lengths, entries and the gamma-to-linear conversion of ramp colours.

#include "render/pipeline/ColorPalette.h"

#include <gtest/gtest.h>

namespace {

using vantrel::ColorPalette;

// Checks the arrays the palette fills for upload, which have fixed lengths whatever the palette
// holds: 64 ramps, 256 sets and 960 colours. A vector of the right length is reused, and one of
// another length is replaced by zeros before the entries are written.
TEST(ColorPaletteTest, RampDataHoldsCountAndStep) {
    ColorPalette palette;
    palette.ramps.resize(3);
    palette.ramps[0].colors = {eng::Color(1, 0, 0, 1)};
    palette.ramps[1].colors.assign(5, eng::Color::white());
    palette.ramps[2].colors.clear();
    std::vector<eng::Vector4> data;
    palette.GetColorRampData(data);
    ASSERT_EQ(data.size(), 64u);
    // The step is 1 / (count - 1), so 5 colours give 0.25. One colour or none gives 0, where the
    // formula would divide by zero or turn negative.
    EXPECT_EQ(data[0], eng::Vector4(1, 0, 0, 0));
    EXPECT_EQ(data[1], eng::Vector4(5, 0.25f, 0, 0));
    EXPECT_EQ(data[2], eng::Vector4(0, 0, 0, 0));
}

TEST(ColorPaletteTest, SetDataHoldsIndicesAsFloats) {
    ColorPalette palette;
    palette.sets.resize(2);
    palette.sets[1].rampIndex = 7;
    palette.sets[1].rampShift = 2;
    palette.sets[1].mainColors = 4;
    palette.sets[1].shadeColors = 0;
    std::vector<eng::Vector4> data(10, eng::Vector4(9, 9, 9, 9));  // wrong length: replaced by zeros
    palette.GetColorSetData(data);
    ASSERT_EQ(data.size(), 256u);
    EXPECT_EQ(data[0], eng::Vector4(0, 0, 3, 1));  // a new set's defaults
    // The components are ramp index, ramp shift, main colours and shade colours.
    EXPECT_EQ(data[1], eng::Vector4(7, 2, 4, 0));
    EXPECT_EQ(data[2], eng::Vector4(0, 0, 0, 0));
}

TEST(ColorPaletteTest, RampColoursAreLinearAndCapped) {
    ColorPalette palette;
    palette.ramps.resize(2);
    palette.ramps[0].colors = {eng::Color(0.5f, 1.0f, 0.0f, 0.3f)};
    // Five more than a ramp's 15 slots; uncapped, they would spill into entries 30 to 34, which
    // belong to ramp 2.
    palette.ramps[1].colors.assign(20, eng::Color(0.5f, 0.5f, 0.5f, 1.0f));
    std::vector<eng::Vector4> data;
    palette.GetColorRampColors(data);
    ASSERT_EQ(data.size(), 960u);
    EXPECT_NEAR(data[0].x, 0.214041f, 1e-5f);  // 0.5 in gamma
    EXPECT_FLOAT_EQ(data[0].y, 1.0f);
    // Alpha is not uploaded: the 0.3 above becomes 0.
    EXPECT_FLOAT_EQ(data[0].w, 0.0f);
    EXPECT_NEAR(data[15 + 14].x, 0.214041f, 1e-5f);  // the fifteenth colour of ramp 1
    EXPECT_EQ(data[30], eng::Vector4::zero());       // ramp 2 does not exist; colours past 15 are dropped
}

TEST(ColorPaletteTest, EntriesARebuildDoesNotWriteKeepTheirValues) {
    ColorPalette palette;
    std::vector<eng::Vector4> data(64, eng::Vector4(2, 0.5f, 0, 0));
    palette.ramps.resize(1);
    palette.GetColorRampData(data);
    // A new ramp starts with two colours, hence the step 1 / (2 - 1).
    EXPECT_EQ(data[0], eng::Vector4(2, 1, 0, 0));
    EXPECT_EQ(data[1], eng::Vector4(2, 0.5f, 0, 0));
}

}  // namespace
