/*
 * Follows telemetry from AddEvent through the manager's queue and the HTTP client to a local
 * recording server, checking the exact JSON lines, the retry rules, the session cuts and the
 * context values. The endpoint has to be set before the manager starts, or telemetry stays off.
 * The manager's first frame sends two events of its own, so request counts begin at two. Sends are
 * asynchronous: Settle has to stand between an action and a look at the requests or the requeued
 * events. The last tests cover the JSON helper alone.
 */
#include "services/TelemetryManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Culture.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "support/RecordingServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using Quillmarch::Telemetry::StringPairs;
using Quillmarch::Telemetry::TelemetryEvent;
using Quillmarch::Telemetry::TelemetryJsonHelper;
using Quillmarch::Telemetry::TelemetryManager;

namespace {

// Drops the line feeds and adds no empty entry for a final one: "a\nb\n" gives two lines, and so
// does "a\nb". Tests that care about the closing line feed therefore look at the body itself.
std::vector<std::string> Lines(const std::string& body) {
    std::vector<std::string> lines;
    std::istringstream in(body);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class TelemetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(SKIMMER_TEST_TMP) / "telemetry" / info->name();
        std::filesystem::remove_all(folder);
        // The game's data gets its own subfolder because the tests put the recording server's
        // files next to it, in "server".
        std::filesystem::create_directories(folder / "data");
        eng::Paths::SetPersistentDataPath(folder / "data");
        eng::PlayerPrefs::Reload();
        eng::PlayerLoop::ResetForTests();
        eng::Settings::Clear();
        eng::Culture::SetCurrent("en-US");
        // Early events and the current instance are static, so without this a test could replay
        // the events of the one before.
        TelemetryManager::ResetStaticsForTests();
        logToken = eng::Log::AddListener([this](eng::LogLevel level, std::string_view line) {
            log.emplace_back(level, std::string(line));
        });
        eng::Log::SetQuiet(true);
        // These cases are about what goes over the wire: the network is up unless a case says otherwise.
        eng::Application::SetReachabilityForTesting(1);
    }
    void TearDown() override {
        // Comes first, so that sends still under way get their answers before the scene's objects
        // and the client are taken down.
        eng::net::HttpClient::WaitForAll(5.0);
        eng::PlayerLoop::ResetForTests();
        eng::net::HttpClient::Shutdown();
        eng::Settings::Clear();
        eng::Application::SetReachabilityForTesting(-1);
        eng::Culture::ResetToEnvironment();
        TelemetryManager::ResetStaticsForTests();
        eng::Log::RemoveListener(logToken);
        eng::Log::SetQuiet(false);
    }

    // Needs the endpoint setting in place. The scene owns the returned manager, so the pointer is
    // good only until the player loop is reset.
    TelemetryManager* StartManager() {
        auto* manager = eng::SceneManager::GetActiveScene()
                            .CreateGameObject("TelemetryManager")
                            ->AddComponent<TelemetryManager>();
        eng::PlayerLoop::RunFrame();  // its first frame: launch counter, early events, game.start,
                                      // session.start
        return manager;
    }
    // Waits (real time, bounded) until every send in flight has its answer.
    void Settle() { ASSERT_TRUE(eng::net::HttpClient::WaitForAll(10.0)); }

    int LogCount(const std::string& text) const {
        int n = 0;
        for (const auto& [level, line] : log)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    // The event's line with "ts" replaced by T after checking it is a plausible whole number of seconds.
    static std::string WithoutTs(const std::string& line) {
        static const std::regex ts("\"ts\":\"([0-9]+)\"");
        static const std::regex timer("\"session_timer\":\"([0-9]+)\"");
        std::smatch m;
        EXPECT_TRUE(std::regex_search(line, m, ts)) << line;
        // The session's length in whole seconds: 0, or more when a second boundary passed on a busy machine.
        if (std::regex_search(line, m, timer)) {
            EXPECT_LE(std::stoi(m[1].str()), 5) << line;
        }
        // With the changing values replaced, the rest of the line can be compared byte for byte:
        // "ts":"1700000000" becomes "ts":"T". A line without a session timer passes through the
        // second replacement unchanged.
        return std::regex_replace(std::regex_replace(line, ts, "\"ts\":\"T\""), timer,
                                  "\"session_timer\":\"S\"");
    }

    std::filesystem::path folder;
    std::vector<std::pair<eng::LogLevel, std::string>> log;
    int logToken = 0;
};

TEST_F(TelemetryTest, ASessionArrivesAsItsExactLines) {
    testsupport::RecordingServer server(folder / "server");
    // The added slash must not double up: the path checked below is still "/events". Other tests
    // give the endpoint without it.
    eng::Settings::Set("telemetry.endpoint", server.Url() + "/");
    TelemetryManager* manager = StartManager();
    TelemetryManager::AddEvent("game.finish_area", {{"level", "1"}});
    Settle();
    eng::PlayerLoop::SendApplicationQuit();
    Settle();

    const std::string session = manager->sessionId;
    const std::string player = eng::PlayerPrefs::GetString("kMorvaneTelemetryPlayerId");
    ASSERT_EQ(session.size(), 36u);
    ASSERT_EQ(player.size(), 36u);
    // The context fields stand beside key_props at the top level, in this fixed order, and the
    // string also carries the brace that closes the event.
    const std::string context =
        "\"ts\":\"T\",\"game_id\":\"Morvane\",\"game_build\":\"0.1.0\",\"schema_version\":\"1.0\","
        "\"session_id\":\"" +
        session + "\",\"player_id\":\"" + player +
        "\",\"platform\":\"Android\",\"runtime_engine\":\"Linux\","
        "\"entitlement_state\":\"true\",\"locale\":\"en-US\",\"country\":\"US\"}";
    const std::vector<std::string> expected = {
        "{\"event_name\":\"game.start\",\"key_props\":{\"first_boot\":\"true\"}," + context,
        "{\"event_name\":\"session.start\",\"key_props\":{}," + context,
        "{\"event_name\":\"game.finish_area\",\"key_props\":{\"level\":\"1\"}," + context,
        "{\"event_name\":\"session.end\",\"key_props\":{\"session_timer\":\"S\",\"reason\":\"quit\"}," +
            context,
    };
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), expected.size());
    // Sends run side by side, so arrival order may differ from raising order; each batch is one event here.
    std::vector<std::string> got;
    for (const auto& r : requests) {
        EXPECT_EQ(r.path, "/events");
        EXPECT_EQ(r.contentType, "application/jsonl");
        ASSERT_FALSE(r.body.empty());
        EXPECT_EQ(r.body.back(), '\n');
        const auto lines = Lines(r.body);
        ASSERT_EQ(lines.size(), 1u);
        got.push_back(WithoutTs(lines[0]));
    }
    // The counts are equal and the expected lines all differ, so finding each of them proves the
    // two sets are the same, whatever the order.
    for (const std::string& line : expected) {
        EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line;
    }
    EXPECT_EQ(LogCount("Game is quitting, flushing telemetry."), 1);
    // One launch, counted in the same preferences that hold the player id.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("kTimesOpenedGame"), 1);
}

TEST_F(TelemetryTest, FirstBootOnlyOnTheFirstLaunch) {
    testsupport::RecordingServer server(folder / "server");
    eng::Settings::Set("telemetry.endpoint", server.Url());
    const char* expected[] = {"\"first_boot\":\"true\"", "\"first_boot\":\"false\"",
                              "\"first_boot\":\"false\""};
    for (int launch = 0; launch < 3; ++launch) {
        StartManager();
        Settle();
        eng::PlayerLoop::ResetForTests();  // the process ends; the preferences file stays
        // Drops the values in memory, so the next launch sees only what was really written to the
        // file.
        eng::PlayerPrefs::Reload();
        const auto requests = server.Requests();
        // Also protects the unsigned subtraction below, which would wrap around with fewer than
        // two requests.
        ASSERT_GE(requests.size(), 2u);
        bool found = false;
        // The server keeps the requests of all launches, so only the last two belong to this one:
        // after the second launch there are four, and i runs over 2 and 3. Either may be
        // game.start, so both are searched.
        for (size_t i = requests.size() - 2; i < requests.size(); ++i)
            found = found || requests[i].body.find(expected[launch]) != std::string::npos;
        EXPECT_TRUE(found) << launch;
        EXPECT_EQ(eng::PlayerPrefs::GetInt("kTimesOpenedGame"), launch + 1);
    }
}

TEST_F(TelemetryTest, EarlyEventsGoFirstWithTheirContextTakenAtReplay) {
    testsupport::RecordingServer server(folder / "server");
    eng::Settings::Set("telemetry.endpoint", server.Url());
    // There is no manager yet, so the events go to a static list that the manager works through
    // when it starts.
    TelemetryManager::AddEvent("game.finish_area", {{"level", "3"}});
    TelemetryManager::AddEvent("app.error", {{"room_id", "x"}, {"reason", "y"}});
    EXPECT_EQ(LogCount("Telemetry => Saving as early event..."), 2);
    ASSERT_EQ(TelemetryManager::EarlyEvents().size(), 2u);
    EXPECT_TRUE(server.Requests().empty());

    StartManager();
    Settle();
    EXPECT_TRUE(TelemetryManager::EarlyEvents().empty());
    EXPECT_EQ(LogCount("-- Processing internal event -- game.finish_area"), 1);
    EXPECT_EQ(LogCount("-- Processing internal event -- app.error"), 1);
    const auto requests = server.Requests();
    // Two early events plus the manager's own two.
    ASSERT_EQ(requests.size(), 4u);
    std::vector<std::string> names;
    for (const auto& r : requests) {
        const auto line = nlohmann::json::parse(Lines(r.body).at(0));
        names.push_back(line["event_name"]);
        // The early events were added before this session existed, so a matching id shows that
        // their context was filled in at replay.
        EXPECT_EQ(line["session_id"], TelemetryManager::Instance()->sessionId);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"app.error", "game.finish_area", "game.start", "session.start"}));
    // The replayed events were added, and so sent, before "game.start" and "session.start".
    std::vector<std::string> order;
    // Arrival order at the server proves nothing, since sends run side by side; the log shows the
    // order of processing. rfind with position 0 tests for a prefix, and 32 is the length of the
    // "-- Processing internal event -- " prefix that is cut off.
    for (const auto& [level, line] : log) {
        if (line.rfind("-- Processing internal event -- ", 0) == 0) order.push_back(line.substr(32));
        if (line.rfind("Telemetry => <b>game.start", 0) == 0) order.push_back("game.start");
        if (line.rfind("Telemetry => <b>session.start", 0) == 0) order.push_back("session.start");
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"game.finish_area", "app.error", "game.start", "session.start"}));
}

TEST_F(TelemetryTest, RequeueDependsOnWhyTheBatchWasRefused) {
    struct Case {
        const char* answer;  // empty: the connection is refused
        bool requeued;
    };
    // A refusal that would only repeat itself, such as 400 or 413, discards the batch. 408, 429,
    // the 5xx answers and a refused connection may pass with time, so those batches go back to the
    // queue.
    const Case cases[] = {
        {"200", false}, {"204", false}, {"400", false}, {"401", false}, {"404", false}, {"413", false},
        {"408", true},  {"429", true},  {"500", true},  {"503", true},  {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Runs the fixture by hand, so each case gets an empty folder, log and set of statics. The
        // framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        testsupport::RecordingServer server(folder / "server");
        eng::Settings::Set("telemetry.endpoint", server.Url());
        TelemetryManager* manager = StartManager();
        // The two start events must be answered before the server's reply is changed, or they
        // would use up the answer meant for this case.
        Settle();
        if (std::string(c.answer).empty()) {
            // Changed while the manager is running: the endpoint is looked up for each send, not
            // kept from the start.
            eng::Settings::Set("telemetry.endpoint", testsupport::RefusingUrl());
        } else {
            server.AnswerWith({std::string(c.answer) + " {\"message\":\"because\"}"});
        }
        TelemetryManager::AddEvent("game.finish_area", {{"level", "2"}});
        Settle();
        // A requeued event stays where it is until the next flush; nothing resends it by itself.
        ASSERT_EQ(manager->queuedEvents.size(), c.requeued ? 1u : 0u);
        if (c.requeued) {
            EXPECT_EQ(manager->queuedEvents[0].event_name, "game.finish_area");
        }
    }
}

TEST_F(TelemetryTest, ABatchThatKeepsFailingIsDroppedAfterTheRetryLimit) {
    testsupport::RecordingServer server(folder / "server");
    eng::Settings::Set("telemetry.endpoint", server.Url());
    TelemetryManager* manager = StartManager();
    Settle();
    // One failing answer for each permitted attempt, set after the start events have gone through.
    std::vector<std::string> errors(TelemetryManager::kMaxSendAttempts, "500");
    server.AnswerWith(errors);
    TelemetryManager::AddEvent("game.finish_area", {{"level", "4"}});
    Settle();
    // AddEvent made the first send, and each pass checks the result of one failure before starting
    // the next send. The flush in the last pass is therefore the final permitted attempt, and the
    // event is gone after it.
    for (int attempt = 1; attempt < TelemetryManager::kMaxSendAttempts; ++attempt) {
        ASSERT_EQ(manager->queuedEvents.size(), 1u) << attempt;
        EXPECT_EQ(manager->queuedEvents[0].failedSends, attempt);
        manager->FlushEvents();
        Settle();
    }
    EXPECT_TRUE(manager->queuedEvents.empty());
    EXPECT_EQ(LogCount("events dropped after"), 1);
    // The two start events plus one request per attempt, so no send follows once the event is
    // dropped.
    EXPECT_EQ(server.Requests().size(), 2u + TelemetryManager::kMaxSendAttempts);
}

TEST_F(TelemetryTest, QueueAboveTheCapDropsNewEventsThenSendsEverythingAsOneBatch) {
    testsupport::RecordingServer server(folder / "server");
    eng::Settings::Set("telemetry.endpoint", server.Url());
    TelemetryManager* manager = StartManager();
    Settle();
    // The network was down for a while: the queue holds what came back.
    for (int i = 0; i <= TelemetryManager::MAX_QUEUED; ++i) {
        // Pushed straight into the queue, because AddEvent would send each event at once. The loop
        // runs from 0 to 100 inclusive, which makes 101 events, one above the cap.
        manager->queuedEvents.push_back(
            manager->BuildTelemetryEvent("game.finish_area", {{"level", std::to_string(i)}}));
    }
    ASSERT_EQ(manager->queuedEvents.size(), 101u);
    // The new event is refused, but the call still flushes what is already waiting.
    TelemetryManager::AddEvent("game.finish_area", {{"level", "dropped"}});
    EXPECT_EQ(LogCount("Telemetry => Max Allowd Events, skipping"), 1);
    Settle();
    const auto requests = server.Requests();
    // The two start events and a single batch with everything queued.
    ASSERT_EQ(requests.size(), 3u);
    const auto lines = Lines(requests.back().body);
    ASSERT_EQ(lines.size(), 101u);
    // Oldest first: the batch keeps the order of the queue.
    EXPECT_NE(lines.front().find("\"level\":\"0\""), std::string::npos);
    EXPECT_NE(lines.back().find("\"level\":\"100\""), std::string::npos);
    EXPECT_EQ(requests.back().body.find("dropped"), std::string::npos);
}

// While the device reports no network, nothing is sent: every batch waits at the front of the queue, the
// queue stops growing past its cap, and the first flush once the network is back sends it all as one batch.
TEST_F(TelemetryTest, OfflineEventsWaitAndGoOutTogetherOnceTheNetworkIsBack) {
    testsupport::RecordingServer server(folder / "server");
    eng::Settings::Set("telemetry.endpoint", server.Url());
    TelemetryManager* manager = StartManager();
    Settle();
    // Taken as a baseline, so the later counts do not depend on how many events the start sends.
    const size_t before = server.Requests().size();
    eng::Application::SetReachabilityForTesting(0);
    for (int i = 0; i < TelemetryManager::MAX_QUEUED + 5; ++i)
        TelemetryManager::AddEvent("game.finish_area", {{"level", std::to_string(i)}});
    Settle();
    EXPECT_EQ(server.Requests().size(), before);
    EXPECT_EQ(manager->lastSendResult, "System is offline");
    // The cap is tested before an event is added, and a queue of exactly 100 still takes one more.
    // Of the 105 events, numbers 0 to 100 stay and 101 to 104 are skipped, which gives the four
    // log lines below.
    EXPECT_EQ(manager->queuedEvents.size(), static_cast<size_t>(TelemetryManager::MAX_QUEUED + 1));
    EXPECT_EQ(LogCount("Telemetry => Max Allowd Events, skipping"), 4);

    eng::Application::SetReachabilityForTesting(1);
    manager->FlushEvents();
    // Holds before any answer arrives: a flush takes the events out of the queue at once and puts
    // them back only if the send fails.
    EXPECT_TRUE(manager->queuedEvents.empty());
    Settle();
    ASSERT_EQ(server.Requests().size(), before + 1);
    const auto lines = Lines(server.Requests().back().body);
    ASSERT_EQ(lines.size(), static_cast<size_t>(TelemetryManager::MAX_QUEUED + 1));
    // Each offline attempt returned its batch to the queue, and the order from 0 to 100 has
    // survived all of them.
    EXPECT_NE(lines.front().find("\"level\":\"0\""), std::string::npos);
    EXPECT_NE(lines.back().find("\"level\":\"100\""), std::string::npos);
    EXPECT_EQ(manager->lastSendResult, "ok");
}

TEST_F(TelemetryTest, ABatchOfTwoIsTwoLinesEachEndedByALineFeed) {
    testsupport::RecordingServer server(folder / "server");
    eng::Settings::Set("telemetry.endpoint", server.Url());
    TelemetryManager* manager = StartManager();
    Settle();
    // Queued directly, since AddEvent would send the first event before the second existed.
    manager->queuedEvents.push_back(manager->BuildTelemetryEvent("a", {}));
    manager->queuedEvents.push_back(manager->BuildTelemetryEvent("b", {}));
    manager->FlushEvents();
    EXPECT_TRUE(manager->queuedEvents.empty());
    Settle();
    const std::string body = server.Requests().back().body;
    // Two line feeds for two events, so the line feed ends each line rather than separating them.
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 2);
    EXPECT_EQ(body.back(), '\n');
    EXPECT_EQ(Lines(body).size(), 2u);
}

TEST_F(TelemetryTest, BackgroundStayLongerThanThirtySecondsCutsTheSession) {
    testsupport::RecordingServer server(folder / "server");
    eng::Settings::Set("telemetry.endpoint", server.Url());
    TelemetryManager* manager = StartManager();
    Settle();
    const std::string first = manager->sessionId;

    // 30 s keeps the session.
    eng::PlayerLoop::SendApplicationPause(true);
    eng::AdvanceClockForTesting(30.0);
    eng::PlayerLoop::SendApplicationPause(false);
    Settle();
    EXPECT_EQ(manager->sessionId, first);
    // Going back to 0 on return marks that no background stay is under way.
    EXPECT_EQ(manager->lastSessionToBackgroundTs, 0);
    EXPECT_EQ(server.Requests().size(), 2u);

    // 31 s ends it: "session.end" with the old id, then "session.start" with a new one.
    eng::PlayerLoop::SendApplicationPause(true);
    // Both stamps are read before the return, which clears the first and moves the second on to
    // the new session.
    const int64_t background = manager->lastSessionToBackgroundTs;
    const int64_t created = manager->lastSessionIdCreationTs;
    eng::AdvanceClockForTesting(31.0);
    eng::PlayerLoop::SendApplicationPause(false);
    Settle();
    EXPECT_NE(manager->sessionId, first);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    bool sawEnd = false, sawStart = false;
    // Starts at 2 to pass over the start events. The two new requests may arrive in either order,
    // so they are told apart by name.
    for (size_t i = 2; i < requests.size(); ++i) {
        const auto line = nlohmann::json::parse(Lines(requests[i].body).at(0));
        if (line["event_name"] == "session.end") {
            sawEnd = true;
            EXPECT_EQ(line["session_id"], first);
            EXPECT_EQ(line["key_props"]["reason"], "background_timeout");
            // The session ends at the moment the game went to the background, so the 31 seconds
            // away are left out. The earlier 30 seconds do count, because that stay did not end
            // the session.
            EXPECT_EQ(line["key_props"]["session_timer"], std::to_string(background - created));
        } else {
            sawStart = line["event_name"] == "session.start";
            EXPECT_EQ(line["session_id"], manager->sessionId);
        }
    }
    EXPECT_TRUE(sawEnd);
    EXPECT_TRUE(sawStart);
}

TEST_F(TelemetryTest, QuitTimerRunsOnAfterAShortBackgroundStay) {
    testsupport::RecordingServer server(folder / "server");
    eng::Settings::Set("telemetry.endpoint", server.Url());
    TelemetryManager* manager = StartManager();
    Settle();
    eng::PlayerLoop::SendApplicationPause(true);
    eng::AdvanceClockForTesting(10.0);
    eng::PlayerLoop::SendApplicationPause(false);
    eng::AdvanceClockForTesting(100.0);
    // Measured from the start of the session without taking off the short stay: 10 s in the
    // background and 100 s after it make at least 110.
    const int64_t expected = eng::UnixSeconds() - manager->lastSessionIdCreationTs;
    eng::PlayerLoop::SendApplicationQuit();
    Settle();
    const auto line = nlohmann::json::parse(Lines(server.Requests().back().body).at(0));
    EXPECT_EQ(line["event_name"], "session.end");
    EXPECT_EQ(line["key_props"]["reason"], "quit");
    // Not an equality, because a real second may pass between working out the expected value and
    // quitting.
    EXPECT_GE(std::stoll(line["key_props"]["session_timer"].get<std::string>()), expected);
    EXPECT_GE(expected, 110);
}

TEST_F(TelemetryTest, WithoutAnEndpointTelemetryIsOffAndSaysSoOnce) {
    auto* manager = eng::SceneManager::GetActiveScene()
                        .CreateGameObject("TelemetryManager")
                        ->AddComponent<TelemetryManager>();
    eng::PlayerLoop::RunFrame();
    TelemetryManager::AddEvent("game.finish_area", {{"level", "1"}});
    TelemetryManager::AddEvent("game.finish_area", {{"level", "2"}});
    eng::PlayerLoop::SendApplicationQuit();
    // Once in total, although the manager's start, two events and the quit all run with no
    // endpoint.
    EXPECT_EQ(LogCount("Telemetry is off: no \"telemetry.endpoint\" setting"), 1);
    // This prefix also begins the early-event message, so the events were not put aside for later
    // either.
    EXPECT_EQ(LogCount("Telemetry =>"), 0);
    EXPECT_EQ(TelemetryManager::Instance(), nullptr);
    // The component is still there to be inspected, though it never became the instance.
    EXPECT_TRUE(manager->queuedEvents.empty());
    EXPECT_EQ(eng::net::HttpClient::InFlight(), 0);
    // While telemetry is off nothing is stored about the player: no launch count and no
    // identifier.
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("kTimesOpenedGame"));
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("kMorvaneTelemetryPlayerId"));
}

TEST_F(TelemetryTest, ASecondManagerDestroysItself) {
    // An endpoint is needed for a manager to become the instance at all. No frame is run, so the
    // address is never put to use.
    eng::Settings::Set("telemetry.endpoint", testsupport::RefusingUrl());
    auto& scene = eng::SceneManager::GetActiveScene();
    auto* first = scene.CreateGameObject("A")->AddComponent<TelemetryManager>();
    scene.CreateGameObject("B")->AddComponent<TelemetryManager>();
    EXPECT_EQ(LogCount("-- QMTelemetry -- already exists, destroy this"), 1);
    EXPECT_EQ(TelemetryManager::Instance(), first);
}

TEST_F(TelemetryTest, PlayerIdStaysTheSameAcrossLaunches) {
    // Works without a manager: the first call creates the identifier and stores it.
    const std::string id = TelemetryManager::GetContextPlayerId();
    // Forgets the values in memory, so the same id can come back only from the preferences file.
    eng::PlayerPrefs::Reload();
    EXPECT_EQ(TelemetryManager::GetContextPlayerId(), id);
    EXPECT_EQ(id.size(), 36u);
}

// A culture without a region: the locale is the system language's English name, the country its first two
// letters.
TEST_F(TelemetryTest, LocaleFallsBackToTheLanguageNameWithoutARegion) {
    eng::Culture culture = eng::Culture::Default();
    culture.name = "de";
    culture.region = "";
    eng::Culture::SetCurrent(culture);
    eng::Settings::Set("telemetry.endpoint", testsupport::RefusingUrl());
    const char* before = std::getenv("LC_ALL");
    // Copied at once, because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves only to tell whether the variable existed.
    const std::string saved = before ? before : "";
    // The country is cut from the English name, not from the language code: "de" gives German and
    // so GE, not DE. A system without a usable language gives Unknown and UN.
    const struct {
        const char* system;
        const char* locale;
        const char* country;
    } cases[] = {{"de", "German", "GE"}, {"ja_JP.UTF-8", "Japanese", "JA"}, {"C", "Unknown", "UN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        setenv("LC_ALL", c.system, 1);
        // Built on the stack outside any scene: the context can be put together without the
        // manager having started.
        TelemetryManager manager;
        const auto context = manager.BuildTelemetryContext();
        EXPECT_EQ(context.locale, c.locale);
        EXPECT_EQ(context.country, c.country);
    }
    // A variable that was not set must be removed again, since an empty LC_ALL is not the same as
    // none.
    if (before) {
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

// A culture with a region gives its own name and region, and the run-time platform is the engine's.
TEST_F(TelemetryTest, ContextCarriesTheCultureAndThePlatform) {
    eng::Culture culture = eng::Culture::Default();
    culture.name = "fr-CA";
    culture.region = "CA";
    eng::Culture::SetCurrent(culture);
    eng::Settings::Set("telemetry.endpoint", testsupport::RefusingUrl());
    TelemetryManager manager;
    const auto context = manager.BuildTelemetryContext();
    EXPECT_EQ(context.locale, "fr-CA");
    EXPECT_EQ(context.country, "CA");
    // These two fields are independent: runtime_engine follows the machine, while platform reads
    // Android whatever that machine is.
    EXPECT_EQ(context.runtime_engine, eng::Application::platform());
    EXPECT_EQ(context.platform, "Android");
}

TEST(TelemetryJsonHelperTest, EscapesControlCharactersQuotesAndBackslashes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"a\nb", "a\\nb"},
        {std::string("a\x01"
                     "b"),
         "a\\u0001b"},
        {"\b\t\f\r", "\\b\\t\\f\\r"},
        {std::string("\x1f"), "\\u001f"},
        {"/é\x7f", "/é\x7f"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TelemetryJsonHelper::EscapeJsonString(in), out) << in;
}

TEST(TelemetryJsonHelperTest, WritesMapsInOrderWithoutSpaces) {
    // The keys are deliberately out of alphabetical order, z before a and k2 before k1, so any
    // sorting would show. Numbers and booleans are written without quotes, and an empty map
    // becomes {}.
    const Quillmarch::Telemetry::JsonEntries entries = {{"z", std::string("q\"")},
                                                        {"a", true},
                                                        {"n", 42LL},
                                                        {"f", 0.5},
                                                        {"m", StringPairs{{"k2", "v"}, {"k1", ""}}},
                                                        {"e", StringPairs{}}};
    EXPECT_EQ(TelemetryJsonHelper::SerializeDictionaryToJson(entries),
              "{\"z\":\"q\\\"\",\"a\":true,\"n\":42,\"f\":0.5,\"m\":{\"k2\":\"v\",\"k1\":\"\"},\"e\":{}}");
}

// A context field left unset disappears from the line instead of appearing as an empty string.
// Parameters differ: an empty value in a map is written, as k1 shows in the test above.
TEST(TelemetryJsonHelperTest, LeavesUnsetContextFieldsOut) {
    TelemetryEvent event;
    event.event_name = "x";
    event.key_props = {{"k", "v"}};
    event.context.ts = "1";
    event.context.country = "US";
    EXPECT_EQ(TelemetryJsonHelper::ToFlatJson(event),
              "{\"event_name\":\"x\",\"key_props\":{\"k\":\"v\"},\"ts\":\"1\",\"country\":\"US\"}");
}

// Throws instead of letting one value win, so a repeated key never reaches the JSON, where an
// object would hold the same name twice.
TEST(TelemetryJsonHelperTest, ARepeatedParameterKeyIsAnError) {
    TelemetryManager manager;
    EXPECT_THROW(manager.BuildTelemetryEvent("x", {{"k", "1"}, {"k", "2"}}), std::invalid_argument);
}

}  // namespace
