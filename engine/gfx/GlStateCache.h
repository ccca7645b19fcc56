#pragma once

#include <cstdint>

namespace eng {

// The GL state the draws set, as last set through here, so that a draw leaves alone what the one before it
// already set. Everything in engine/gfx that changes this state goes through these calls; a new device
// (context) starts from GL's defaults. GL thread only.
class GlStateCache {
public:
    // Capabilities that are kept: GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST,
    // GL_POLYGON_OFFSET_FILL. Any other capability is set directly.
    static void Enable(unsigned capability, bool on);
    static void BlendFunc(unsigned srcColor, unsigned dstColor, unsigned srcAlpha, unsigned dstAlpha);
    static void BlendEquation(unsigned op);
    static void CullFace(unsigned face);
    static void DepthFunc(unsigned func);
    static void DepthMask(bool write);
    // The colour write mask of every draw buffer; bit 0 red .. bit 3 alpha.
    static void ColorMask(unsigned mask);
    // One draw buffer's write mask set on (for its clear): the mask of all buffers is no longer one value.
    static void ColorMaskOn(unsigned buffer);
    static void PolygonOffset(float slope, float bias);
    static void UseProgram(unsigned program);
    static void BindVertexArray(unsigned vao);
    // Names about to be deleted: a later object given the same name is not taken for bound.
    static void ForgetProgram(unsigned program);
    static void ForgetVertexArray(unsigned vao);
    // GL calls made since the device started, and those the cache spared (for benches and tests).
    static std::uint64_t Calls();
    static std::uint64_t Spared();
};

}  // namespace eng
