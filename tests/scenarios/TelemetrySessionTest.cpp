// A played session reaches a collector: the game run with --set telemetry.endpoint pointing at a recorder on
// 127.0.0.1 sends the session's events; without the setting it sends nothing and says so once.

#include "ScenarioSupport.h"
#include "support/RecordingServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace {

using scenario::ScenarioTest;

std::vector<nlohmann::json> Events(const testsupport::RecordingServer& server) {
    std::vector<nlohmann::json> events;
    for (const auto& request : server.Requests()) {
        EXPECT_EQ(request.path, "/events");
        EXPECT_EQ(request.contentType, "application/jsonl");
        std::istringstream lines(request.body);
        std::string line;
        while (std::getline(lines, line)) events.push_back(nlohmann::json::parse(line));
    }
    return events;
}

const nlohmann::json* Find(const std::vector<nlohmann::json>& events, const std::string& name) {
    for (const auto& e : events)
        if (e["event_name"] == name) return &e;
    return nullptr;
}

class TelemetrySessionTest : public ScenarioTest {};

// telemetry-session.jsonl: the first area cleaned, delivered and its gate opened, then the run ends.
TEST_F(TelemetrySessionTest, APlayedSessionArrivesAtTheCollector) {
    testsupport::RecordingServer server(Dir() / "server");
    scenario::RunResult run;
    const auto args = [&](int frames, const std::string& script) {
        return std::vector<std::string>{"--no-gpu",
                                        "--frames",
                                        std::to_string(frames),
                                        "--fixed-dt",
                                        "0.02",
                                        "--seed",
                                        "7",
                                        "--data-dir",
                                        Data(),
                                        "--input-script",
                                        script,
                                        "--set",
                                        "telemetry.endpoint=" + server.Url()};
    };
    run = Run(args(2900, ShippedScript("telemetry-session.jsonl")));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto events = Events(server);
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e["event_name"]);
    ASSERT_EQ(names.size(), 4u) << run.err;
    // Each event is its own send. "game.start" and "session.start" go out in the same frame and may arrive
    // either way round; the gate opens much later, and the quit comes last.
    std::sort(names.begin(), names.begin() + 2);
    EXPECT_EQ(names,
              (std::vector<std::string>{"game.start", "session.start", "game.finish_area", "session.end"}));
    EXPECT_EQ((*Find(events, "game.start"))["key_props"]["first_boot"], "true");
    EXPECT_EQ((*Find(events, "game.finish_area"))["key_props"]["level"], "1");
    const auto& end = *Find(events, "session.end");
    EXPECT_EQ(end["key_props"]["reason"], "quit");
    const std::string session = events[0]["session_id"];
    const std::string player = events[0]["player_id"];
    for (const auto& e : events) {
        EXPECT_EQ(e["session_id"], session);
        EXPECT_EQ(e["player_id"], player);
        EXPECT_EQ(e["game_id"], "Morvane");
        EXPECT_EQ(e["platform"], "Android");
    }
    EXPECT_NE(run.err.find("Game is quitting, flushing telemetry."), std::string::npos);

    // The next launch on this device: the same player, a new session, no first boot.
    run = Run(args(5, ShippedScript("telemetry-session.jsonl")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // (The restored game opens its first gate again on load, so "game.finish_area" comes again too.)
    const auto again = Events(server);
    ASSERT_GE(again.size(), 7u);
    EXPECT_EQ(again.back()["event_name"], "session.end");
    const std::vector<nlohmann::json> second(again.begin() + 4, again.end());
    ASSERT_NE(Find(second, "game.start"), nullptr);
    EXPECT_EQ((*Find(second, "game.start"))["key_props"]["first_boot"], "false");
    EXPECT_EQ((*Find(second, "game.start"))["player_id"], player);
    EXPECT_NE((*Find(second, "game.start"))["session_id"], session);
    const auto prefs =
        nlohmann::json::parse(scenario::ReadFile(std::filesystem::path(Data()) / "prefs.json"));
    EXPECT_NE(prefs.dump().find(player), std::string::npos);
}

TEST_F(TelemetrySessionTest, WithoutAnEndpointNothingIsSent) {
    const scenario::RunResult run =
        Run({"--no-gpu", "--frames", "30", "--fixed-dt", "0.02", "--data-dir", Data()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    size_t count = 0;
    for (size_t at = run.err.find("Telemetry is off"); at != std::string::npos;
         at = run.err.find("Telemetry is off", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << run.err;
    EXPECT_EQ(run.err.find("Telemetry =>"), std::string::npos);
    EXPECT_EQ(run.err.find("SendEventBatchAsync"), std::string::npos);
}

// Reads the program's log from `fd` into `text` until `marker` shows or `seconds` (real time) pass.
bool ReadUntil(int fd, std::string& text, const std::string& marker, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buffer[4096];
    while (text.find(marker) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return text.find(marker) != std::string::npos;
        text.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// The running program sent to the background and back (SIGUSR1 / SIGUSR2, as a window being minimised and
// restored): the short stay keeps the session, the pause sends what is queued, and the quit on SIGTERM
// still delivers "session.end".
TEST_F(TelemetrySessionTest, APauseAndResumeKeepTheSessionAndTheQuitStillArrives) {
    testsupport::RecordingServer server(Dir() / "server");
    const Running game = Start({"--no-gpu", "--fixed-dt", "0.02", "--data-dir", Data(), "--set",
                                "telemetry.endpoint=" + server.Url()});
    ASSERT_NE(game.pid, 0);
    std::string err;
    const bool started = ReadUntil(game.errFd, err, "SendEventBatchAsync - Response Code: 200", 120.0);
    if (started) {
        kill(game.pid, SIGUSR1);
        EXPECT_TRUE(ReadUntil(game.errFd, err, "-- TelemetryManager -- OnApplicationPause True", 60.0))
            << err;
        kill(game.pid, SIGUSR2);
        EXPECT_TRUE(ReadUntil(game.errFd, err, "-- TelemetryManager -- OnApplicationPause False", 60.0))
            << err;
    }
    kill(game.pid, SIGTERM);
    ReadUntil(game.errFd, err, "\x01never", 60.0);  // to the end of the log
    close(game.errFd);
    int status = 0;
    waitpid(game.pid, &status, 0);
    ASSERT_TRUE(started) << err;
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;

    const auto events = Events(server);
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e["event_name"]);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"game.start", "session.end", "session.start"})) << err;
    const nlohmann::json* end = Find(events, "session.end");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ((*end)["key_props"]["reason"], "quit");
    for (const auto& e : events) EXPECT_EQ(e["session_id"], events[0]["session_id"]);
}

}  // namespace
