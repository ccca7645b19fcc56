// The GL state cache on a headless GL device: a value set twice reaches GL once, yet what GL holds is always
// what was last asked for, also after a per-buffer colour mask, a deleted name given out again, or a new
// device.

#include "engine/gfx/GlStateCache.h"

#include "engine/gfx/GraphicsDevice.h"
#include "engine/platform/Display.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using eng::GlStateCache;

// Opens a headless display, which brings a new GL context. ASSERT macros need a function returning
// void, so failures are only recorded here and the callers assert on the returned pointer.
std::unique_ptr<eng::Display> OpenDisplay() {
    std::string error;
    auto display = eng::Display::Create({eng::DisplayMode::Headless, 32, 32}, &error);
    EXPECT_TRUE(display) << error;
    EXPECT_TRUE(eng::GraphicsDevice::Available());
    return display;
}

class GlStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A display that is still current would mean that the context, and so the cached state, is
        // not the fresh one the tests expect.
        ASSERT_EQ(eng::Display::Current(), nullptr);
        display_ = OpenDisplay();
        ASSERT_TRUE(display_);
    }
    std::unique_ptr<eng::Display> display_;
};

TEST_F(GlStateCacheTest, ACapabilitySetTwiceReachesGlOnceAndHoldsTheLastValue) {
    const GLenum capabilities[] = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST,
                                   GL_POLYGON_OFFSET_FILL};
    for (GLenum capability : capabilities) {
        SCOPED_TRACE(capability);
        // Each value differs from the one before, so both directions of change are covered.
        for (bool on : {true, false, true}) {
            GlStateCache::Enable(capability, on);
            // Counted after the first call, so only the repeat is measured: no new GL call and one
            // more spared.
            const auto calls = GlStateCache::Calls();
            const auto spared = GlStateCache::Spared();
            GlStateCache::Enable(capability, on);
            EXPECT_EQ(GlStateCache::Calls(), calls);
            EXPECT_EQ(GlStateCache::Spared(), spared + 1);
            // Asks GL itself, since counters alone would also look right if the cache skipped a
            // call that was needed.
            EXPECT_EQ(glIsEnabled(capability), on ? GL_TRUE : GL_FALSE);
        }
    }
}

TEST_F(GlStateCacheTest, ValuedStateHoldsTheLastValue) {
    GlStateCache::DepthMask(false);
    GlStateCache::DepthMask(false);
    // Starts at the opposite of the expected answer, so a query that writes nothing fails the
    // check.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_FALSE);

    GlStateCache::DepthFunc(GL_GREATER);
    GlStateCache::CullFace(GL_FRONT);
    GlStateCache::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    GlStateCache::BlendEquation(GL_MAX);
    GlStateCache::PolygonOffset(2.0f, 3.0f);
    // By now every setter below has had its value once, so the five repeats must leave the count
    // as it is.
    const auto calls = GlStateCache::Calls();
    GlStateCache::DepthFunc(GL_GREATER);
    GlStateCache::CullFace(GL_FRONT);
    GlStateCache::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    GlStateCache::BlendEquation(GL_MAX);
    GlStateCache::PolygonOffset(2.0f, 3.0f);
    EXPECT_EQ(GlStateCache::Calls(), calls);

    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_GREATER);
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_FRONT);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &value);
    EXPECT_EQ(value, GL_MAX);
    float offset = 0.0f;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offset);
    EXPECT_EQ(offset, 2.0f);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offset);
    EXPECT_EQ(offset, 3.0f);

    // A changed value does reach GL.
    GlStateCache::PolygonOffset(2.0f, 4.0f);
    // Only the second argument changed, from 3 to 4, so the cache must compare both and not just
    // the factor.
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offset);
    EXPECT_EQ(offset, 4.0f);
}

TEST_F(GlStateCacheTest, AColourMaskAfterOneBuffersClearMaskReachesGl) {
    GlStateCache::ColorMask(0);
    GlStateCache::ColorMaskOn(0);  // buffer 0 writes everything again, the others still nothing
    // The last mask set for all buffers was also 0, but buffer 0 has been switched on since.
    // Comparing with that last value alone would skip this call and leave buffer 0 writable.
    GlStateCache::ColorMask(0);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleani_v(GL_COLOR_WRITEMASK, 0, mask);
    for (GLboolean channel : mask) EXPECT_EQ(channel, GL_FALSE);

    // Bit 0 is red and bit 2 is blue, so green and alpha stay off.
    GlStateCache::ColorMask(0b0101);
    glGetBooleani_v(GL_COLOR_WRITEMASK, 0, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[2], GL_TRUE);
    EXPECT_EQ(mask[3], GL_FALSE);
}

TEST_F(GlStateCacheTest, ANameGivenOutAgainAfterItsDeletionIsBound) {
    GLuint first = 0;
    glCreateVertexArrays(1, &first);
    GlStateCache::BindVertexArray(first);
    // GL may hand the same number out again. If the cache still took it as bound, binding second
    // would be skipped and GL would be left with no vertex array.
    GlStateCache::ForgetVertexArray(first);
    glDeleteVertexArrays(1, &first);  // GL binds no vertex array now
    GLuint second = 0;
    glCreateVertexArrays(1, &second);
    GlStateCache::BindVertexArray(second);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), second);
    // Unbinds through the cache before deleting, so it does not go on holding a name that no
    // longer exists.
    GlStateCache::BindVertexArray(0);
    glDeleteVertexArrays(1, &second);
}

TEST_F(GlStateCacheTest, ANewDeviceStartsFromGlsDefaults) {
    GlStateCache::DepthMask(false);
    GlStateCache::Enable(GL_BLEND, true);
    // The old display must be gone before the new one opens; a plain assignment would create the
    // second while the first still exists.
    display_.reset();
    display_ = OpenDisplay();
    ASSERT_TRUE(display_);
    // The new context writes depth and does not blend: asking for the old values must reach it.
    GlStateCache::DepthMask(false);
    GlStateCache::Enable(GL_BLEND, true);
    // Both states are read from GL, because a cache that kept the old device's values would skip
    // the two calls above and still look consistent.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
}

}  // namespace
