/*
 * Checks which links the game agrees to open and that the link buttons open the targets they are
 * given. The fixture replaces the platform's opener with one that records the URL, so no browser
 * starts and the opened list shows what got through. The store scheme and two of the button
 * targets come from settings, which each test starts without.
 */
#include "services/LinkLauncher.h"

#include "engine/core/Log.h"
#include "engine/platform/OpenURL.h"
#include "engine/platform/Settings.h"
#include "services/openURL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LinkLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Settings::Clear();
        // Returning true reports success, so a false from Open can only come from the link check.
        // The lambda captures the fixture, hence the reset in TearDown.
        eng::SetUrlOpenerForTesting([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        eng::Log::SetQuiet(true);
    }
    void TearDown() override {
        eng::SetUrlOpenerForTesting({});
        eng::Settings::Clear();
        eng::Log::SetQuiet(false);
    }
    std::vector<std::string> opened;
};

TEST_F(LinkLauncherTest, OnlyHttpsAndTheConfiguredStoreSchemeOpen) {
    eng::Settings::Set("links.storeScheme", "store");
    struct Case {
        const char* link;
        bool opens;
    };
    // The scheme is compared without regard to case, and something must follow "://". Shell
    // characters such as ; | ` and $( are refused even under https, while ? and & pass because
    // queries need them.
    const Case cases[] = {
        {"https://example.com/creator", true},
        {"https://example.com/invite?x=1&y=2", true},
        {"store://store/123456", true},
        {"STORE://store/123456", true},
        {"http://example.com/", false},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"other://store/1", false},
        {"store:", false},
        {"store://", false},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/`id`", false},
        {"https://example.com/a;rm", false},
        {"https://example.com/a|b", false},
        {"https://example.com/a'b", false},
        {"store://x\ny", false},
        {"--version", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Emptied per case, so the size below is 0 or 1 for this link alone.
        opened.clear();
        EXPECT_EQ(LinkLauncher::IsAllowed(c.link), c.opens) << c.link;
        EXPECT_EQ(LinkLauncher::Open(c.link), c.opens) << c.link;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.link;
    }
}

TEST_F(LinkLauncherTest, WithoutAStoreSchemeOnlyHttpsOpens) {
    EXPECT_FALSE(LinkLauncher::Open("store://store/1"));
    EXPECT_TRUE(LinkLauncher::Open("https://example.com"));
    // Naming file as the store scheme must not open the way to local files.
    eng::Settings::Set("links.storeScheme", "file");
    EXPECT_FALSE(LinkLauncher::Open("file:///etc/passwd"));
}

TEST_F(LinkLauncherTest, TheButtonsOpenTheirSettings) {
    eng::Settings::Set("links.storeScheme", "store");
    Patreon patreon;
    Wishlist wishlist;
    openURL link;
    patreon.buttonPress();  // no setting: nothing opens
    EXPECT_TRUE(opened.empty());
    eng::Settings::Set("links.patreon", "https://example.com/creator");
    eng::Settings::Set("links.store", "store://store/42");
    link.link = "https://example.com/community";
    // The same object opened nothing before, so the setting is read at each press and not at
    // construction.
    patreon.buttonPress();
    wishlist.buttonPress();
    link.OpenURL();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/creator", "store://store/42",
                                                "https://example.com/community"}));
}

}  // namespace
