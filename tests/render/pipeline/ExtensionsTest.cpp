// Colour packing, flat-index coordinates and bit reinterpretation.

#include "render/pipeline/Extensions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

using vantrel::Extensions;

// Checks packing a colour into 32 bits, splitting a flat index into column and row, and moving
// integer bits into a float unchanged.
TEST(ExtensionsTest, As32PacksClampedChannels) {
    const uint32_t packed = Extensions::As32(eng::Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(packed & 0xFFu, 255u);
    // 0.5 * 255 is 127.5, so the fraction is cut off and not rounded.
    EXPECT_EQ((packed >> 8) & 0xFFu, 127u);
    EXPECT_EQ((packed >> 16) & 0xFFu, 0u);
    EXPECT_EQ(packed >> 24, 255u);
    EXPECT_EQ(Extensions::As32(eng::Color(2.0f, -1.0f, 0.0f, 0.0f)), 255u);
}

TEST(ExtensionsTest, FlatIndexCoordinates) {
    // 7 = 2 * 3 + 1, so column 1 of row 2. A width of 0 gives the origin instead of a division by
    // zero.
    EXPECT_EQ(Extensions::ToTextureCoordinate(7, 3), eng::Vector2Int(1, 2));
    EXPECT_EQ(Extensions::ToTextureCoordinate(7, 0), eng::Vector2Int(0, 0));
    const eng::Vector2 uv = Extensions::ToUV(5, {4, 2});
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    EXPECT_FLOAT_EQ(uv.y, 0.5f);
    EXPECT_EQ(Extensions::AsArrayLength({64, 32}), 2048);
}

TEST(ExtensionsTest, ReinterpretKeepsMaskBits) {
    // Compared as bits because this pattern is a NaN, which is unequal even to itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(Extensions::ReinterpretAsFloat(uint32_t{0x7FFFFFFFu})), 0x7FFFFFFFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(Extensions::ReinterpretAsFloat(uint32_t{0x80000001u})), 0x80000001u);
    EXPECT_EQ(std::bit_cast<int32_t>(Extensions::ReinterpretAsFloat(int32_t{-1})), -1);
}

}  // namespace
