#pragma once
// The program's drawing surface and OS event pump: an SDL window with an OpenGL 4.5 core context, an EGL
// context rendering into an offscreen framebuffer (headless runs), or no GPU at all (simulation only).
// One Display exists at a time; it is created and used on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class DisplayMode { NoGpu, Headless, Window };

struct DisplayOptions {
    DisplayMode mode = DisplayMode::Window;
    int width = 1280;  // pixels; the window's initial size or the offscreen framebuffer's size
    int height = 720;
    std::string title = "Skimmer";
};

// What the application lifecycle reports besides quitting: the window was minimised/restored (or, in any
// mode, SIGUSR1/SIGUSR2 arrived, the test seam for pausing), or it lost/gained keyboard focus.
enum class LifecycleEvent { Pause, Resume, FocusLost, FocusGained };

class Display {
public:
    // Null, with a message in *error (when given), if the mode cannot be set up. Also installs the
    // SIGINT/SIGTERM handlers that make PumpEvents return false. Fails when another Display is alive.
    static std::unique_ptr<Display> Create(const DisplayOptions& options, std::string* error);

    // True when a window can be opened: DISPLAY or WAYLAND_DISPLAY is set and SDL's video subsystem starts.
    static bool DisplayServerAvailable();

    // The live display, or null.
    static Display* Current();

    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    DisplayMode Mode() const { return mode_; }
    bool HasGpu() const { return mode_ != DisplayMode::NoGpu; }

    // Drawable size in pixels: the window's (follows resizes) or the offscreen framebuffer's.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Polls the OS events, hands each raw SDL_Event to the handlers, tracks resizes and lifecycle changes.
    // Returns false once quitting was asked: the window was closed, SDL_QUIT, SIGINT/SIGTERM, RequestQuit()
    // or Application::Quit(). A second SIGINT/SIGTERM before the program ends kills it the default way.
    bool PumpEvents();
    bool QuitRequested() const;
    void RequestQuit();

    // Handlers receive a `const SDL_Event*` (modules that include SDL cast it). Returns a token for removal.
    // Adding or removing handlers from inside a handler is safe.
    int AddEventHandler(std::function<void(const void* sdlEvent)> handler);
    void RemoveEventHandler(int token);
    int AddLifecycleHandler(std::function<void(LifecycleEvent)> handler);
    void RemoveLifecycleHandler(int token);

    // Makes this display's GL context current on the calling thread (no-op without a GPU).
    void MakeCurrent();
    // Binds the final image's framebuffer for drawing: the window's (0) or the offscreen one.
    void BindDefaultFramebuffer();
    // GL name of that framebuffer (0 for the window and without a GPU).
    unsigned DefaultFramebuffer() const { return fbo_; }

    // Clears colour and depth of the final framebuffer. The colour is linear; the framebuffer stores it
    // sRGB-encoded (GL_FRAMEBUFFER_SRGB is on), so a clear to 0.5 reads back as 188, 0.214 as 128.
    void Clear(float r, float g, float b, float a);
    // The same clear, done only once something needs the old content: the frame starts with it asked for,
    // a draw that covers the whole picture drops the colour part (DiscardClear), and whatever is still asked
    // for is done when the framebuffer is drawn into with its content kept, read or shown (ResolveClear).
    // The clear colour is linear, as for Clear.
    void RequestClear(float r, float g, float b, float a);
    void DiscardClear(bool color, bool depth);
    // Keeps the bound framebuffer and viewport.
    void ResolveClear(bool color, bool depth);
    bool ClearPending(bool color, bool depth) const;
    // Shows the frame: swaps the window's buffers (v-synced when enabled) or flushes the offscreen work.
    void Present();

    // The final image as RGBA8, top row first, width*height*4 bytes: the stored (sRGB-encoded) values.
    // In a window this reads the back buffer, so call it after drawing and before Present().
    // False without a GPU or on a GL error.
    bool ReadPixels(std::vector<uint8_t>& rgba);
    // ReadPixels written as a PNG file. False (and an error logged) when reading or writing fails.
    bool SaveScreenshot(const std::string& pngPath);

    // Window only: fullscreen at the desktop's resolution, or back to the windowed size (no-op otherwise).
    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const { return fullscreen_; }
    // Window only: the windowed size in screen coordinates (applied at once unless fullscreen).
    void SetWindowSize(int width, int height);
    // Swap interval (0 off, 1 every vertical blank, 2 every second one); window only. False if refused.
    bool SetSwapInterval(int interval);
    // The desktop's size in pixels and refresh rate in Hz (window mode), else the drawable size and 60.
    void DesktopMode(int& width, int& height, int& refreshRate) const;
    // Dots per inch of the display the window is on; 96 when unknown or without a window.
    float Dpi() const;

    // "4.5 (Core Profile) Mesa 22.3.6" and "llvmpipe (LLVM 15.0.6, 256 bits)"; empty without a GPU.
    const std::string& GlVersion() const { return glVersion_; }
    const std::string& GlRenderer() const { return glRenderer_; }

private:
    struct Impl;
    explicit Display(DisplayMode mode);

    bool InitSdl(std::string* error);
    bool InitWindow(const DisplayOptions& options, std::string* error);
    bool InitHeadless(std::string* error);
    bool InitGlState(std::string* error);
    void HandleEvent(const void* sdlEvent);
    void RaiseLifecycle(LifecycleEvent event);
    void UpdateDrawableSize();

    DisplayMode mode_;
    bool pendingColorClear_ = false;
    bool pendingDepthClear_ = false;
    float pendingClearColor_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    void ClearBuffers(bool color, bool depth, const float* rgba);
    int width_ = 0;
    int height_ = 0;
    unsigned fbo_ = 0;
    bool fullscreen_ = false;
    bool quit_ = false;
    bool paused_ = false;
    std::string glVersion_;
    std::string glRenderer_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
