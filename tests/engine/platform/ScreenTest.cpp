/*
 * Covers the static screen, quality and application settings: sizes taken from the display, mode
 * and pacing values, the quit request, reachability and the system language. None of these tests
 * uses a fixture, and the state is static, so several of them set values back by hand before they
 * end. The reachability and language tests also change environment variables, with a guard object
 * created for each variable before the first change.
 */
#include "engine/platform/Screen.h"

#include "engine/platform/Display.h"
#include "engine/platform/Reachability.h"
#include "tests/engine/platform/LocalListener.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using eng::Application;
using eng::Screen;

namespace {

using platform_test::EnvGuard;

}  // namespace

TEST(ScreenTest, SizeAndSafeAreaFollowTheDisplay) {
    // With no display created, the size is the default of 1280 by 720.
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    std::string error;
    // The NoGpu display has an unusual size, so the old default cannot pass for it. It is held in
    // a local variable while the values are read.
    auto display =
        eng::Display::Create(eng::DisplayOptions{eng::DisplayMode::NoGpu, 322, 182, "test"}, &error);
    ASSERT_NE(display, nullptr) << error;
    EXPECT_EQ(Screen::width(), 322);
    EXPECT_EQ(Screen::height(), 182);
    // The safe area here is the whole display, starting at the origin.
    const eng::Rect safe = Screen::safeArea();
    EXPECT_EQ(safe.x, 0.0f);
    EXPECT_EQ(safe.y, 0.0f);
    EXPECT_EQ(safe.width, 322.0f);
    EXPECT_EQ(safe.height, 182.0f);
    EXPECT_EQ(Screen::currentResolution().width, 322);
    EXPECT_GT(Screen::dpi(), 0.0f);
}

TEST(ScreenTest, ModeAndPacingValuesAreKeptWithoutAWindow) {
    // Switching full screen on without naming a mode gives the borderless FullScreenWindow, while
    // SetResolution can ask for the exclusive one; both count as full screen.
    Screen::SetFullScreen(true);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(Screen::fullScreenMode(), eng::FullScreenMode::FullScreenWindow);
    Screen::SetResolution(800, 600, eng::FullScreenMode::Windowed);
    EXPECT_FALSE(Screen::fullScreen());
    Screen::SetResolution(800, 600, eng::FullScreenMode::ExclusiveFullScreen);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(Screen::fullScreenMode(), eng::FullScreenMode::ExclusiveFullScreen);
    Screen::SetFullScreen(false);
    EXPECT_FALSE(Screen::fullScreen());

    Screen::SetSleepTimeout(eng::SleepTimeout::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), eng::SleepTimeout::NeverSleep);
    Screen::SetSleepTimeout(eng::SleepTimeout::SystemSetting);

    // The count is clamped to 0 to 4: -3 becomes 0 and 9 becomes 4. The last pair leaves it at 1.
    for (auto [set, kept] :
         {std::pair{0, 0}, std::pair{2, 2}, std::pair{-3, 0}, std::pair{9, 4}, std::pair{1, 1}}) {
        eng::QualitySettings::SetVSyncCount(set);
        EXPECT_EQ(eng::QualitySettings::vSyncCount(), kept) << set;
    }
    // A rate of 0 is stored as -1, the same value the test sets at its end to leave no fixed rate
    // behind.
    Application::SetTargetFrameRate(0);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    Application::SetTargetFrameRate(-1);
}

TEST(ScreenTest, QuitIsARequestTheLoopReads) {
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    // The request stays set until it is reset, so leaving it would break the first expectation if
    // this test ran again in the same process.
    Application::ResetQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
}

TEST(ScreenTest, ReachabilityFollowsTheOfflineSwitch) {
    EnvGuard offline("SKIMMER_OFFLINE");
    unsetenv("SKIMMER_OFFLINE");
    // Reachable means a real connect succeeded: here to a socket listening on this machine.
    testsupport::LocalListener listener;
    ASSERT_NE(listener.port(), 0);
    eng::Reachability::SetTarget("127.0.0.1", listener.port(), 500);
    // The result is ignored because this call just starts the background check; its answer is read
    // after the wait.
    eng::Reachability::IsReachable();
    eng::Reachability::AwaitCheck();
    EXPECT_NE(Application::internetReachability(), eng::NetworkReachability::NotReachable);
    setenv("SKIMMER_OFFLINE", "1", 1);
    EXPECT_EQ(Application::internetReachability(), eng::NetworkReachability::NotReachable);
    // The forced answer is asked for while the offline variable is still "1", which proves that it
    // ranks above the switch.
    Application::SetReachabilityForTesting(1);
    EXPECT_NE(Application::internetReachability(), eng::NetworkReachability::NotReachable);
    Application::SetReachabilityForTesting(-1);
    // The value matters, not just the presence of the variable: "0" leaves the machine online, and
    // the connect made earlier counts again.
    setenv("SKIMMER_OFFLINE", "0", 1);
    EXPECT_NE(Application::internetReachability(), eng::NetworkReachability::NotReachable);
    eng::Reachability::Reset();
}

TEST(ScreenTest, SystemLanguageComesFromTheLocaleVariables) {
    EnvGuard all("LC_ALL");
    EnvGuard messages("LC_MESSAGES");
    EnvGuard lang("LANG");
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* name;
        const char* code;
    };
    // The language part picks the name and code, and for Chinese the region picks the script: TW
    // is traditional, CN is simplified, yet both give "zh". The C and POSIX locales, an unlisted
    // language and an empty or unset variable all give "Unknown" with an empty code.
    const Case cases[] = {
        {nullptr, "en_US.UTF-8", "English", "en"},
        {nullptr, "de_DE.UTF-8", "German", "de"},
        {nullptr, "pt_BR", "Portuguese", "pt"},
        {nullptr, "zh_TW.UTF-8", "ChineseTraditional", "zh"},
        {nullptr, "zh_CN.UTF-8", "ChineseSimplified", "zh"},
        {"fr_FR.UTF-8", "de_DE.UTF-8", "French", "fr"},  // LC_ALL wins
        {nullptr, "C.UTF-8", "Unknown", ""},
        {nullptr, "POSIX", "Unknown", ""},
        {nullptr, "xx_YY", "Unknown", ""},
        {nullptr, "", "Unknown", ""},
        {nullptr, nullptr, "Unknown", ""},
    };
    // Cleared once for all rows, so a value from the developer's shell cannot decide the result.
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        // A null pointer must not be turned into a string, hence the placeholder text.
        SCOPED_TRACE(c.lang != nullptr ? c.lang : "(unset)");
        if (c.lcAll != nullptr) {
            setenv("LC_ALL", c.lcAll, 1);
        } else {
            // Unsetting is needed on each pass: the French value from one row would otherwise win
            // over LANG in the rows after it.
            unsetenv("LC_ALL");
        }
        if (c.lang != nullptr) {
            setenv("LANG", c.lang, 1);
        } else {
            unsetenv("LANG");
        }
        EXPECT_EQ(Application::systemLanguage(), c.name);
        EXPECT_EQ(Application::systemLanguageCode(), c.code);
    }
}

TEST(ScreenTest, PlatformIsNamed) {
    EXPECT_EQ(Application::platform(), "Linux");
    EXPECT_FALSE(Application::isMobilePlatform());
}
