/*
 * Checks how a network is judged reachable by really opening a TCP connection, from a direct probe
 * up to the answer the application reports. The target, the override and the offline variable are
 * shared by the whole process, so the fixture resets them around each test. The background check
 * has a fixed order: set a target, ask once to start it, wait, then ask again. Sockets on the
 * local machine stand in for a network, so the tests need no outside host.
 */
#include "engine/platform/Reachability.h"

#include "engine/platform/Screen.h"
#include "tests/engine/platform/LocalListener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using eng::Reachability;

class ReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reachability::Reset();
        // -1 means no forced answer; 0 forces unreachable and 1 forces reachable. TearDown does
        // not touch the override, so a test that forces an answer puts -1 back itself.
        eng::Application::SetReachabilityOverride(-1);
        const char* offline = std::getenv("SKIMMER_OFFLINE");
        if (offline) savedOffline_ = offline;
        unsetenv("SKIMMER_OFFLINE");
    }
    void TearDown() override {
        Reachability::Reset();
        if (!savedOffline_.empty()) setenv("SKIMMER_OFFLINE", savedOffline_.c_str(), 1);
    }
    // Value to put back in TearDown; an empty string means there is nothing to restore.
    std::string savedOffline_;
};

TEST_F(ReachabilityTest, AConnectToAListeningPortSucceeds) {
    testsupport::LocalListener listener;
    ASSERT_NE(listener.port(), 0);
    EXPECT_TRUE(Reachability::ProbeConnect("127.0.0.1", listener.port(), 500));
    EXPECT_TRUE(Reachability::ProbeConnect("localhost", listener.port(), 500));
}

TEST_F(ReachabilityTest, NothingListeningOrNothingToTryIsUnreachable) {
    // The number is kept past the listener's scope, so the first probe aims at a port that was
    // valid a moment ago but has nobody listening.
    int closedPort = 0;
    {
        testsupport::LocalListener listener;
        closedPort = listener.port();
    }
    ASSERT_NE(closedPort, 0);
    EXPECT_FALSE(Reachability::ProbeConnect("127.0.0.1", closedPort, 500));
    EXPECT_FALSE(Reachability::ProbeConnect("", 443, 500));
    // 0 and 70000 lie outside the usable port range of 1 to 65535.
    EXPECT_FALSE(Reachability::ProbeConnect("127.0.0.1", 0, 500));
    EXPECT_FALSE(Reachability::ProbeConnect("127.0.0.1", 70000, 500));
    EXPECT_FALSE(Reachability::ProbeConnect("no such host.invalid", 443, 500));
}

TEST_F(ReachabilityTest, TheTargetComesFromTheServiceAddress) {
    // Without a port the scheme decides: 443 for https or no scheme, 80 for http. User names,
    // paths and IPv6 brackets are dropped from the host.
    const struct {
        const char* url;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"https://collect.example.com", true, "collect.example.com", 443},
        {"https://collect.example.com/events?x=1", true, "collect.example.com", 443},
        {"http://collect.example.com", true, "collect.example.com", 80},
        {"http://127.0.0.1:8123/", true, "127.0.0.1", 8123},
        {"https://user@host.example:9000/path", true, "host.example", 9000},
        {"https://[::1]:8443/x", true, "::1", 8443},
        {"collect.example.com", true, "collect.example.com", 443},
        {"", false, "", 0},
        {"https://", false, "", 0},
        {"https://host:0", false, "", 0},
        {"https://host:99999", false, "", 0},
        {"https://host:12ab", false, "", 0},
        {"https://[::1", false, "", 0},
    };
    // The rows share one target with no reset between them. The empty address comes right after a
    // good one and expects host "" and port 0, so a failed parse must also clear the earlier
    // target.
    for (const auto& c : cases) {
        EXPECT_EQ(Reachability::SetTargetFromUrl(c.url), c.ok) << c.url;
        EXPECT_EQ(Reachability::targetHost(), c.host) << c.url;
        EXPECT_EQ(Reachability::targetPort(), c.port) << c.url;
    }
}

TEST_F(ReachabilityTest, TheCheckRunsInTheBackgroundAndCountsAsUnreachableUntilItConnects) {
    testsupport::LocalListener listener;
    ASSERT_NE(listener.port(), 0);
    Reachability::SetTarget("127.0.0.1", listener.port(), 500);
    // The first question starts the check and cannot know yet.
    EXPECT_EQ(eng::Application::internetReachability(), eng::NetworkReachability::NotReachable);
    // Without this wait the next answer would depend on how fast the background connect finishes.
    Reachability::AwaitCheck();
    EXPECT_EQ(eng::Application::internetReachability(),
              eng::NetworkReachability::ReachableViaLocalAreaNetwork);
    // The override and the offline switch come before the check.
    eng::Application::SetReachabilityOverride(0);
    EXPECT_EQ(eng::Application::internetReachability(), eng::NetworkReachability::NotReachable);
    eng::Application::SetReachabilityOverride(-1);
    setenv("SKIMMER_OFFLINE", "1", 1);
    EXPECT_EQ(eng::Application::internetReachability(), eng::NetworkReachability::NotReachable);
    unsetenv("SKIMMER_OFFLINE");
}

TEST_F(ReachabilityTest, WithoutATargetTheNetworkIsUnreachable) {
    EXPECT_FALSE(Reachability::IsReachable());
    EXPECT_EQ(eng::Application::internetReachability(), eng::NetworkReachability::NotReachable);
    // A forced answer needs no target.
    eng::Application::SetReachabilityOverride(1);
    EXPECT_EQ(eng::Application::internetReachability(),
              eng::NetworkReachability::ReachableViaLocalAreaNetwork);
    eng::Application::SetReachabilityOverride(-1);
}

}  // namespace
