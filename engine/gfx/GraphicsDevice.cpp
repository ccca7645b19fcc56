#include "engine/gfx/GraphicsDevice.h"

#include "engine/platform/Display.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstring>
#include <string>

namespace eng {
namespace {

// Which GL context the GPU objects belong to. A Display destroyed and another created may reuse the same
// address, so the context is recognised by a labelled sentinel texture made in it: a new context does not
// know the sentinel's name (or knows it without the label).
struct DeviceState {
    const Display* display = nullptr;
    std::uint64_t generation = 0;
    GLuint sentinel = 0;
    std::string label;
    std::string renderer;
};

DeviceState& State() {
    static DeviceState* state = new DeviceState;  // leaked: textures freed at exit still ask
    return *state;
}

bool SentinelValid(const DeviceState& s) {
    if (s.sentinel == 0 || glIsTexture(s.sentinel) == GL_FALSE) return false;
    char buffer[64] = {};
    GLsizei length = 0;
    glGetObjectLabel(GL_TEXTURE, s.sentinel, sizeof(buffer), &length, buffer);
    return static_cast<std::size_t>(length) == s.label.size() &&
           std::memcmp(buffer, s.label.data(), s.label.size()) == 0;
}

void AdoptContext(DeviceState& s, const Display* display) {
    static std::uint64_t counter = 0;
    s.display = display;
    s.generation = ++counter;
    s.label = fmt::format("skimmer-gfx-context-{}", s.generation);
    glCreateTextures(GL_TEXTURE_2D, 1, &s.sentinel);
    glTextureStorage2D(s.sentinel, 1, GL_RGBA8, 1, 1);
    glObjectLabel(GL_TEXTURE, s.sentinel, static_cast<GLsizei>(s.label.size()), s.label.data());
    const GLubyte* renderer = glGetString(GL_RENDERER);
    s.renderer = renderer ? reinterpret_cast<const char*>(renderer) : "";
}

}  // namespace

bool GraphicsDevice::Available() {
    const Display* display = Display::Current();
    if (display == nullptr || !display->HasGpu()) return false;
    DeviceState& s = State();
    if (s.display != display || !SentinelValid(s)) AdoptContext(s, display);
    return true;
}

namespace {
std::uint64_t textureDeletions = 0;
}  // namespace

void GraphicsDevice::NoteTextureDeleted() {
    ++textureDeletions;
}

std::uint64_t GraphicsDevice::TextureDeletions() {
    return textureDeletions;
}

std::uint64_t GraphicsDevice::Generation() {
    return State().generation;
}

const char* GraphicsDevice::Renderer() {
    return Available() ? State().renderer.c_str() : "";
}

}  // namespace eng
