/*
 * Checks which links are handed to the URL opener and what is logged about them. The fixture
 * replaces the opener with one that records the link and reports success, and a listener collects
 * the log lines, so each test compares the result, the recorded links and the log.
 */
#include "engine/platform/OpenURL.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OpenURLTest : public ::testing::Test {
protected:
    // The opener and the listener both capture this, so TearDown has to detach them before the
    // fixture is destroyed.
    void SetUp() override {
        eng::SetUrlOpenerForTesting([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
        token_ =
            eng::Log::AddListener([this](eng::LogLevel, std::string_view line) { log_.emplace_back(line); });
        eng::Log::SetQuiet(true);
    }
    void TearDown() override {
        eng::Log::SetQuiet(false);
        eng::Log::RemoveListener(token_);
        eng::SetUrlOpenerForTesting({});
    }

    std::vector<std::string> opened_;
    std::vector<std::string> log_;
    int token_ = 0;
};

}  // namespace

TEST_F(OpenURLTest, OnlyHttpAndHttpsLinksReachTheOpener) {
    struct Case {
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://store.example.com/app/123", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://Example.com", true},
        {"https://discord.gg/invite?x=1&y=2", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"steam://store/123", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/$(reboot)\n", false},
        {"https://example.com/\x7f", false},
        {"--help", false},
        {"example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Both records start empty for each case, because the checks below look at the first log
        // line and the full list of links.
        opened_.clear();
        log_.clear();
        // The predicate and the opening call must agree on each link.
        EXPECT_EQ(eng::IsOpenableUrl(c.url), c.accepted);
        EXPECT_EQ(eng::OpenUrl(c.url), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(opened_, std::vector<std::string>{c.url});
            ASSERT_FALSE(log_.empty());
            EXPECT_EQ(log_[0].find("open URL: " + c.url) != std::string::npos, true) << log_[0];
        } else {
            EXPECT_TRUE(opened_.empty());
            ASSERT_FALSE(log_.empty());
            EXPECT_NE(log_[0].find("refused"), std::string::npos) << log_[0];
        }
    }
}

TEST_F(OpenURLTest, OpenerFailureIsReported) {
    // Takes the place of the fixture's recorder for this test; TearDown detaches it in the same
    // way.
    eng::SetUrlOpenerForTesting([](const std::string&) { return false; });
    EXPECT_FALSE(eng::OpenUrl("https://example.com"));
}
