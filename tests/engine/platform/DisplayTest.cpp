/*
 * Checks Display without a GPU, headless and in a window. A test creates one display, drives it
 * with Clear, Present and PumpEvents, and then looks at the pixels, the reported size or whether
 * the loop should end. Only one display can exist at a time, so the unique_ptr in each test has to
 * release its display before the next Create. Pixel tests first ask for an EGL device through
 * ASSERT_EGL, and window tests are skipped without a display server.
 */
#include "engine/platform/Display.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using eng::Display;
using eng::DisplayMode;
using eng::DisplayOptions;
using eng::LifecycleEvent;

namespace {

// Headless contexts need an EGL driver; machines without one skip the pixel tests.
std::unique_ptr<Display> MakeHeadless(int width, int height) {
    std::string error;
    auto display = Display::Create(DisplayOptions{DisplayMode::Headless, width, height, "test"}, &error);
    // ADD_FAILURE records the reason but does not stop the test, so callers still have to assert
    // that the pointer is not null.
    if (!display) ADD_FAILURE() << "no headless context: " << error;
    return display;
}

bool HeadlessAvailable() {
    // The static keeps the answer, so the probe runs once per process. Its display is destroyed
    // before the lambda returns and so does not block the one the test creates.
    static const bool available = [] {
        std::string error;
        return Display::Create(DisplayOptions{DisplayMode::Headless, 8, 8, "probe"}, &error) != nullptr;
    }();
    return available;
}

// This is a macro because ASSERT_TRUE returns from the function it stands in. Inside a helper it
// would end the helper alone and the test would run on.
#define ASSERT_EGL() ASSERT_TRUE(HeadlessAvailable()) << "no EGL device for a headless OpenGL 4.5 context"

using platform_test::EnvGuard;

fs::path TempFolder(const std::string& name) {
    const fs::path folder = fs::path(SKIMMER_TEST_TMP) / "DisplayTest" / name;
    // Emptied first, so that a file from an earlier run cannot pass for a result of this one. Each
    // test therefore needs a folder name of its own.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace

TEST(DisplayTest, NoGpuDisplayHasSizeButNoPixels) {
    std::string error;
    auto display = Display::Create(DisplayOptions{DisplayMode::NoGpu, 640, 360, "test"}, &error);
    ASSERT_NE(display, nullptr) << error;
    EXPECT_EQ(Display::Current(), display.get());
    EXPECT_FALSE(display->HasGpu());
    EXPECT_EQ(display->Width(), 640);
    EXPECT_EQ(display->Height(), 360);
    // Drawing calls have to be harmless without a GPU, while calls that must deliver pixels report
    // false.
    display->Clear(1, 0, 0, 1);
    display->Present();
    std::vector<uint8_t> pixels;
    EXPECT_FALSE(display->ReadPixels(pixels));
    // The failed screenshot is expected, so its error is kept out of the test output.
    eng::Log::SetQuiet(true);
    EXPECT_FALSE(display->SaveScreenshot((TempFolder("NoGpu") / "shot.png").string()));
    eng::Log::SetQuiet(false);
    EXPECT_TRUE(display->PumpEvents());
    display->RequestQuit();
    EXPECT_FALSE(display->PumpEvents());
    display.reset();
    // Current gives out a plain pointer, so it has to become null together with the display.
    EXPECT_EQ(Display::Current(), nullptr);
}

TEST(DisplayTest, CreateRefusesBadSizesAndASecondDisplay) {
    // One bad side is enough: a width of 0, a height of -1 and a width of 20000 are each refused.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{20000, 10}}) {
        std::string error;
        EXPECT_EQ(Display::Create(DisplayOptions{DisplayMode::NoGpu, w, h, "bad"}, &error), nullptr);
        EXPECT_NE(error.find("size"), std::string::npos) << error;
    }
    std::string error;
    auto first = Display::Create(DisplayOptions{DisplayMode::NoGpu, 32, 32, "one"}, &error);
    ASSERT_NE(first, nullptr) << error;
    // The first display is still alive, so this fails, and the failure must not change what
    // Current returns.
    EXPECT_EQ(Display::Create(DisplayOptions{DisplayMode::NoGpu, 32, 32, "two"}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Display::Current(), first.get());
}

TEST(DisplayTest, TerminationSignalsEndTheLoop) {
    for (int sig : {SIGINT, SIGTERM}) {
        std::string error;
        auto display = Display::Create(DisplayOptions{DisplayMode::NoGpu, 32, 32, "signals"}, &error);
        ASSERT_NE(display, nullptr) << error;
        // A new display starts without a quit request, so the SIGINT of the first pass does not
        // end the second.
        EXPECT_TRUE(display->PumpEvents());
        // The handler has run by the time raise returns, so QuitRequested is true without a pump.
        // With no handler in place, the signal would end the test process itself.
        std::raise(sig);
        EXPECT_TRUE(display->QuitRequested());
        EXPECT_FALSE(display->PumpEvents());
        // The request is not used up by the first pump, so a loop that asks again is still told to
        // stop.
        EXPECT_FALSE(display->PumpEvents());
    }
}

TEST(DisplayTest, UserSignalsPauseAndResumeOnce) {
    std::string error;
    auto display = Display::Create(DisplayOptions{DisplayMode::NoGpu, 32, 32, "lifecycle"}, &error);
    ASSERT_NE(display, nullptr) << error;
    std::vector<LifecycleEvent> seen;
    const int token = display->AddLifecycleHandler([&](LifecycleEvent e) { seen.push_back(e); });
    std::raise(SIGUSR2);  // a resume while running is not a change
    // Each signal gets its own pump, so it is dealt with before the next one arrives and the two
    // cannot merge.
    display->PumpEvents();
    std::raise(SIGUSR1);
    display->PumpEvents();
    std::raise(SIGUSR1);
    display->PumpEvents();
    std::raise(SIGUSR2);
    display->PumpEvents();
    // Four signals give two events, because the first SIGUSR2 and the second SIGUSR1 ask for the
    // state the display is already in.
    EXPECT_EQ(seen, (std::vector<LifecycleEvent>{LifecycleEvent::Pause, LifecycleEvent::Resume}));
    display->RemoveLifecycleHandler(token);
    // This pause finds no handler any more, and the pump still returns true afterwards, as a pause
    // is not a request to quit.
    std::raise(SIGUSR1);
    display->PumpEvents();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(display->PumpEvents());
}

TEST(DisplayTest, RawEventsReachHandlersAndQuitEventEndsTheLoop) {
    std::string error;
    auto display = Display::Create(DisplayOptions{DisplayMode::NoGpu, 32, 32, "events"}, &error);
    ASSERT_NE(display, nullptr) << error;
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) GTEST_SKIP() << "SDL events unavailable";
    // Other SDL events reach the handlers as well, so a type registered for this test keeps them
    // out of the count.
    const Uint32 userType = SDL_RegisterEvents(1);
    std::vector<int> calls;
    // Declared before the first handler, which captures it by reference. The token is filled in
    // below, before any event is dispatched.
    int second = 0;
    const int first = display->AddEventHandler([&](const void* raw) {
        const auto* event = static_cast<const SDL_Event*>(raw);
        if (event->type != userType) return;
        calls.push_back(1);
        display->RemoveEventHandler(second);  // removing another handler mid-dispatch skips it
    });
    second = display->AddEventHandler([&](const void* raw) {
        if (static_cast<const SDL_Event*>(raw)->type == userType) calls.push_back(2);
    });
    SDL_Event event{};
    event.type = userType;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_TRUE(display->PumpEvents());
    EXPECT_EQ(calls, std::vector<int>{1});
    display->RemoveEventHandler(first);
    // Both handlers are gone by now, so the same event adds nothing to calls.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    display->PumpEvents();
    EXPECT_EQ(calls, std::vector<int>{1});

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(display->PumpEvents());
}

TEST(DisplayTest, NoDisplayServerWithoutDisplayVariables) {
    EnvGuard x11("DISPLAY");
    EnvGuard wayland("WAYLAND_DISPLAY");
    // The guards are made before this, while the variables still have the values to be put back.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(Display::DisplayServerAvailable());
}

TEST(DisplayTest, HeadlessContextIsGl45WithComputeShaders) {
    ASSERT_EGL();
    auto display = MakeHeadless(16, 8);
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->HasGpu());
    // A headless display draws into a framebuffer object of its own, so the id is not 0 as it is
    // for a window.
    EXPECT_NE(display->DefaultFramebuffer(), 0u);
    // epoxy gives the version as ten times the major number plus the minor one, so 4.5 is 45.
    EXPECT_GE(epoxy_gl_version(), 45) << display->GlVersion();
    EXPECT_FALSE(display->GlRenderer().empty());

    // A compute shader that really runs: each invocation writes its index times two.
    const char* source = R"(#version 450
        layout(local_size_x = 8) in;
        layout(std430, binding = 0) buffer Out { uint values[]; };
        void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 2u; })";
    GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    ASSERT_EQ(compiled, GL_TRUE);
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, 16 * sizeof(GLuint), nullptr, GL_MAP_READ_BIT);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
    glUseProgram(program);
    // Two groups of 8 invocations fill the 16 values. Invocation 9, the second one of the second
    // group, writes 18.
    glDispatchCompute(2, 1, 1);
    // Shader writes to a buffer are not ordered with later reads. Without this barrier the read
    // below could return values from before the dispatch.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    std::vector<GLuint> values(16);
    glGetNamedBufferSubData(buffer, 0, 16 * sizeof(GLuint), values.data());
    for (GLuint i = 0; i < 16; ++i) EXPECT_EQ(values[i], i * 2) << i;
    // The objects are deleted while the display still lives, because its context goes with it at
    // the end of the test.
    glUseProgram(0);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    glDeleteShader(shader);
}

// Clear takes linear colour; the sRGB framebuffer stores it encoded, alpha stays linear.
struct ClearCase {
    float linear;
    int encoded;
    float alpha;
    int alphaByte;
};

class DisplayClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(DisplayClearTest, ClearReadsBackSrgbEncoded) {
    ASSERT_EGL();
    const ClearCase c = GetParam();
    auto display = MakeHeadless(7, 5);  // odd width: rows are not 4-byte multiples
    ASSERT_NE(display, nullptr);
    display->Clear(c.linear, 0.0f, 1.0f, c.alpha);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(display->ReadPixels(pixels));
    ASSERT_EQ(pixels.size(), 7u * 5u * 4u);
    // Green and blue sit at the ends of the curve, where encoding changes nothing, so they are
    // compared exactly. Red and alpha may be off by one from rounding.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_NEAR(pixels[i], c.encoded, 1) << "pixel " << i / 4;
        EXPECT_EQ(pixels[i + 1], 0);
        EXPECT_EQ(pixels[i + 2], 255);
        EXPECT_NEAR(pixels[i + 3], c.alphaByte, 1);
    }
}

// Linear 0.5 encodes to 1.055 * 0.5^(1/2.4) - 0.055 = about 0.735, which is 188 of 255. Linear
// 0.2140411 encodes to 0.5 and so to 128. An alpha of 0.5 also gives 128, since it skips the
// curve.
INSTANTIATE_TEST_SUITE_P(Values, DisplayClearTest,
                         ::testing::Values(ClearCase{0.5f, 188, 1.0f, 255},
                                           ClearCase{0.2140411f, 128, 0.5f, 128}, ClearCase{0.0f, 0, 0.0f, 0},
                                           ClearCase{1.0f, 255, 1.0f, 255}));

TEST(DisplayTest, ReadPixelsReturnsTopRowFirst) {
    ASSERT_EGL();
    auto display = MakeHeadless(4, 6);
    ASSERT_NE(display, nullptr);
    display->Clear(0, 0, 0, 1);
    // GL's origin is the lower left: paint the upper two rows white.
    glEnable(GL_SCISSOR_TEST);
    // Rows 4 and 5 counted from the bottom are rows 0 and 1 of the array that ReadPixels fills.
    glScissor(0, 4, 4, 2);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(display->ReadPixels(pixels));
    for (int y = 0; y < 6; ++y) {
        const int expected = y < 2 ? 255 : 0;
        // A row has 4 pixels of 4 bytes, so row 2, the first black one, starts at byte 32. Only
        // the red byte is compared.
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixels[(y * 4 + x) * 4], expected) << "x " << x << " y " << y;
    }
}

// A requested clear waits: it is done when the picture is read (or shown), unless a draw that covers the
// whole picture dropped it first; its colour and depth parts go separately, and the bound framebuffer and
// viewport survive it.
TEST(DisplayTest, ARequestedClearIsDoneWhenNeededAndDroppedWhenCovered) {
    ASSERT_EGL();
    auto display = MakeHeadless(4, 4);
    ASSERT_NE(display, nullptr);
    std::vector<uint8_t> pixels;
    // White comes first, so black pixels can only come from the requested clear.
    display->Clear(1, 1, 1, 1);
    display->RequestClear(0, 0, 0, 1);
    // The first argument stands for the colour part and the second for the depth part.
    EXPECT_TRUE(display->ClearPending(true, false));
    EXPECT_TRUE(display->ClearPending(false, true));
    ASSERT_TRUE(display->ReadPixels(pixels));
    EXPECT_EQ(pixels[0], 0);  // done before reading
    EXPECT_FALSE(display->ClearPending(true, false));
    EXPECT_TRUE(display->ClearPending(false, true));  // reading needs no depth

    display->Clear(1, 1, 1, 1);
    display->RequestClear(0, 0, 0, 1);
    display->DiscardClear(true, false);  // a covering draw replaces every pixel
    // Nothing is drawn after the discard, so the white underneath must still be there. Black would
    // mean that the clear was done after all.
    ASSERT_TRUE(display->ReadPixels(pixels));
    EXPECT_EQ(pixels[0], 255);

    display->RequestClear(0, 0, 0, 1);
    glViewport(1, 1, 2, 2);
    // Resolves depth alone, under a viewport smaller than the picture. The viewport has to come
    // back unchanged and the colour part has to go on waiting.
    display->ResolveClear(false, true);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[2], 2);
    EXPECT_FALSE(display->ClearPending(false, true));
    EXPECT_TRUE(display->ClearPending(true, false));
    display->Present();  // a frame nobody drew shows the clear colour
    EXPECT_FALSE(display->ClearPending(true, false));
    ASSERT_TRUE(display->ReadPixels(pixels));
    EXPECT_EQ(pixels[0], 0);
}

TEST(DisplayTest, ClearIgnoresAndKeepsRendererWriteMasksAndScissor) {
    ASSERT_EGL();
    auto display = MakeHeadless(4, 4);
    ASSERT_NE(display, nullptr);
    // Red is masked off and the scissor is cut to one pixel, as drawing code may leave them. Clear
    // must still fill all 16 pixels and then put both settings back.
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    display->Clear(1, 1, 1, 1);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(display->ReadPixels(pixels));
    for (uint8_t value : pixels) EXPECT_EQ(value, 255);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
}

TEST(DisplayTest, ScreenshotIsADecodablePngOfTheFrame) {
    ASSERT_EGL();
    auto display = MakeHeadless(9, 4);
    ASSERT_NE(display, nullptr);
    // The channels get different values, 188, 128 and 0, so swapped channels would show in the
    // decoded file.
    display->Clear(0.5f, 0.2140411f, 0.0f, 1.0f);
    std::vector<uint8_t> frame;
    ASSERT_TRUE(display->ReadPixels(frame));
    const fs::path path = TempFolder("Screenshot") / "frame.png";
    ASSERT_TRUE(display->SaveScreenshot(path.string()));

    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument asks for four channels whatever the file holds, so the bytes can be
    // compared directly with the 9 * 4 * 4 = 144 bytes of the frame. Equal bytes also prove the
    // row order.
    stbi_uc* decoded = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, 9);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + width * height * 4), frame);
    stbi_image_free(decoded);
}

TEST(DisplayTest, ScreenshotIntoMissingFolderFailsAndSaysWhy) {
    ASSERT_EGL();
    auto display = MakeHeadless(4, 4);
    ASSERT_NE(display, nullptr);
    std::vector<std::string> errors;
    const int token = eng::Log::AddListener([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    // Quiet does not silence listeners: the error must still reach the one added above.
    eng::Log::SetQuiet(true);
    const fs::path path = TempFolder("MissingFolder") / "no" / "such" / "frame.png";
    EXPECT_FALSE(display->SaveScreenshot(path.string()));
    eng::Log::SetQuiet(false);
    // The listener refers to a local vector, so it is removed before the assertions, which can
    // leave the test early.
    eng::Log::RemoveListener(token);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("frame.png"), std::string::npos) << errors.front();
    EXPECT_FALSE(fs::exists(path));
}

TEST(DisplayTest, HeadlessDisplaysCanBeMadeOneAfterAnother) {
    ASSERT_EGL();
    for (int i = 0; i < 3; ++i) {
        // The display of one pass is destroyed before the next is created. The widths 8, 9 and 10
        // would reveal a size kept from the pass before; the last picture has 10 * 8 * 4 = 320
        // bytes.
        auto display = MakeHeadless(8 + i, 8);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->Width(), 8 + i);
        display->Clear(1, 1, 1, 1);
        display->Present();
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(display->ReadPixels(pixels));
        EXPECT_EQ(pixels.size(), static_cast<size_t>((8 + i) * 8 * 4));
    }
}

TEST(DisplayTest, WindowClearsAndReadsBack) {
    if (!Display::DisplayServerAvailable()) GTEST_SKIP() << "no display server";
    std::string error;
    auto display = Display::Create(DisplayOptions{DisplayMode::Window, 64, 48, "DisplayTest"}, &error);
    ASSERT_NE(display, nullptr) << error;
    EXPECT_EQ(display->DefaultFramebuffer(), 0u);
    EXPECT_GT(display->Width(), 0);
    EXPECT_TRUE(display->PumpEvents());
    display->Clear(0.5f, 0.5f, 0.5f, 1.0f);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(display->ReadPixels(pixels));
    // The expected size comes from the display and not from the 64 x 48 asked for, because the
    // drawable size of a window can differ from the request.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(display->Width() * display->Height() * 4));
    // Linear 0.5 reads back as 188, so the window's framebuffer encodes to sRGB just as the
    // headless one does.
    EXPECT_NEAR(pixels[0], 188, 1);
    display->Present();
}

TEST(DisplayTest, WindowSizeAndFullscreenUpdateTheDrawableSize) {
    if (!Display::DisplayServerAvailable()) GTEST_SKIP() << "no display server";
    std::string error;
    auto display = Display::Create(DisplayOptions{DisplayMode::Window, 64, 48, "DisplayTest"}, &error);
    ASSERT_NE(display, nullptr) << error;
    display->SetWindowSize(100, 80);
    // A size change can arrive as a window event, so events are pumped before the size is read.
    display->PumpEvents();
    EXPECT_EQ(display->Width(), 100);
    EXPECT_EQ(display->Height(), 80);

    int desktopWidth = 0;
    int desktopHeight = 0;
    int refresh = 0;
    // Asked before the switch, so that the fullscreen size is compared with the desktop as it was.
    display->DesktopMode(desktopWidth, desktopHeight, refresh);
    display->SetFullscreen(true);
    display->PumpEvents();
    EXPECT_TRUE(display->Fullscreen());
    EXPECT_EQ(display->Width(), desktopWidth);
    EXPECT_EQ(display->Height(), desktopHeight);
    // Leaving fullscreen has to bring back the 100 x 80 set above, not the 64 x 48 from creation.
    display->SetFullscreen(false);
    display->PumpEvents();
    EXPECT_FALSE(display->Fullscreen());
    EXPECT_EQ(display->Width(), 100);
    EXPECT_EQ(display->Height(), 80);
}

TEST(DisplayTest, ApplicationQuitEndsTheLoop) {
    std::string error;
    auto display = Display::Create(DisplayOptions{DisplayMode::NoGpu, 32, 32, "quit"}, &error);
    ASSERT_NE(display, nullptr) << error;
    EXPECT_TRUE(display->PumpEvents());
    eng::Application::Quit();
    EXPECT_FALSE(display->PumpEvents());
    // The quit request belongs to the application and outlives this display. If it stayed set,
    // PumpEvents would return false at once in later tests.
    eng::Application::ResetQuitRequest();
}
