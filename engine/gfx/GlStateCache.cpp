/*
 * Keeps a shadow copy of the OpenGL state that draws change and issues a GL call only when the
 * wanted value differs from the remembered one. The setters reach the copy through C(), which
 * wipes it when the device generation changes, and most compare and record through Same(). The
 * copy is right only while the same state is not changed by direct GL calls. Code that deletes a
 * program or vertex array must call the matching Forget function, because GL may hand the same
 * name out again.
 */
#include "engine/gfx/GlStateCache.h"

#include "engine/gfx/GraphicsDevice.h"

#include <epoxy/gl.h>

#include <array>

namespace eng {

namespace {

// -1: not known (set once directly to learn it).
struct Cached {
    // Starts at the largest 64-bit value so that the first C() call sees a different generation
    // and fills the arrays with -1.
    std::uint64_t generation = ~std::uint64_t{0};
    std::array<int, 5> capabilities{};
    std::array<long long, 4> blendFunc{};
    long long blendEquation = -1;
    long long cullFace = -1;
    long long depthFunc = -1;
    int depthMask = -1;
    // The long long fields can hold any 32-bit GL value, so -1 never equals a real one.
    long long colorMask = -1;
    // Any float is a legal offset, so a separate flag marks the pair as unknown.
    bool offsetKnown = false;
    float offset[2] = {0.0f, 0.0f};
    long long program = -1;
    long long vao = -1;
    std::uint64_t calls = 0;
    std::uint64_t spared = 0;
};

Cached& C() {
    static Cached c;
    if (c.generation != GraphicsDevice::Generation()) {
        // The counters are carried over the reset, so they keep growing across device generations.
        const std::uint64_t calls = c.calls;
        const std::uint64_t spared = c.spared;
        c = Cached{};
        c.generation = GraphicsDevice::Generation();
        c.capabilities.fill(-1);
        c.blendFunc.fill(-1);
        c.calls = calls;
        c.spared = spared;
    }
    return c;
}

int Slot(unsigned capability) {
    switch (capability) {
        case GL_BLEND:
            return 0;
        case GL_CULL_FACE:
            return 1;
        case GL_DEPTH_TEST:
            return 2;
        case GL_SCISSOR_TEST:
            return 3;
        case GL_POLYGON_OFFSET_FILL:
            return 4;
        default:
            return -1;
    }
}

// True when the value is already set (counted as spared); otherwise remembers it and counts the call.
template <typename T, typename V>
bool Same(T& slot, V value) {
    Cached& c = C();
    if (slot == static_cast<T>(value)) {
        ++c.spared;
        return true;
    }
    slot = static_cast<T>(value);
    ++c.calls;
    return false;
}

}  // namespace

void GlStateCache::Enable(unsigned capability, bool on) {
    const int slot = Slot(capability);
    // An unlisted capability has slot -1 and skips Same(), so its GL call is made every time and
    // is not counted.
    if (slot >= 0 && Same(C().capabilities[static_cast<std::size_t>(slot)], on ? 1 : 0)) return;
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void GlStateCache::BlendFunc(unsigned srcColor, unsigned dstColor, unsigned srcAlpha, unsigned dstAlpha) {
    Cached& c = C();
    const std::array<long long, 4> want = {srcColor, dstColor, srcAlpha, dstAlpha};
    if (c.blendFunc == want) {
        ++c.spared;
        return;
    }
    c.blendFunc = want;
    ++c.calls;
    glBlendFuncSeparate(srcColor, dstColor, srcAlpha, dstAlpha);
}

void GlStateCache::BlendEquation(unsigned op) {
    if (Same(C().blendEquation, op)) return;
    glBlendEquation(op);
}

void GlStateCache::CullFace(unsigned face) {
    if (Same(C().cullFace, face)) return;
    glCullFace(face);
}

void GlStateCache::DepthFunc(unsigned func) {
    if (Same(C().depthFunc, func)) return;
    glDepthFunc(func);
}

void GlStateCache::DepthMask(bool write) {
    if (Same(C().depthMask, write ? 1 : 0)) return;
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void GlStateCache::ColorMask(unsigned mask) {
    // Bits above alpha are dropped first, so 0xFF and 15 compare as equal; 5 would write red and
    // blue only.
    mask &= 15u;
    if (Same(C().colorMask, mask)) return;
    glColorMask((mask & 1u) != 0, (mask & 2u) != 0, (mask & 4u) != 0, (mask & 8u) != 0);
}

void GlStateCache::ColorMaskOn(unsigned buffer) {
    Cached& c = C();
    ++c.calls;
    glColorMaski(buffer, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // If all buffers were at 15, they still are. After ColorMask(0), though, this buffer differs
    // from the others, so the value becomes unknown and the next ColorMask call reaches GL.
    if (c.colorMask != 15) c.colorMask = -1;
}

void GlStateCache::PolygonOffset(float slope, float bias) {
    Cached& c = C();
    if (c.offsetKnown && c.offset[0] == slope && c.offset[1] == bias) {
        ++c.spared;
        return;
    }
    c.offsetKnown = true;
    c.offset[0] = slope;
    c.offset[1] = bias;
    ++c.calls;
    glPolygonOffset(slope, bias);
}

void GlStateCache::UseProgram(unsigned program) {
    if (Same(C().program, program)) return;
    glUseProgram(program);
}

void GlStateCache::BindVertexArray(unsigned vao) {
    if (Same(C().vao, vao)) return;
    glBindVertexArray(vao);
}

void GlStateCache::ForgetProgram(unsigned program) {
    Cached& c = C();
    if (c.program == static_cast<long long>(program)) c.program = -1;
}

void GlStateCache::ForgetVertexArray(unsigned vao) {
    Cached& c = C();
    if (c.vao == static_cast<long long>(vao)) c.vao = -1;
}

std::uint64_t GlStateCache::Calls() {
    return C().calls;
}

std::uint64_t GlStateCache::Spared() {
    return C().spared;
}

}  // namespace eng
