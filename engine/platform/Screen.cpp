/*
 * Answers the game's questions about screen, cursor, frame pacing, network and language, whether
 * or not a window exists. Setters record their value in one static State and, where a window is
 * concerned, pass it on at that moment if there is one. Getters read State, the current display
 * or, for language and network, the environment on each call. State has no lock.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Log.h"
#include "engine/platform/Display.h"
#include "engine/platform/Reachability.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace eng {
namespace {

// The size reported while there is no display at all.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

struct State {
    bool fullscreen = false;
    FullScreenMode fullScreenMode = FullScreenMode::Windowed;
    int sleepTimeout = SleepTimeout::SystemSetting;
    int vSyncCount = 1;
    // -1 stands for no target rate.
    int targetFrameRate = -1;
    bool quitRequested = false;
    // -1 means no override, 0 forces unreachable and a positive value forces reachable.
    int reachabilityOverride = -1;
    bool cursorVisible = true;
};

State& TheState() {
    static State state;
    return state;
}

// Null both without a display and with one that is not in window mode, so window calls are skipped
// in either case. Size and dpi ask Display::Current directly, because they apply to a display of
// any mode.
Display* WindowDisplay() {
    Display* display = Display::Current();
    return display != nullptr && display->Mode() == DisplayMode::Window ? display : nullptr;
}

// The language part of the first set locale variable: "de_DE.UTF-8" -> "de", "pt_BR" -> "pt"; plus the
// region.
void LocaleParts(std::string& language, std::string& region) {
    // Cleared first, so each early return leaves both empty, which the callers report as an
    // unknown language.
    language.clear();
    region.clear();
    const char* text = nullptr;
    // The usual POSIX order: LC_ALL outranks LC_MESSAGES, which outranks LANG. An empty variable
    // counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            text = value;
            break;
        }
    }
    if (text == nullptr) return;
    const std::string_view locale(text);
    // These locales name no language. rfind from position 0 can match only at the start, so it
    // catches "C.UTF-8".
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return;
    size_t end = 0;
    while (end < locale.size() && std::isalpha(static_cast<unsigned char>(locale[end])) != 0) ++end;
    // Language codes have two or three letters; anything else is treated as unknown.
    if (end < 2 || end > 3) return;
    for (size_t i = 0; i < end; ++i) language.push_back(static_cast<char>(std::tolower(locale[i])));
    if (end < locale.size() && (locale[end] == '_' || locale[end] == '-')) {
        size_t regionEnd = end + 1;
        // For "de_DE.UTF-8" `end` is 2 and the scan stops at the '.', index 5, which gives the
        // region "DE".
        while (regionEnd < locale.size() &&
               std::isalnum(static_cast<unsigned char>(locale[regionEnd])) != 0) {
            ++regionEnd;
        }
        for (size_t i = end + 1; i < regionEnd; ++i)
            region.push_back(static_cast<char>(std::toupper(locale[i])));
    }
}

struct LanguageName {
    const char* code;
    const char* name;
};

// Also serves systemLanguageCode as the list of known codes. "iw" and "in" are the old codes for
// Hebrew and Indonesian. Chinese is absent because both callers handle "zh" before searching here.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},      {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},   {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},     {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hi", "Hindi"},      {"hu", "Hungarian"},
    {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"}, {"it", "Italian"},
    {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},    {"lt", "Lithuanian"},
    {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},  {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},    {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};

}  // namespace

int Screen::width() {
    const Display* display = Display::Current();
    return display != nullptr ? display->Width() : kDefaultWidth;
}

int Screen::height() {
    const Display* display = Display::Current();
    return display != nullptr ? display->Height() : kDefaultHeight;
}

bool Screen::fullScreen() {
    // The window's own state wins; the stored flag answers only when there is no window.
    if (const Display* display = WindowDisplay()) return display->Fullscreen();
    return TheState().fullscreen;
}

void Screen::SetFullScreen(bool fullscreen) {
    State& state = TheState();
    state.fullscreen = fullscreen;
    // Only Windowed is replaced, so turning full screen on keeps ExclusiveFullScreen if that was
    // chosen earlier. Turning it off goes back to Windowed.
    if (fullscreen && state.fullScreenMode == FullScreenMode::Windowed) {
        state.fullScreenMode = FullScreenMode::FullScreenWindow;
    } else if (!fullscreen) {
        state.fullScreenMode = FullScreenMode::Windowed;
    }
    if (Display* display = WindowDisplay()) display->SetFullscreen(fullscreen);
}

FullScreenMode Screen::fullScreenMode() {
    return TheState().fullScreenMode;
}

void Screen::SetFullScreenMode(FullScreenMode mode) {
    State& state = TheState();
    state.fullScreenMode = mode;
    // A maximised window is windowed as far as the screen mode goes.
    state.fullscreen =
        mode == FullScreenMode::ExclusiveFullScreen || mode == FullScreenMode::FullScreenWindow;
    // The display is told only on or off, so both full-screen modes look the same to it.
    if (Display* display = WindowDisplay()) display->SetFullscreen(state.fullscreen);
}

void Screen::SetResolution(int width, int height, FullScreenMode mode) {
    // A bad size drops the whole call, mode included.
    if (width <= 0 || height <= 0) {
        Log::Warning(fmt::format("screen: resolution {}x{} ignored", width, height));
        return;
    }
    // The size is not kept in State: without a window only the mode is remembered.
    if (Display* display = WindowDisplay()) display->SetWindowSize(width, height);
    SetFullScreenMode(mode);
}

void Screen::SetResolution(int width, int height, bool fullscreen) {
    SetResolution(width, height, fullscreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed);
}

Resolution Screen::currentResolution() {
    // Without a window the answer stays the reported size at 60 Hz.
    Resolution resolution{width(), height(), 60};
    if (const Display* display = WindowDisplay()) {
        display->DesktopMode(resolution.width, resolution.height, resolution.refreshRate);
    }
    return resolution;
}

float Screen::dpi() {
    const Display* display = Display::Current();
    return display != nullptr ? display->Dpi() : 96.0f;
}

// The whole screen, with nothing cut off at the edges.
Rect Screen::safeArea() {
    return Rect(0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height()));
}

int Screen::sleepTimeout() {
    return TheState().sleepTimeout;
}

void Screen::SetSleepTimeout(int value) {
    TheState().sleepTimeout = value;
    // The value is stored even when SDL video is not running, but the screen saver is then left
    // alone.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // Only NeverSleep turns the screen saver off; every other value, a number of seconds included,
    // turns it on.
    if (value == SleepTimeout::NeverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();  // the desktop has no per-program time-out; its own setting applies
    }
}

int QualitySettings::vSyncCount() {
    return TheState().vSyncCount;
}

void QualitySettings::SetVSyncCount(int count) {
    // Clamped before storing, so the getter and the window agree: 7 becomes 4 and -1 becomes 0.
    count = std::clamp(count, 0, 4);
    TheState().vSyncCount = count;
    if (Display* display = WindowDisplay()) display->SetSwapInterval(count);
}

bool Cursor::visible() {
    return TheState().cursorVisible;
}

void Cursor::SetVisible(bool visible) {
    TheState().cursorVisible = visible;
    // SDL is called only with a window and running video; otherwise the wish is just remembered.
    if (WindowDisplay() && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Application::Quit() {
    // Only raises a flag. The program runs on until its loop reads quitRequested and acts on it.
    TheState().quitRequested = true;
}

bool Application::quitRequested() {
    return TheState().quitRequested;
}

void Application::ResetQuitRequest() {
    TheState().quitRequested = false;
}

int Application::targetFrameRate() {
    return TheState().targetFrameRate;
}

void Application::SetTargetFrameRate(int fps) {
    // Zero and negative rates are all stored as -1, so readers have one value to test for.
    TheState().targetFrameRate = fps > 0 ? fps : -1;
}

// The override comes first, then SKIMMER_OFFLINE, then the real check. The first two return before
// IsReachable, so no connection is attempted. With a fresh target the first answer is normally
// NotReachable, because that call has only just started the check.
NetworkReachability Application::internetReachability() {
    const int forced = TheState().reachabilityOverride;
    if (forced >= 0) {
        return forced > 0 ? NetworkReachability::ReachableViaLocalAreaNetwork
                          : NetworkReachability::NotReachable;
    }
    const char* offline = std::getenv("SKIMMER_OFFLINE");
    if (offline != nullptr && std::strcmp(offline, "1") == 0) return NetworkReachability::NotReachable;
    return Reachability::IsReachable() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                       : NetworkReachability::NotReachable;
}

void Application::SetReachabilityOverride(int reachable) {
    // Any negative number removes the override.
    TheState().reachabilityOverride = reachable < 0 ? -1 : reachable;
}

std::string Application::systemLanguage() {
    std::string language;
    std::string region;
    LocaleParts(language, region);
    // "zh_TW.UTF-8" gives ChineseTraditional, while "zh_CN" and a bare "zh" give
    // ChineseSimplified. LocaleParts has already put the region in capitals.
    if (language == "zh") {
        if (region == "TW" || region == "HK" || region == "MO") return "ChineseTraditional";
        return "ChineseSimplified";
    }
    // An empty language matches no entry and ends as "Unknown".
    for (const LanguageName& entry : kLanguages) {
        if (language == entry.code) return entry.name;
    }
    return "Unknown";
}

std::string Application::systemLanguageCode() {
    std::string language;
    std::string region;
    LocaleParts(language, region);
    // The old codes are replaced before the search, which would otherwise find them in the table
    // and return them unchanged.
    if (language == "iw") return "he";
    if (language == "in") return "id";
    if (language == "zh") return language;
    // A code missing from the table gives an empty string, so callers get a listed code, "zh" or
    // nothing.
    for (const LanguageName& entry : kLanguages) {
        if (language == entry.code) return language;
    }
    return "";
}

std::string Application::platform() {
#if defined(__ANDROID__)
    // Chosen when compiling, as in isMobilePlatform, so the two agree within one build.
    return "Android";
#else
    return "Linux";
#endif
}

bool Application::isMobilePlatform() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

}  // namespace eng
