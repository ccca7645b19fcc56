#include "engine/platform/GlDebug.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <string_view>

namespace eng {
namespace {

int gErrorCount = 0;

const char* SourceText(GLenum source) {
    switch (source) {
        case GL_DEBUG_SOURCE_API:
            return "API";
        case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
            return "window system";
        case GL_DEBUG_SOURCE_SHADER_COMPILER:
            return "shader compiler";
        case GL_DEBUG_SOURCE_THIRD_PARTY:
            return "third party";
        case GL_DEBUG_SOURCE_APPLICATION:
            return "application";
        default:
            return "other";
    }
}

// Output is synchronous, so this runs on the thread that made the failing call: the main thread.
void GLAPIENTRY OnDebugMessage(GLenum source, GLenum /*type*/, GLuint id, GLenum severity, GLsizei length,
                               const GLchar* message, const void* /*user*/) {
    if (severity != GL_DEBUG_SEVERITY_HIGH) return;
    ++gErrorCount;
    const std::string_view text =
        length >= 0 ? std::string_view(message, static_cast<size_t>(length)) : std::string_view(message);
    Log::Error(fmt::format("GL ({}, id {}): {}", SourceText(source), id, text));
}

}  // namespace

void GlDebug::Install() {
    if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_KHR_debug")) return;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnDebugMessage, nullptr);
    // Only the messages that mean a real fault reach the callback; the rest would cost time for nothing.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_HIGH, 0, nullptr, GL_TRUE);
}

int GlDebug::ErrorCount() {
    return gErrorCount;
}

}  // namespace eng
