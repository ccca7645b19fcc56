// A played session reaches a collector: the game run with --set telemetry.endpoint pointing at a recorder on
// 127.0.0.1 sends the session's events; without the setting it sends nothing and says so once.

#include "ScenarioSupport.h"
#include "support/RecordingServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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

}  // namespace
