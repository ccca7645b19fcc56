/*
 * Tests the CPU side of Texture2D: its size and format, the pixel storage and the views onto it,
 * and how bad sizes and coordinates are handled. Pixel writes go straight to the texture's memory,
 * and Apply is counted separately. No graphics device is used.
 */
#include "engine/gfx/Texture.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(TextureTest, ANewTextureIsClearedSRGBWithoutMips) {
    Texture2D texture(4, 3);
    EXPECT_EQ(texture.width(), 4);
    EXPECT_EQ(texture.height(), 3);
    EXPECT_EQ(texture.graphicsFormat(), GraphicsFormat::R8G8B8A8_SRGB);
    EXPECT_FALSE(texture.mipChain());
    ASSERT_EQ(texture.GetPixelData32().size(), 12u);
    for (const Color32& c : texture.GetPixelData32()) EXPECT_EQ(c, Color32(0, 0, 0, 0));
    // 12 texels of 4 bytes each make 48 bytes.
    EXPECT_EQ(texture.GetRawData().size(), 48u);
    // x holds 1 / width, here 1 / 4, and w holds the height itself.
    EXPECT_FLOAT_EQ(texture.texelSize().x, 0.25f);
    EXPECT_FLOAT_EQ(texture.texelSize().w, 3.0f);
    EXPECT_EQ(texture.applyCount(), 0u);
}

TEST(TextureTest, ThePixelViewIsLiveRowZeroFirst) {
    Texture2D texture(3, 2);
    std::span<Color32> texels = texture.GetPixelData32();
    // The index is x + y * width, so texel (1, 1) of a texture 3 wide is element 4.
    texels[1 + 1 * 3] = Color32(10, 20, 30, 40);
    EXPECT_EQ(texture.GetPixel32(1, 1), Color32(10, 20, 30, 40));
    texture.SetPixel32(2, 0, Color32(1, 2, 3, 4));
    EXPECT_EQ(texels[2], Color32(1, 2, 3, 4));
    // Out-of-range reads clamp; writes are dropped.
    EXPECT_EQ(texture.GetPixel32(7, 9), texture.GetPixel32(2, 1));
    texture.SetPixel32(-1, 0, Color32(9, 9, 9, 9));
    // Had the write at x = -1 been clamped like a read, it would have landed here.
    EXPECT_EQ(texture.GetPixel32(0, 0), Color32(0, 0, 0, 0));
    // The raw bytes and the colour view start at the same address, so they are one storage.
    EXPECT_EQ(static_cast<const void*>(texture.GetRawData().data()), static_cast<const void*>(texels.data()));
}

TEST(TextureTest, ReinitializeResizesAndClears) {
    Texture2D texture(2, 2);
    texture.Fill(Color32(255, 255, 255, 255));
    EXPECT_TRUE(texture.Reinitialize(5, 1));
    EXPECT_EQ(texture.width(), 5);
    EXPECT_EQ(texture.GetPixelData32().size(), 5u);
    EXPECT_EQ(texture.GetPixel32(4, 0), Color32(0, 0, 0, 0));
    EXPECT_TRUE(texture.Reinitialize(2, 2, GraphicsFormat::R32_SFloat, false));
    // A float format has no Color32 view, so the span is empty, while the raw data still holds 2 *
    // 2 * 4 = 16 bytes.
    EXPECT_TRUE(texture.GetPixelData32().empty());
    EXPECT_EQ(texture.GetRawData().size(), 16u);

    Log::SetQuiet(true);
    EXPECT_FALSE(texture.Reinitialize(0, 4));
    Log::SetQuiet(false);
    // A refused size leaves the texture as it was.
    EXPECT_EQ(texture.width(), 2);
}

TEST(TextureTest, CopyPixelsNeedsTheSameSizeAndFormat) {
    Texture2D source(2, 2);
    source.Fill(Color32(1, 2, 3, 4));
    Texture2D same(2, 2);
    EXPECT_TRUE(same.CopyPixels(source));
    EXPECT_EQ(same.GetPixel32(1, 1), Color32(1, 2, 3, 4));
    Texture2D other(3, 2);
    // Same size and bytes per texel as the source; only the sRGB encoding differs, and that is
    // enough to refuse the copy.
    Texture2D linear(2, 2, GraphicsFormat::R8G8B8A8_UNorm);
    Log::SetQuiet(true);
    EXPECT_FALSE(other.CopyPixels(source));
    EXPECT_FALSE(linear.CopyPixels(source));
    Log::SetQuiet(false);
    EXPECT_EQ(other.GetPixel32(0, 0), Color32(0, 0, 0, 0));
}

TEST(TextureTest, ApplyWithoutADeviceOnlyCounts) {
    Texture2D texture(2, 2);
    texture.Apply(false);
    texture.Apply();
    EXPECT_EQ(texture.applyCount(), 2u);
}

TEST(TextureTest, SizesBelowOneAreRaised) {
    Log::SetQuiet(true);
    // The constructor can't return a failure, so it raises bad sizes to 1 where Reinitialize
    // refuses them.
    Texture2D texture(0, -3);
    Log::SetQuiet(false);
    EXPECT_EQ(texture.width(), 1);
    EXPECT_EQ(texture.height(), 1);
    EXPECT_EQ(texture.GetPixelData32().size(), 1u);
}

}  // namespace
}  // namespace eng
