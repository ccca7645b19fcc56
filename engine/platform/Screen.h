#pragma once
// The screen, frame pacing and application facts game code asks about: size, screen mode, safe area, sleep
// time-out, v-sync count, target frame rate, quitting, reachability, system language and platform name.
// Values apply to the live Display where they mean something there and are only stored otherwise.

#include "engine/math/Rect.h"

#include <string>

namespace eng {

enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;  // Hz
};

// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    // The Display's drawable size in pixels; 1280 x 720 while no Display exists.
    static int width();
    static int height();

    // Fullscreen uses the desktop's resolution (no video-mode switch) in every fullscreen mode. Without a
    // window only the flag is kept.
    static bool fullScreen();
    static void SetFullScreen(bool fullscreen);
    static FullScreenMode fullScreenMode();
    static void SetFullScreenMode(FullScreenMode mode);
    // The window's size and mode; headless and no-GPU runs keep their size (set with --size) and store the
    // mode.
    static void SetResolution(int width, int height, FullScreenMode mode);
    static void SetResolution(int width, int height, bool fullscreen);
    // The desktop's resolution in window mode, else the drawable size.
    static Resolution currentResolution();

    static float dpi();
    // The part of the screen not covered by notches or rounded corners, in pixels: the whole screen on
    // desktop.
    static Rect safeArea();

    // Seconds of inactivity before the screen may dim, or SleepTimeout::NeverSleep / SystemSetting (default).
    // NeverSleep keeps the screen saver off while a window is open.
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
};

class QualitySettings {
public:
    // Vertical blanks per frame: 0 = no v-sync, 1 (default) = every blank, 2 = every second one.
    static int vSyncCount();
    static void SetVSyncCount(int count);
};

// The mouse cursor over the game's window.
class Cursor {
public:
    // Shown by default. Without a window only the flag is kept.
    static bool visible();
    static void SetVisible(bool visible);
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    // Asks the player loop to end after this frame; the loop reads quitRequested().
    static void Quit();
    static bool quitRequested();
    static void ResetQuitRequest();  // tests

    // Frames per second the loop paces itself to when v-sync is off; -1 (default) = as fast as the platform
    // allows. The loop reads it; nothing else does.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // A forced answer (SetReachabilityOverride) first; NotReachable when SKIMMER_OFFLINE=1 is set; otherwise
    // the result of the real check of Reachability (a connect to the target host; NotReachable without one
    // or until a check has connected), reported as ReachableViaLocalAreaNetwork.
    static NetworkReachability internetReachability();
    // Forces the answer: 1 reachable, 0 not; < 0 goes back to the check.
    static void SetReachabilityOverride(int reachable);
    static void SetReachabilityForTesting(int reachable) { SetReachabilityOverride(reachable); }

    // The English name of the system language from LC_ALL / LC_MESSAGES / LANG ("de_DE.UTF-8" -> "German"),
    // "Unknown" for "C", "POSIX", unset or an unlisted language.
    static std::string systemLanguage();
    // The ISO 639-1 code behind it ("de"), empty when unknown.
    static std::string systemLanguageCode();

    // "Linux" on desktop Linux, "Android" on Android.
    static std::string platform();
    static bool isMobilePlatform();
};

}  // namespace eng
