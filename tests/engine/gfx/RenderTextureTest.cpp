/*
 * Checks the life of a render texture and of the shared pool of temporaries, without a graphics
 * device. Tests take textures with GetTemporary, give them back with ReleaseTemporary and follow
 * them through the counts of used and free ones. The pool is static, so the fixture empties it
 * around each test, and idle entries age through Graphics::EndFrame.
 */
#include "engine/gfx/RenderTexture.h"

#include "engine/core/Log.h"
#include "engine/gfx/Graphics.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override { RenderTexture::ClearTemporaryPool(); }
    void TearDown() override {
        // Done here so that logging comes back even if the test that silenced it stops early.
        Log::SetQuiet(false);
        RenderTexture::ClearTemporaryPool();
    }
};

TEST_F(RenderTextureTest, CreateAndReleaseWithoutADevice) {
    RenderTexture texture(RenderTextureDescriptor(8, 4, GraphicsFormat::R8G8B8A8_SRGB, 0));
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_TRUE(texture.Create());
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(texture.width(), 8);
    EXPECT_EQ(texture.depthBufferBits(), 0);
    EXPECT_EQ(texture.wrapMode, TextureWrapMode::Clamp);
    std::vector<Color32> texels;
    EXPECT_FALSE(texture.ReadPixels(texels));  // no device
    texture.Release();
    EXPECT_FALSE(texture.IsCreated());
}

TEST_F(RenderTextureTest, TheTemporaryPoolReusesByDescriptor) {
    const RenderTextureDescriptor small(16, 16);
    const RenderTextureDescriptor other(16, 16, GraphicsFormat::R16G16B16A16_SFloat);
    auto a = RenderTexture::GetTemporary(small);
    auto b = RenderTexture::GetTemporary(small);
    // The first texture is still in use, so an equal descriptor cannot get it.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->IsCreated());
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 2u);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::TemporariesFree(), 1u);
    // One texture of the same size is free, but its format differs, so it stays in the pool for
    // the request after this.
    auto hdr = RenderTexture::GetTemporary(other);
    EXPECT_EQ(hdr->graphicsFormat(), GraphicsFormat::R16G16B16A16_SFloat);
    auto again = RenderTexture::GetTemporary(small);
    EXPECT_EQ(again, a);
    RenderTexture::ReleaseTemporary(again);
    RenderTexture::ReleaseTemporary(b);
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 1u);
    RenderTexture::ReleaseTemporary(hdr);
    EXPECT_EQ(RenderTexture::TemporariesInUse(), 0u);
}

TEST_F(RenderTextureTest, ReleasingWrongTexturesWarnsAndChangesNothing) {
    std::vector<std::string> warnings;
    // The listener writes to a local vector and must be removed before that goes away. It still
    // receives lines while the log is quiet.
    const int token = Log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    Log::SetQuiet(true);
    auto temp = RenderTexture::GetTemporary(4, 4);
    RenderTexture::ReleaseTemporary(temp);
    RenderTexture::ReleaseTemporary(temp);
    RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(4, 4));
    RenderTexture::ReleaseTemporary(nullptr);
    Log::RemoveListener(token);
    // The second release, the texture that is not from the pool and the null pointer give one
    // warning each.
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_EQ(RenderTexture::TemporariesFree(), 1u);
}

TEST_F(RenderTextureTest, IdleTemporariesAreFreedAfterSomeFrames) {
    auto temp = RenderTexture::GetTemporary(4, 4);
    RenderTexture::ReleaseTemporary(temp);
    std::weak_ptr<RenderTexture> watch = temp;
    // Leaves the pool as the only owner, so the weak pointer shows when the pool lets go.
    temp.reset();
    // The texture survives eight frame ends and is freed at the ninth.
    for (int frame = 0; frame < 8; ++frame) Graphics::EndFrame();
    EXPECT_FALSE(watch.expired());
    Graphics::EndFrame();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace eng
