// The floor the game's frame is measured against: a bare-GL program on the same headless display that
// does the least a pixel-art frame must do. Per frame it clears a low-resolution colour and depth target,
// draws the given number of triangles in the given number of draws into it (one matrix uniform per draw,
// depth tested, flat coloured), then stretches that target over the whole screen with one point-sampling
// full-screen triangle and flushes. No engine code runs in the frame; only the display (the EGL context and
// offscreen framebuffer the game uses too) comes from the engine.
//
//   skimmer-gl-floor [--size WxH] [--art WxH] [--frames N] [--draws D] [--triangles T]
//
// bench/measure-game.sh reads the game's own draw and triangle counts from its frame report and runs this
// with them, timing it the same way as the game.

#include "engine/platform/Display.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    int width = 1280;
    int height = 720;
    int artWidth = 322;
    int artHeight = 182;
    int frames = 300;
    int draws = 62;
    int triangles = 23000;
};

bool ParseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) return false;
        bool ok = true;
        if (arg == "--size") {
            ok = ParseSize(value, o.width, o.height);
        } else if (arg == "--art") {
            ok = ParseSize(value, o.artWidth, o.artHeight);
        } else if (arg == "--frames") {
            o.frames = std::atoi(value);
        } else if (arg == "--draws") {
            o.draws = std::atoi(value);
        } else if (arg == "--triangles") {
            o.triangles = std::atoi(value);
        } else {
            return false;
        }
        if (!ok) return false;
        ++i;
    }
    return o.frames > 0 && o.draws > 0 && o.triangles >= o.draws;
}

GLuint Compile(GLenum kind, const char* code) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &code, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "skimmer-gl-floor: shader: %s\n", log);
        std::exit(1);
    }
    return shader;
}

GLuint Program(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::fprintf(stderr, "skimmer-gl-floor: the program does not link\n");
        std::exit(1);
    }
    return program;
}

constexpr const char* kSceneVertex = R"(#version 450 core
layout(location = 0) in vec3 position;
uniform mat4 _ObjectToClip;
void main() { gl_Position = _ObjectToClip * vec4(position, 1.0); }
)";
constexpr const char* kSceneFragment = R"(#version 450 core
out vec4 color;
void main() { color = vec4(0.2, 0.5, 0.8, 1.0); }
)";
constexpr const char* kUpscaleVertex = R"(#version 450 core
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kUpscaleFragment = R"(#version 450 core
uniform sampler2D _Source;
in vec2 uv;
out vec4 color;
void main() {
    ivec2 size = textureSize(_Source, 0);
    color = texelFetch(_Source, clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1), 0);
}
)";

// The triangles as a grid of quads over clip space, split into `draws` runs of whole triangles: every art
// pixel is covered about once, as by a scene without much overdraw.
std::vector<float> GridTriangles(int triangles) {
    int columns = 1;
    while (2 * columns * columns < triangles) ++columns;
    std::vector<float> v;
    v.reserve(static_cast<std::size_t>(triangles) * 9);
    const float step = 2.0f / static_cast<float>(columns);
    for (int t = 0; t < triangles; ++t) {
        const int quad = t / 2;
        const float x = -1.0f + static_cast<float>(quad % columns) * step;
        const float y = -1.0f + static_cast<float>(quad / columns % columns) * step;
        const float quadCorners[2][9] = {{x, y, 0, x + step, y, 0, x + step, y + step, 0},
                                         {x, y, 0, x + step, y + step, 0, x, y + step, 0}};
        v.insert(v.end(), quadCorners[t % 2], quadCorners[t % 2] + 9);
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: skimmer-gl-floor [--size WxH] [--art WxH] [--frames N] [--draws D] "
                     "[--triangles T]   (T >= D >= 1)\n");
        return 2;
    }
    std::string error;
    auto display = eng::Display::Create({eng::DisplayMode::Headless, o.width, o.height, "floor"}, &error);
    if (!display) {
        std::fprintf(stderr, "skimmer-gl-floor: %s\n", error.c_str());
        return 1;
    }

    // The low-resolution target, as the game's colour and depth buffers.
    GLuint color = 0;
    GLuint depth = 0;
    GLuint target = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &color);
    glTextureStorage2D(color, 1, GL_RGBA16F, o.artWidth, o.artHeight);
    glCreateTextures(GL_TEXTURE_2D, 1, &depth);
    glTextureStorage2D(depth, 1, GL_DEPTH_COMPONENT32F, o.artWidth, o.artHeight);
    glCreateFramebuffers(1, &target);
    glNamedFramebufferTexture(target, GL_COLOR_ATTACHMENT0, color, 0);
    glNamedFramebufferTexture(target, GL_DEPTH_ATTACHMENT, depth, 0);

    const std::vector<float> vertices = GridTriangles(o.triangles);
    GLuint buffer = 0;
    GLuint vao = 0;
    GLuint emptyVao = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                         0);
    glCreateVertexArrays(1, &vao);
    glVertexArrayVertexBuffer(vao, 0, buffer, 0, 3 * sizeof(float));
    glEnableVertexArrayAttrib(vao, 0);
    glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao, 0, 0);
    glCreateVertexArrays(1, &emptyVao);
    const GLuint scene = Program(kSceneVertex, kSceneFragment);
    const GLuint upscale = Program(kUpscaleVertex, kUpscaleFragment);
    const GLint matrix = glGetUniformLocation(scene, "_ObjectToClip");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    for (int frame = 0; frame < o.frames; ++frame) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glViewport(0, 0, o.artWidth, o.artHeight);
        const float clearColor[4] = {0, 0, 0, 1};
        const float far = 1.0f;
        glClearNamedFramebufferfv(target, GL_COLOR, 0, clearColor);
        glClearNamedFramebufferfv(target, GL_DEPTH, 0, &far);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glUseProgram(scene);
        glBindVertexArray(vao);
        for (int d = 0; d < o.draws; ++d) {
            const int first = o.triangles * d / o.draws;
            const int last = o.triangles * (d + 1) / o.draws;
            glUniformMatrix4fv(matrix, 1, GL_FALSE, identity);
            glDrawArrays(GL_TRIANGLES, first * 3, (last - first) * 3);
        }
        glDisable(GL_DEPTH_TEST);
        display->BindDefaultFramebuffer();
        glUseProgram(upscale);
        glBindTextureUnit(0, color);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        display->Present();
    }
    glFinish();
    return 0;
}
