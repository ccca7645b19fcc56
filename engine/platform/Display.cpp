/*
 * Creates the one display of the process and runs its events, clears, frame presentation and
 * screenshots. Create builds it in steps: SDL, then a GL context from a window or from EGL, then
 * shared GL state; a run without a GPU stops after SDL. Any failed step drops the half-built
 * object, and the destructor releases whatever handles are set. Signal handlers only set flags,
 * which PumpEvents turns into lifecycle calls or a quit on the loop's thread. Clears can be
 * requested early and are carried out only if something still needs them by ReadPixels, Present or
 * an explicit ResolveClear.
 */
#include "engine/platform/Display.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/GlDebug.h"
#include "engine/platform/Screen.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace eng {
namespace {

// Written by the signal handlers, read by PumpEvents. Lock-free atomics are async-signal-safe.
std::atomic<bool> gQuitSignal{false};
std::atomic<bool> gPauseSignal{false};
std::atomic<bool> gResumeSignal{false};
// A lock-based atomic could deadlock when a handler interrupts the thread that holds the lock, so
// the build stops on such a platform.
static_assert(std::atomic<bool>::is_always_lock_free);

// Set at the end of a successful Create and cleared by the destructor. It does not own the
// display; the caller's unique_ptr does.
Display* gCurrent = nullptr;

extern "C" void OnQuitSignal(int sig) {
    // A second signal while the loop has not yet wound down ends the process the ordinary way, so a hung
    // frame can still be interrupted.
    if (gQuitSignal.exchange(true)) {
        // The signal is blocked while its own handler runs, so the raised one stays pending and
        // takes its default action as soon as this handler returns. The flag is shared, so SIGINT
        // followed by SIGTERM also counts as a second request.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

extern "C" void OnPauseSignal(int sig) {
    if (sig == SIGUSR1) {
        gPauseSignal.store(true);
    } else {
        gResumeSignal.store(true);
    }
}

// The position in this list is also the index into Impl::oldActions, where the replaced action is
// kept for restoring.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGUSR1, SIGUSR2};

// Held by shared_ptr so that an event being delivered can keep its own copy of the list. The alive
// flag tells that copy when a handler has been removed in the meantime.
struct Handler {
    int token;
    std::function<void(const void*)> fn;
    bool alive = true;
};

struct LifecycleHandler {
    int token;
    std::function<void(LifecycleEvent)> fn;
    bool alive = true;
};

// A variable set to an empty string counts as not set.
bool HasDisplayServerVariable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

std::string EglErrorText(EGLint code) {
    return fmt::format("EGL error 0x{:04x}", static_cast<unsigned>(code));
}

// Looks for the name as a whole word in a space-separated list, because a plain substring search
// would also accept a longer extension name that merely contains it. A null list, which EGL
// returns when a query fails, counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

void SetError(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
}

}  // namespace

// Holds the SDL and EGL handles and the handler lists. A window run fills the SDL window and
// context, a headless run the EGL handles, and a run without a GPU neither; the null values tell
// the other methods which case they are in.
struct Display::Impl {
    uint32_t sdlSubsystems = 0;  // what this display started, so it stops only those
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;

    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    EGLSurface eglSurface = EGL_NO_SURFACE;  // only for the pbuffer fallback
    std::string eglPlatform;

    GLuint colorTexture = 0;

    // The last size outside fullscreen, in window units and not pixels, so that leaving fullscreen
    // can bring it back.
    int windowedWidth = 0;
    int windowedHeight = 0;

    std::vector<std::shared_ptr<Handler>> handlers;
    std::vector<std::shared_ptr<LifecycleHandler>> lifecycleHandlers;
    // Both handler lists draw from this counter, so a token is unique across them, and 0 is never
    // handed out.
    int nextToken = 1;

    struct sigaction oldActions[std::size(kSignals)] = {};
    bool signalsInstalled = false;

    void InstallSignals() {
        // Flags left over from an earlier display are cleared before the handlers go in; otherwise
        // an old quit signal would end the new run on its first pump.
        gQuitSignal.store(false);
        gPauseSignal.store(false);
        gResumeSignal.store(false);
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction action = {};
            action.sa_handler =
                (kSignals[i] == SIGINT || kSignals[i] == SIGTERM) ? OnQuitSignal : OnPauseSignal;
            sigemptyset(&action.sa_mask);
            // System calls interrupted by one of these signals are restarted where the system
            // allows it, instead of failing with EINTR.
            action.sa_flags = SA_RESTART;
            sigaction(kSignals[i], &action, &oldActions[i]);
        }
        signalsInstalled = true;
    }

    void RestoreSignals() {
        // The destructor also runs after a Create that failed before InstallSignals. Without this
        // check it would install the zeroed oldActions, which means resetting the signals to their
        // default actions.
        if (!signalsInstalled) return;
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &oldActions[i], nullptr);
        signalsInstalled = false;
    }

    // Tries one EGL display: initialise it and make a 4.5 core context current. Leaves nothing behind on
    // failure.
    bool TryEgl(EGLDisplay display, const char* platform, bool needsPbuffer, int width, int height,
                std::string& failure) {
        if (display == EGL_NO_DISPLAY) {
            failure += fmt::format("{}: no display; ", platform);
            return false;
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (eglInitialize(display, &major, &minor) == EGL_FALSE) {
            failure += fmt::format("{}: eglInitialize failed ({}); ", platform, EglErrorText(eglGetError()));
            return false;
        }
        // Shared exit for failures after eglInitialize. The display is terminated here because a
        // refused one is not stored, so the destructor would not know of it. Surfaces and contexts
        // already made must be destroyed by the caller first.
        auto fail = [&](const char* what) {
            failure += fmt::format("{}: {} ({}); ", platform, what, EglErrorText(eglGetError()));
            eglTerminate(display);
            return false;
        };
        // EGL contexts default to OpenGL ES, so desktop GL has to be selected before
        // eglCreateContext.
        if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) return fail("no desktop OpenGL");

        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        // Being current without a surface needs the driver's extension, and the caller can rule it
        // out by asking for a pbuffer.
        const bool surfaceless = HasExtension(extensions, "EGL_KHR_surfaceless_context") && !needsPbuffer;
        EGLConfig config = EGL_NO_CONFIG_KHR;
        // A config is needed in two cases: to create a pbuffer, or when the driver cannot make a
        // context without one. Otherwise config stays EGL_NO_CONFIG_KHR.
        if (!surfaceless || !HasExtension(extensions, "EGL_KHR_no_config_context")) {
            const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                               EGL_PBUFFER_BIT,
                                               EGL_RENDERABLE_TYPE,
                                               EGL_OPENGL_BIT,
                                               EGL_RED_SIZE,
                                               8,
                                               EGL_GREEN_SIZE,
                                               8,
                                               EGL_BLUE_SIZE,
                                               8,
                                               EGL_NONE};
            EGLint count = 0;
            if (eglChooseConfig(display, configAttributes, &config, 1, &count) == EGL_FALSE || count < 1) {
                return fail("no OpenGL pbuffer config");
            }
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            4,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            5,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT) return fail("no OpenGL 4.5 core context");
        EGLSurface surface = EGL_NO_SURFACE;
        if (!surfaceless) {
            // The surface is never drawn to; everything goes to the offscreen framebuffer.
            const EGLint surfaceAttributes[] = {EGL_WIDTH, std::max(width, 1), EGL_HEIGHT,
                                                std::max(height, 1), EGL_NONE};
            surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
            if (surface == EGL_NO_SURFACE) {
                eglDestroyContext(display, context);
                return fail("no pbuffer surface");
            }
        }
        // On failure, what was made is undone in reverse: surface, context, then the display
        // through fail.
        if (eglMakeCurrent(display, surface, surface, context) == EGL_FALSE) {
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            eglDestroyContext(display, context);
            return fail("cannot make the context current");
        }
        // The members are written only once everything has worked, so a failed attempt leaves them
        // empty for the next candidate.
        eglDisplay = display;
        eglContext = context;
        eglSurface = surface;
        eglPlatform = platform;
        return true;
    }
};

// Only stores the mode and makes an empty Impl. The work that can fail is in Create, which can
// report an error text.
Display::Display(DisplayMode mode) : mode_(mode), impl_(std::make_unique<Impl>()) {}

std::unique_ptr<Display> Display::Create(const DisplayOptions& options, std::string* error) {
    if (gCurrent != nullptr) {
        SetError(error, "a display already exists");
        return nullptr;
    }
    // Accepts 1 to 16384 in each direction, before any resource is made.
    if (options.width <= 0 || options.height <= 0 || options.width > 16384 || options.height > 16384) {
        SetError(error, fmt::format("bad display size {}x{}", options.width, options.height));
        return nullptr;
    }
    std::unique_ptr<Display> display(new Display(options.mode));
    display->width_ = options.width;
    display->height_ = options.height;
    std::string message;
    // Each step runs only if the one before succeeded, and the order matters: InitGlState needs
    // the context that InitWindow or InitHeadless made current. NoGpu mode runs InitSdl alone.
    bool ok = display->InitSdl(&message);
    if (ok && options.mode == DisplayMode::Window) ok = display->InitWindow(options, &message);
    if (ok && options.mode == DisplayMode::Headless) ok = display->InitHeadless(&message);
    if (ok && options.mode != DisplayMode::NoGpu) ok = display->InitGlState(&message);
    if (!ok) {
        SetError(error, message);
        return nullptr;  // the destructor releases whatever was made
    }
    // The process-wide changes, signal actions and the current pointer, come last, so a failed
    // Create leaves both as they were.
    display->impl_->InstallSignals();
    gCurrent = display.get();
    if (options.mode == DisplayMode::Window) {
        // The result is not checked: a driver without swap control only produces a log line and
        // the display is still usable.
        display->SetSwapInterval(QualitySettings::vSyncCount());
        // SDL keeps the screen saver off by default; the player's desktop setting applies unless asked
        // otherwise.
        if (Screen::sleepTimeout() == SleepTimeout::NeverSleep) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }
    return display;
}

// Tears down in dependency order: signals, GL objects, contexts, window, then SDL. It also serves
// objects that Create gave up halfway, so each handle is tested first.
Display::~Display() {
    if (gCurrent == this) gCurrent = nullptr;
    impl_->RestoreSignals();
    if (impl_->eglContext != EGL_NO_CONTEXT || impl_->glContext != nullptr) {
        // The glDelete calls act on whichever context is current, so this display's own must be
        // current before they run.
        MakeCurrent();
        if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
        if (impl_->colorTexture != 0) glDeleteTextures(1, &impl_->colorTexture);
    }
    if (impl_->eglDisplay != EGL_NO_DISPLAY) {
        // The context is released first, because EGL only marks a context for deletion while it is
        // still current on a thread.
        eglMakeCurrent(impl_->eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (impl_->eglSurface != EGL_NO_SURFACE) eglDestroySurface(impl_->eglDisplay, impl_->eglSurface);
        if (impl_->eglContext != EGL_NO_CONTEXT) eglDestroyContext(impl_->eglDisplay, impl_->eglContext);
        // The EGL display stays initialised for the life of the process (EGL hands out one per platform
        // anyway): terminating it unloads the driver, which strands the driver's own allocations and makes
        // the next headless display load it all again.
        eglReleaseThread();
    }
    // The GL context goes before the window it was created for.
    if (impl_->glContext != nullptr) SDL_GL_DeleteContext(impl_->glContext);
    if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
    if (impl_->sdlSubsystems != 0) SDL_QuitSubSystem(impl_->sdlSubsystems);
    // Once no other module holds an SDL subsystem, SDL's shared state (its D-Bus connection among it) goes
    // too.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// Tells whether a window could be opened, by actually starting SDL video and stopping it again.
// The cheap environment check comes first, so a machine without a display server never starts the
// video subsystem.
bool Display::DisplayServerAvailable() {
    if (!HasDisplayServerVariable()) return false;
    // Video that is already running proves the point and makes the trial start unnecessary.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

Display* Display::Current() {
    return gCurrent;
}

bool Display::InitSdl(std::string* error) {
    // Our own handlers report SIGINT/SIGTERM; SDL's would only duplicate them as SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (mode_ == DisplayMode::Window) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = fmt::format("cannot start SDL video: {}", SDL_GetError());
            return false;
        }
        // Recorded right after the start, so the destructor stops video even when a later step
        // fails.
        impl_->sdlSubsystems |= SDL_INIT_VIDEO;
    }
    // Events and game controllers, without a video device. Machines without joystick support still get
    // events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        // In SDL the game controller subsystem brings joystick and events with it, so this one
        // flag covers all three. Events alone are the fallback.
        impl_->sdlSubsystems |= SDL_INIT_GAMECONTROLLER;
    } else if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
        impl_->sdlSubsystems |= SDL_INIT_EVENTS;
    } else {
        // Not a failure: sdlSubsystems can stay 0, in which case PumpEvents skips SDL polling
        // altogether.
        Log::Warning(fmt::format("display: no SDL events ({}); only signals end the run", SDL_GetError()));
    }
    return true;
}

bool Display::InitWindow(const DisplayOptions& options, std::string* error) {
    auto setAttributes = [](bool srgb) {
        // SDL keeps GL attributes globally, so the reset stops values from an earlier window or
        // attempt from leaking into this one. They have to be set before SDL_CreateWindow, which
        // picks the pixel format from them.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The renderer draws into targets of its own; the screen only receives the upscaled picture and
        // the UI, neither of which tests or writes depth, so the back buffer needs no depth buffer.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, srgb ? 1 : 0);
    };
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // First asks for an sRGB-capable back buffer, then settles for a plain one. InitGlState checks
    // afterwards which kind it really got.
    for (bool srgb : {true, false}) {
        setAttributes(srgb);
        impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (impl_->window == nullptr) continue;
        impl_->glContext = SDL_GL_CreateContext(impl_->window);
        if (impl_->glContext != nullptr) break;
        // The pixel format is fixed when the window is created, so the second attempt needs a new
        // window and not just a new context.
        SDL_DestroyWindow(impl_->window);
        impl_->window = nullptr;
    }
    if (impl_->window == nullptr || impl_->glContext == nullptr) {
        *error = fmt::format("cannot open a window with an OpenGL 4.5 core context: {}", SDL_GetError());
        return false;
    }
    if (SDL_GL_MakeCurrent(impl_->window, impl_->glContext) != 0) {
        *error = fmt::format("cannot make the window's GL context current: {}", SDL_GetError());
        return false;
    }
    impl_->windowedWidth = options.width;
    impl_->windowedHeight = options.height;
    // The requested size is in window units, while width_ and height_ must be in pixels. On a
    // high-DPI screen an 800x600 window may have 1600x1200 pixels.
    UpdateDrawableSize();
    return true;
}

// Tries three sources in turn and stops at the first that gives a current context. Each refusal
// adds its reason to one text, which becomes the error if none works.
bool Display::InitHeadless(std::string* error) {
    std::string failure;
    // Asking without a display returns the client extensions. It gives null where EGL does not
    // support that, which HasExtension reads as none, leaving only the third way.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool platformBase = HasExtension(clientExtensions, "EGL_EXT_platform_base");
    // 1. Mesa's surfaceless platform: no window system and no device file needed.
    if (platformBase && HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (impl_->TryEgl(display, "surfaceless", false, width_, height_, failure)) return true;
    }
    // 2. An EGL device (a GPU render node or Mesa's software device).
    if (platformBase && HasExtension(clientExtensions, "EGL_EXT_platform_device") &&
        HasExtension(clientExtensions, "EGL_EXT_device_enumeration")) {
        EGLDeviceEXT devices[16];
        EGLint count = 0;
        if (eglQueryDevicesEXT(16, devices, &count) == EGL_TRUE) {
            // Goes through the devices in EGL's order, at most 16, so a GPU that cannot give a 4.5
            // context does not hide a later one that can.
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (impl_->TryEgl(display, "device", false, width_, height_, failure)) return true;
            }
        }
    }
    // 3. Whatever the default display is, with a small pbuffer to be current on.
    if (impl_->TryEgl(eglGetDisplay(EGL_DEFAULT_DISPLAY), "default", true, width_, height_, failure))
        return true;
    *error = "no headless OpenGL 4.5 core context: " + failure;
    return false;
}

// Checks the context made by the earlier steps and sets up the target the screen image goes to.
// Needs that context to be current.
bool Display::InitGlState(std::string* error) {
    // The version comes as major times ten plus minor, so 4.5 reads as 45 and 4.6 as 46.
    const int version = epoxy_gl_version();
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, and building a std::string from null is undefined.
    glVersion_ = versionText != nullptr ? versionText : "";
    glRenderer_ = renderer != nullptr ? renderer : "";
    // Must come before the glCreate and glNamed calls below, which entered core GL in 4.5.
    if (version < 45) {
        *error = fmt::format("OpenGL 4.5 is needed, the context offers {} ({})", glVersion_, glRenderer_);
        return false;
    }
    GlDebug::Install();

    if (mode_ == DisplayMode::Headless) {
        // The final image: sRGB colour so it matches what a window shows. Like a window's back buffer it
        // has no depth: the renderer draws into targets of its own and only the upscale and the UI reach
        // the screen, without depth (a full-size float depth buffer would cost 8 MiB at 1920x1080).
        glCreateTextures(GL_TEXTURE_2D, 1, &impl_->colorTexture);
        // One mip level with immutable storage: the image is fixed at the size given to Create.
        glTextureStorage2D(impl_->colorTexture, 1, GL_SRGB8_ALPHA8, width_, height_);
        glCreateFramebuffers(1, &fbo_);
        // A non-zero fbo_ is also what tells BindDefaultFramebuffer and ReadPixels that the target
        // is offscreen and not the window.
        glNamedFramebufferTexture(fbo_, GL_COLOR_ATTACHMENT0, impl_->colorTexture, 0);
        const GLenum status = glCheckNamedFramebufferStatus(fbo_, GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            *error = fmt::format("offscreen framebuffer {}x{} incomplete (0x{:x})", width_, height_, status);
            return false;
        }
    } else {
        // Starts as linear, so a query that fails and writes nothing still leads to the warning.
        GLint encoding = GL_LINEAR;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
        if (encoding != GL_SRGB) {
            Log::Warning("display: the window's framebuffer is not sRGB; the picture will look darker");
        }
    }
    // Makes GL encode linear shader output when it writes to an sRGB target; on a linear target it
    // has no effect.
    glEnable(GL_FRAMEBUFFER_SRGB);
    BindDefaultFramebuffer();
    const char* how = mode_ == DisplayMode::Window ? "window" : nullptr;
    Log::Info(fmt::format("display: {} {}x{}, OpenGL {}, {}",
                          how != nullptr ? how : fmt::format("headless EGL ({})", impl_->eglPlatform), width_,
                          height_, glVersion_, glRenderer_));
    return true;
}

// Called once per loop turn; returns false when the run should end. Signals come first, then SDL's
// queue, so a quit found in either shows in this same call.
bool Display::PumpEvents() {
    // Reading also resets the flag, so several signals between two pumps count once. If both kinds
    // arrived, pause is raised before resume.
    if (gPauseSignal.exchange(false)) RaiseLifecycle(LifecycleEvent::Pause);
    if (gResumeSignal.exchange(false)) RaiseLifecycle(LifecycleEvent::Resume);
    if (impl_->sdlSubsystems != 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) HandleEvent(&event);
    }
    // The signal flag is read but not cleared. OnQuitSignal relies on that to recognise a second
    // signal, which ends the process at once.
    if (gQuitSignal.load() || Application::quitRequested()) quit_ = true;
    return !quit_;
}

// Looks at the sources directly, so it can answer true before the next PumpEvents has copied them
// into quit_.
bool Display::QuitRequested() const {
    return quit_ || gQuitSignal.load() || Application::quitRequested();
}

void Display::RequestQuit() {
    quit_ = true;
}

// Handles what the display itself needs, then passes the same event to the registered handlers,
// whatever its type.
void Display::HandleEvent(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            RaiseLifecycle(LifecycleEvent::Pause);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            RaiseLifecycle(LifecycleEvent::Resume);
            break;
        case SDL_WINDOWEVENT:
            // Events of other windows do not touch this display's state. The break leaves only the
            // switch, so the handlers below still receive them.
            if (impl_->window == nullptr || event.window.windowID != SDL_GetWindowID(impl_->window)) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateDrawableSize();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    RaiseLifecycle(LifecycleEvent::Pause);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                // A minimised window can come back maximised, so this counts as a return as well.
                // Maximising a window that was never minimised does no harm, since RaiseLifecycle
                // drops a resume without a pause.
                case SDL_WINDOWEVENT_MAXIMIZED:
                    RaiseLifecycle(LifecycleEvent::Resume);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    RaiseLifecycle(LifecycleEvent::FocusLost);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    RaiseLifecycle(LifecycleEvent::FocusGained);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    // A snapshot, so handlers may add or remove handlers; removed ones are skipped.
    const auto snapshot = impl_->handlers;
    for (const auto& handler : snapshot) {
        if (handler->alive) handler->fn(sdlEvent);
    }
}

// Focus events pass through unfiltered. The paused state is shared by signals, app events and
// window events, so SIGUSR1 followed by a minimise raises a single pause.
void Display::RaiseLifecycle(LifecycleEvent event) {
    // Pause and resume alternate: a restore without an earlier minimise is not a resume.
    if (event == LifecycleEvent::Pause) {
        if (paused_) return;
        paused_ = true;
    } else if (event == LifecycleEvent::Resume) {
        if (!paused_) return;
        paused_ = false;
    }
    // Copying the list copies shared pointers, so a handler that removes itself is not destroyed
    // while it runs. One added during the call first hears the next event.
    const auto snapshot = impl_->lifecycleHandlers;
    for (const auto& handler : snapshot) {
        if (handler->alive) handler->fn(event);
    }
}

// Returns the token that RemoveEventHandler needs. Handlers are called in the order they were
// added.
int Display::AddEventHandler(std::function<void(const void* sdlEvent)> handler) {
    const int token = impl_->nextToken++;
    impl_->handlers.push_back(std::make_shared<Handler>(Handler{token, std::move(handler)}));
    return token;
}

void Display::RemoveEventHandler(int token) {
    auto& list = impl_->handlers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->token == token) {
            (*it)->alive = false;
            // The entry is marked dead before it is erased, because a snapshot in HandleEvent may
            // still hold it and would call it otherwise. A token that is not in the list is
            // ignored.
            list.erase(it);
            return;
        }
    }
}

int Display::AddLifecycleHandler(std::function<void(LifecycleEvent)> handler) {
    const int token = impl_->nextToken++;
    impl_->lifecycleHandlers.push_back(
        std::make_shared<LifecycleHandler>(LifecycleHandler{token, std::move(handler)}));
    return token;
}

// Works as RemoveEventHandler does, but searches only the lifecycle list; the shared counter means
// a token from the other list finds nothing here.
void Display::RemoveLifecycleHandler(int token) {
    auto& list = impl_->lifecycleHandlers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->token == token) {
            (*it)->alive = false;
            list.erase(it);
            return;
        }
    }
}

void Display::UpdateDrawableSize() {
    if (impl_->window == nullptr) return;
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    // A zero size is ignored and the last good one kept, so viewports and buffer sizes stay
    // positive.
    if (w > 0 && h > 0) {
        width_ = w;
        height_ = h;
    }
}

// Does nothing in a run without a GPU, where neither context exists.
void Display::MakeCurrent() {
    if (impl_->glContext != nullptr) {
        SDL_GL_MakeCurrent(impl_->window, impl_->glContext);
    } else if (impl_->eglContext != EGL_NO_CONTEXT) {
        eglMakeCurrent(impl_->eglDisplay, impl_->eglSurface, impl_->eglSurface, impl_->eglContext);
    }
}

void Display::BindDefaultFramebuffer() {
    if (!HasGpu()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (fbo_ == 0) {
        // The draw buffer is state of the bound framebuffer, so it is set only for the window's;
        // the offscreen one draws to its colour attachment by default.
        glDrawBuffer(GL_BACK);
    }
    // Uses the size from the last UpdateDrawableSize, so binding again after a resize is enough to
    // pick up the new one.
    glViewport(0, 0, width_, height_);
}

// Clears at once and leaves the default framebuffer bound with its full viewport. Requests still
// waiting are dropped, since a later resolve would wipe what is drawn after this.
void Display::Clear(float r, float g, float b, float a) {
    if (!HasGpu()) return;
    BindDefaultFramebuffer();
    const float rgba[4] = {r, g, b, a};
    ClearBuffers(true, true, rgba);
    pendingColorClear_ = pendingDepthClear_ = false;
}

// Acts on whichever draw framebuffer is bound, so callers bind the target first. A buffer whose
// flag is false is left alone.
void Display::ClearBuffers(bool color, bool depth, const float* rgba) {
    // Clear whole buffers whatever write masks and scissor the renderer left set, and leave them as they
    // were.
    GLboolean colorMask[4];
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // glClear obeys the write masks and the scissor box, so with a mask off or a small box it
    // would clear only part of the buffer.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClearDepth(1.0);
    glClear((color ? GL_COLOR_BUFFER_BIT : 0u) | (depth ? GL_DEPTH_BUFFER_BIT : 0u));
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    if (scissor == GL_TRUE) glEnable(GL_SCISSOR_TEST);
}

// Only notes the colour and sets both flags; no GL call is made. A second request before the first
// is resolved replaces its colour.
void Display::RequestClear(float r, float g, float b, float a) {
    if (!HasGpu()) return;
    pendingColorClear_ = pendingDepthClear_ = true;
    pendingClearColor_[0] = r;
    pendingClearColor_[1] = g;
    pendingClearColor_[2] = b;
    pendingClearColor_[3] = a;
}

// Cancels waiting clears without GL work. This suits a caller about to overwrite the whole buffer,
// for whom the clear would be wasted.
void Display::DiscardClear(bool color, bool depth) {
    if (color) pendingColorClear_ = false;
    if (depth) pendingDepthClear_ = false;
}

// True if at least one of the buffers asked about is waiting; a buffer passed as false is not
// considered.
bool Display::ClearPending(bool color, bool depth) const {
    return (color && pendingColorClear_) || (depth && pendingDepthClear_);
}

void Display::ResolveClear(bool color, bool depth) {
    // Narrows the request to what is really waiting. With both pending, ResolveClear(true, false)
    // clears colour and leaves depth pending; a second identical call returns early.
    color = color && pendingColorClear_;
    depth = depth && pendingDepthClear_;
    if (!HasGpu() || (!color && !depth)) return;
    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    // BindDefaultFramebuffer replaces the draw framebuffer and the viewport, so both are saved
    // here and put back after the clear.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    BindDefaultFramebuffer();
    ClearBuffers(color, depth, pendingClearColor_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (color) pendingColorClear_ = false;
    if (depth) pendingDepthClear_ = false;
}

// Ends a frame: swaps the window's buffers, or headless, where there is no swap, flushes so the
// queued commands reach the driver. Without a GPU it does nothing.
void Display::Present() {
    ResolveClear(true, false);  // a frame nobody drew shows the clear colour
    if (impl_->window != nullptr) {
        SDL_GL_SwapWindow(impl_->window);
    } else if (HasGpu()) {
        glFlush();
    }
}

// Fills rgba with the frame as tightly packed 8-bit RGBA, top row first. On failure it returns
// false and leaves rgba as it was. Call it before Present, since a window's back buffer is
// undefined after a swap.
bool Display::ReadPixels(std::vector<uint8_t>& rgba) {
    if (!HasGpu()) return false;
    // A clear still waiting belongs to this frame, so it must reach the buffer before the pixels
    // are read.
    ResolveClear(true, false);
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height_));

    GLint readFramebuffer = 0;
    GLint packBuffer = 0;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    const GLboolean srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    // GL errors stay queued until fetched. Emptying the queue makes sure the status read after
    // glReadPixels comes from the calls below and not from earlier drawing.
    while (glGetError() != GL_NO_ERROR) {
    }

    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadBuffer(fbo_ == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    // With a pack buffer bound, GL would take the pointer given to glReadPixels as an offset into
    // that buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Rows must follow each other without padding. With an alignment of 8, a width of 3 would turn
    // rows of 12 bytes into 16 and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_FRAMEBUFFER_SRGB);  // the stored bytes, not a decoded copy
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const GLenum status = glGetError();

    // The saved state goes back before the status is examined, so the failure path restores it as
    // well.
    if (srgb == GL_TRUE) glEnable(GL_FRAMEBUFFER_SRGB);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    if (status != GL_NO_ERROR) {
        Log::Error(fmt::format("display: reading the frame back failed (GL error 0x{:x})", status));
        return false;
    }
    // GL's rows run bottom to top; images are stored top row first.
    rgba.resize(bottomUp.size());
    // With a height of 3, output row 0 is copied from row 2, row 1 from row 1 and row 2 from row
    // 0.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(rgba.data() + static_cast<size_t>(y) * rowBytes,
                    bottomUp.data() + static_cast<size_t>(height_ - 1 - y) * rowBytes, rowBytes);
    }
    return true;
}

// Reads the frame, encodes it as PNG in memory and then writes the file. Each failure is logged
// with the path and returns false.
bool Display::SaveScreenshot(const std::string& pngPath) {
    if (!HasGpu()) {
        Log::Error(fmt::format("screenshot {}: there is no GPU in this run", pngPath));
        return false;
    }
    std::vector<uint8_t> rgba;
    if (!ReadPixels(rgba)) {
        Log::Error(fmt::format("screenshot {}: the frame could not be read", pngPath));
        return false;
    }
    std::string png;
    // The encoder hands its output to this callback, with &png passed through as the context. It
    // has no captures because it must convert to a plain function pointer.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width_, height_, 4, rgba.data(), width_ * 4) == 0) {
        Log::Error(fmt::format("screenshot {}: PNG encoding failed", pngPath));
        return false;
    }
    std::string error;
    // The file is touched only after the encoding has succeeded, so a failed read or encode leaves
    // an existing file alone.
    if (!AtomicFile::Write(pngPath, png, &error)) {
        Log::Error(fmt::format("screenshot {}: {}", pngPath, error));
        return false;
    }
    return true;
}

void Display::SetFullscreen(bool fullscreen) {
    if (impl_->window == nullptr) {
        // Without a window the wish is only remembered, so the flag still reads back as set.
        fullscreen_ = fullscreen;
        return;
    }
    if (fullscreen == fullscreen_) return;
    // The size is taken just before entering fullscreen, so one the player dragged the window to
    // is also restored later.
    if (!fullscreen_) SDL_GetWindowSize(impl_->window, &impl_->windowedWidth, &impl_->windowedHeight);
    if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(fmt::format("display: cannot change the screen mode: {}", SDL_GetError()));
        // fullscreen_ keeps its old value here, so it goes on matching the window and the same
        // request can be tried again.
        return;
    }
    fullscreen_ = fullscreen;
    // Restores the remembered size only after the mode switch, when the window is no longer
    // fullscreen.
    if (!fullscreen) SDL_SetWindowSize(impl_->window, impl_->windowedWidth, impl_->windowedHeight);
    UpdateDrawableSize();
}

void Display::SetWindowSize(int width, int height) {
    if (impl_->window == nullptr || width <= 0 || height <= 0) return;
    impl_->windowedWidth = width;
    impl_->windowedHeight = height;
    // In fullscreen the new size is only stored; SetFullscreen(false) applies it on the way out.
    if (!fullscreen_) SDL_SetWindowSize(impl_->window, width, height);
    UpdateDrawableSize();
}

bool Display::SetSwapInterval(int interval) {
    if (impl_->window == nullptr) return false;
    // The swap interval belongs to the current GL context, so this display's own has to be current
    // first.
    MakeCurrent();
    if (SDL_GL_SetSwapInterval(interval) != 0) {
        // Virtual X servers offer no swap control; the loop's frame pacing still applies there.
        Log::Info(fmt::format("display: swap interval {} not available: {}", interval, SDL_GetError()));
        return false;
    }
    return true;
}

// Starts from values that hold without a window, the display's own size and 60 Hz, and replaces
// them with what SDL reports for the monitor the window is on.
void Display::DesktopMode(int& width, int& height, int& refreshRate) const {
    width = width_;
    height = height_;
    refreshRate = 60;
    if (impl_->window == nullptr) return;
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(impl_->window);
    if (index >= 0 && SDL_GetDesktopDisplayMode(index, &mode) == 0) {
        width = mode.w;
        height = mode.h;
        // SDL reports 0 when the rate is unknown, and the 60 set above then stays, so callers can
        // divide by it.
        if (mode.refresh_rate > 0) refreshRate = mode.refresh_rate;
    }
}

float Display::Dpi() const {
    constexpr float kDefaultDpi = 96.0f;
    if (impl_->window == nullptr) return kDefaultDpi;
    float diagonal = 0.0f;
    const int index = SDL_GetWindowDisplayIndex(impl_->window);
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // any of them gives 96.
    if (index < 0 || SDL_GetDisplayDPI(index, &diagonal, nullptr, nullptr) != 0 || !(diagonal > 0.0f)) {
        return kDefaultDpi;
    }
    return diagonal;
}

}  // namespace eng
