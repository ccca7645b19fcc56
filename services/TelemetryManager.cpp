/*
 * Collects lifecycle and game events, stamps each with a context and posts them to the collector
 * in batches. AddEvent passes an event to the live manager, or stores it in a static list that
 * Start replays; from there it goes through the queue, FlushEvents and SendEventBatch to
 * OnBatchDone, which ends the batch or hands it to Requeue. Since every added event triggers a
 * flush, what stays in the queue is what could not be sent. Awake must claim the static instance
 * first, because the later lifecycle callbacks do nothing on any other object. The session id and
 * its two time stamps are shared by the context builder and the pause and quit handlers.
 */
#include "services/TelemetryManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Reflection.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Culture.h"
#include "engine/platform/Guid.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "services/DeploymentSettings.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Quillmarch::Telemetry {

const std::vector<std::string> TelemetryParametersNames::LIFECYCLE_GAME_START = {"first_boot"};
const std::vector<std::string> TelemetryParametersNames::LIFECYCLE_SESSION_START = {};
const std::vector<std::string> TelemetryParametersNames::LIFECYCLE_SESSION_END = {"session_timer", "reason"};
const std::vector<std::string> TelemetryParametersNames::FINISH_AREA = {"level"};
const std::vector<std::string> TelemetryParametersNames::OP_APP_CRASH = {"last_event", "uptime_s"};
const std::vector<std::string> TelemetryParametersNames::OP_APP_ERROR = {"room_id", "reason"};

eng::Ref<TelemetryManager> TelemetryManager::instance;
std::vector<std::pair<std::string, StringPairs>> TelemetryManager::_earlyEvents;

namespace {

constexpr const char* kEndpointSetting = DeploymentSettings::kTelemetryEndpoint;
constexpr const char* kPlayerIdPref = "kMorvaneTelemetryPlayerId";
constexpr const char* kGameBuild = "0.1.0";

// Returns a reference so that LogOffOnce can set the flag and ResetStaticsForTests can clear it.
// AddEvent and Awake share it, so whichever runs first writes the single log line.
bool& OffLogged() {
    static bool logged = false;
    return logged;
}

void LogOffOnce() {
    if (OffLogged()) return;
    OffLogged() = true;
    eng::Log::Info(fmt::format("Telemetry is off: no \"{}\" setting", kEndpointSetting));
}

// Fills both fields from the culture only when it has a name and a two-character region. Otherwise
// a system language of "English" gives locale "English" and country "EN", and a name shorter than
// two characters gives country "XX".
void SetLocaleAndCountry(TelemetryEvent::Context& context) {
    const eng::Culture& culture = eng::Culture::Current();
    if (!culture.name.empty() && culture.region.size() == 2) {
        context.locale = culture.name;
        context.country = culture.region;
        return;
    }
    // No region: the system language's name and its first two letters.
    const std::string name = eng::Application::systemLanguage();
    context.locale = name;
    if (name.size() < 2) {
        context.country = "XX";
    } else {
        std::string country = name.substr(0, 2);
        for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        context.country = country;
    }
}

// Builds the log text, one "key: value" per line with no line feed at the end; an empty list gives
// an empty text.
std::string ParamsText(const StringPairs& pairs) {
    std::string text;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) text += '\n';
        text += pairs[i].first + ": " + pairs[i].second;
    }
    return text;
}

// Compares each pair with those after it, so four pairs take six comparisons. That is quadratic,
// which suits short parameter lists. The keys become the names of one JSON object, where a repeat
// would be ambiguous.
void CheckNoRepeatedKey(const StringPairs& pairs) {
    for (size_t i = 0; i < pairs.size(); ++i) {
        for (size_t j = i + 1; j < pairs.size(); ++j) {
            if (pairs[i].first == pairs[j].first) {
                throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                            pairs[i].first);
            }
        }
    }
}

}  // namespace

// Reads the setting anew on each call. A value made only of slashes is stripped to nothing and so
// counts as off.
bool TelemetryManager::Enabled() {
    return !Endpoint().empty();
}

// Stripping every trailing slash lets SendEventBatch append "/events" without doubling the
// separator.
std::string TelemetryManager::Endpoint() {
    std::string endpoint = eng::Settings::Get(kEndpointSetting);
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    return endpoint;
}

void TelemetryManager::ResetStaticsForTests() {
    _earlyEvents.clear();
    OffLogged() = false;
}

// The enabled check comes first, so with telemetry off nothing is logged as raised, checked for
// repeated keys or stored. The key check precedes both the log line and the storing, so a rejected
// event leaves no trace.
void TelemetryManager::AddEvent(const std::string& eventName, const StringPairs& pairs) {
    if (!Enabled()) {
        LogOffOnce();
        return;
    }
    CheckNoRepeatedKey(pairs);
    // 1. What is raised shows in the log.
    eng::Log::Info("Telemetry => <b>" + eventName + "</b>\n" + ParamsText(pairs));
    // 2. Sent at once through the live manager, 3. or kept for the manager's first frame.
    if (TelemetryManager* manager = Instance()) {
        manager->AddEventInternal(eventName, true, pairs);
    } else {
        eng::Log::Warning("Telemetry => Saving as early event...");
        // Only the name and parameters are kept. Time, session and player are filled in when Start
        // replays the event, so its "ts" is the replay time and not the moment it was raised.
        _earlyEvents.emplace_back(eventName, pairs);
    }
}

// Start calls this directly for early events, because AddEvent has already checked and logged
// them. The flush also runs when the event was skipped, which gives a full queue a chance to
// drain.
void TelemetryManager::AddEventInternal(const std::string& eventName, bool /*flush*/,
                                        const StringPairs& pairs) {
    if (static_cast<int>(queuedEvents.size()) > MAX_QUEUED) {
        eng::Log::Warning("Telemetry => Max Allowd Events, skipping");
    } else {
        queuedEvents.push_back(BuildTelemetryEvent(eventName, pairs));
    }
    // Every added event is sent at once, whatever the flag says.
    FlushEvents();
}

void TelemetryManager::FlushEvents() {
    if (queuedEvents.empty()) return;
    // The queue must be empty before the send begins, because SendEventBatch may put the same
    // events back into it. The clear() is needed since a moved-from vector is only guaranteed to
    // be valid, not empty.
    std::vector<TelemetryEvent> batch = std::move(queuedEvents);
    queuedEvents.clear();
    SendEventBatch(std::move(batch));
}

void TelemetryManager::SendEventBatch(std::vector<TelemetryEvent> batch) {
    // 1.
    eng::Log::Info("-- SendEventBatchAsync --");
    // 2. An empty batch has nothing to send.
    if (batch.empty()) {
        lastSendResult = "No events to send";
        return;
    }
    // 3. Offline: the batch waits at the front of the queue for the next flush.
    if (eng::Application::internetReachability() == eng::NetworkReachability::NotReachable) {
        // Inserting at the front keeps the order of events: batch [A, B] and queue [C] give [A, B,
        // C]. Being offline does not raise failedSends, so waiting for the network never uses up
        // an event's attempts.
        queuedEvents.insert(queuedEvents.begin(), std::make_move_iterator(batch.begin()),
                            std::make_move_iterator(batch.end()));
        // Update compares against this exact text to decide whether to retry, so the two strings
        // must change together.
        lastSendResult = "System is offline";
        return;
    }
    // 4. The body: every line ended by a line feed, the last one too.
    eng::net::HttpRequest request;
    request.url = Endpoint() + "/events";
    request.headers = {"Content-Type: application/jsonl"};
    for (const TelemetryEvent& event : batch) {
        request.body += TelemetryJsonHelper::ToFlatJson(event);
        request.body += '\n';
    }
    // 5. The answer comes back on the main thread during a later frame.
    eng::Ref<TelemetryManager> self(this);
    // Both the callback and the branch for a request that did not start may need the batch, so
    // they share ownership of it. The callback goes through the Ref rather than a raw pointer, and
    // if the manager is gone by then the answer is ignored.
    auto shared = std::make_shared<std::vector<TelemetryEvent>>(std::move(batch));
    const bool started = eng::net::HttpClient::Post(
        std::move(request), [self, shared](const eng::net::HttpResponse& response) {
            if (TelemetryManager* manager = self.get()) manager->OnBatchDone(std::move(*shared), response);
        });
    if (!started) {
        eng::Log::Info("SendEventBatchAsync - failed: the request could not be started");
        // A request that never started counts as a failed send, just like one the collector did
        // not take.
        Requeue(std::move(*shared));
    }
}

// The connection error is tested before the status, since without an answer there is no HTTP
// status to judge by. With an answer, 503 keeps the batch while 404 gives it up.
bool TelemetryManager::ShouldRequeue(const eng::net::HttpResponse& response) {
    if (response.result == eng::net::HttpResult::ConnectionError) return true;
    return response.status == 408 || response.status == 429 || response.status >= 500;
}

// Decides the fate of a batch once its answer is in. On success the batch simply ends with this
// call; on failure it is either dropped or passed to Requeue. New events may have been queued
// meanwhile, so nothing here assumes an empty queue.
void TelemetryManager::OnBatchDone(std::vector<TelemetryEvent> batch,
                                   const eng::net::HttpResponse& response) {
    eng::Log::Info(fmt::format("SendEventBatchAsync - Response Code: {}", response.status));
    // 6. Taken.
    if (response.result == eng::net::HttpResult::Success) {
        eng::Log::Info("SendEventBatchAsync - initialized successfully: " + response.body);
        // Set before parsing, so it stands whenever the reply has no usable message. The parse
        // below is the non-throwing form: bad JSON yields a discarded value, which is_discarded()
        // detects.
        lastSendResult = "Telemetry batch sent successfully, but response could not be parsed.";
        // An answer that is not JSON leaves the generic result: the events arrived all the same.
        const nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
        if (!reply.is_discarded() && reply.is_object() && reply.contains("message") &&
            reply["message"].is_string())
            lastSendResult = reply["message"].get<std::string>();
        return;
    }
    // 7. Not taken: say why, then keep the batch or give it up.
    eng::Log::Info("SendEventBatchAsync - failed: " + response.error);
    eng::Log::Info("SendEventBatchAsync - response: " + response.body);
    if (!response.body.empty()) {
        // This parse throws on bad JSON, and the catch keeps an HTML error page, for instance,
        // from stopping the requeue decision below.
        try {
            const nlohmann::json reply = nlohmann::json::parse(response.body);
            if (reply.is_object() && reply.contains("message") && reply["message"].is_string()) {
                const std::string message = reply["message"].get<std::string>();
                if (!message.empty()) eng::Log::Info("SendEventBatchAsync - Error message: " + message);
            }
        } catch (const std::exception& e) {
            eng::Log::Info(std::string("SendEventBatchAsync - Exception parsing Telemetry Response: ") +
                           e.what());
        }
    }
    // This text differs from the offline one, so Update does not retry after a failed send. A
    // requeued batch waits for the next event, pause or loss of focus to flush it.
    lastSendResult = "Unknown error sending telemetry event batch";
    if (!ShouldRequeue(response)) {
        eng::Log::Warning(
            fmt::format("SendEventBatchAsync - the collector refused {} events (HTTP {}); dropped",
                        batch.size(), response.status));
        return;
    }
    Requeue(std::move(batch));
}

void TelemetryManager::Requeue(std::vector<TelemetryEvent> batch) {
    std::vector<TelemetryEvent> kept;
    kept.reserve(batch.size());
    int dropped = 0;
    for (TelemetryEvent& event : batch) {
        // The count goes up before the test: an event with 3 failures becomes 4 and is kept, one
        // with 4 becomes 5 and is dropped. Counting per event matters because a batch can mix old
        // events with new ones.
        if (++event.failedSends >= kMaxSendAttempts) {
            ++dropped;
        } else {
            kept.push_back(std::move(event));
        }
    }
    if (dropped > 0) {
        eng::Log::Warning(fmt::format("SendEventBatchAsync - {} events dropped after {} failed sends",
                                      dropped, kMaxSendAttempts));
    }
    // Back at the front of the queue as it stands now; the next flush sends them again.
    queuedEvents.insert(queuedEvents.begin(), std::make_move_iterator(kept.begin()),
                        std::make_move_iterator(kept.end()));
}

// Starts a new session. Clearing the background time matters, because OnApplicationQuit would
// otherwise end the new session at a moment belonging to the old one.
void TelemetryManager::RegenerateSessionId() {
    sessionId = eng::NewGuidText();
    lastSessionIdCreationTs = eng::UnixSeconds();
    lastSessionToBackgroundTs = 0;
}

// The session begins lazily, with the first event built, so session_timer counts from that event
// and not from the launch of the program.
const std::string& TelemetryManager::GetSessionId() {
    if (sessionId.empty()) RegenerateSessionId();
    return sessionId;
}

// The id is created once and then read back from the preferences on later runs. Saving at once
// keeps it even if the program ends abnormally soon after.
std::string TelemetryManager::GetContextPlayerId() {
    std::string id = eng::PlayerPrefs::GetString(kPlayerIdPref);
    if (id.empty()) {
        id = eng::NewGuidText();
        eng::PlayerPrefs::SetString(kPlayerIdPref, id);
        eng::PlayerPrefs::Save();
    }
    return id;
}

// Not a pure read: the first call can start a session and write a new player id to the
// preferences. The result is a snapshot, so an event that waits in the queue keeps the time and
// session it was built with.
TelemetryEvent::Context TelemetryManager::BuildTelemetryContext() {
    TelemetryEvent::Context context;
    context.ts = std::to_string(eng::UnixSeconds());
    context.game_id = GetContextGameId();
    context.game_build = kGameBuild;
    context.schema_version = "1.0";
    context.session_id = GetSessionId();
    context.player_id = GetContextPlayerId();
    context.platform = GetContextPlatform();
    context.runtime_engine = eng::Application::platform();
    context.entitlement_state = "true";
    SetLocaleAndCountry(context);
    return context;
}

TelemetryEvent TelemetryManager::BuildTelemetryEvent(const std::string& eventName, const StringPairs& pairs) {
    // Checked again because this method is public and can be called without going through
    // AddEvent.
    CheckNoRepeatedKey(pairs);
    TelemetryEvent event;
    event.event_name = eventName;
    event.key_props = pairs;
    event.context = BuildTelemetryContext();
    return event;
}

// With telemetry off the instance is never claimed, which also switches off the other callbacks. A
// second manager destroys its own game object and leaves the first in place.
void TelemetryManager::Awake() {
    if (!Enabled()) {
        LogOffOnce();
        return;
    }
    eng::Log::Info("-- QMTelemetry -- Awake");
    if (instance && instance.get() != this) {
        eng::Log::Info("-- QMTelemetry -- already exists, destroy this");
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void TelemetryManager::Start() {
    if (instance.get() != this) return;
    // 1. The launch counter.
    const bool firstBoot = !eng::PlayerPrefs::HasKey(keyPrefsTimesOpened);
    eng::PlayerPrefs::SetInt(keyPrefsTimesOpened,
                             firstBoot ? 1 : eng::PlayerPrefs::GetInt(keyPrefsTimesOpened) + 1);
    eng::PlayerPrefs::Save();
    // 2. Events raised before this manager existed, in their order, with a context taken now.
    std::vector<std::pair<std::string, StringPairs>> early = std::move(_earlyEvents);
    _earlyEvents.clear();
    for (const auto& [name, pairs] : early) {
        eng::Log::Info("-- Processing internal event -- " + name);
        AddEventInternal(name, false, pairs);
    }
    // 3., 4.
    AddEvent(TelemetryEventNames::LIFECYCLE_GAME_START, {{"first_boot", firstBoot ? "true" : "false"}});
    AddEvent(TelemetryEventNames::LIFECYCLE_SESSION_START, {});
}

// Retries only what was held back offline, and looks at the network at most once per interval:
// after a check at 12.0 s the next comes at 13.0 s or later. The cheap tests come first because
// this runs every frame.
void TelemetryManager::Update() {
    if (instance.get() != this || queuedEvents.empty() || lastSendResult != "System is offline") return;
    const float now = eng::Time::realtimeSinceStartup();
    if (now < nextOfflineRetry_) return;
    nextOfflineRetry_ = now + kOfflineRetrySeconds;
    if (eng::Application::internetReachability() != eng::NetworkReachability::NotReachable) FlushEvents();
}

void TelemetryManager::OnDestroy() {
    // The comparison matters for duplicates: one that destroys itself in Awake must not clear the
    // instance of the manager that stays.
    if (instance.get() == this) instance = nullptr;
}

void TelemetryManager::OnApplicationPause(bool paused) {
    if (instance.get() != this) return;
    eng::Log::Info(std::string("-- TelemetryManager -- OnApplicationPause ") + (paused ? "True" : "False"));
    if (paused) {
        sessionPaused = true;
        lastSessionToBackgroundTs = eng::UnixSeconds();
        FlushEvents();
        return;
    }
    // A resume without a recorded pause has no background time to measure from, so it is ignored.
    if (!sessionPaused) return;
    sessionPaused = false;
    const int64_t now = eng::UnixSeconds();
    // The limit itself still continues the session. With a start at 1000 and the background at
    // 1100, a return at 1130 (30 s) goes on, while 1131 ends it with a session_timer of 100,
    // leaving out the time away.
    if (now - lastSessionToBackgroundTs > maxSessionIdleTimeSeconds) {
        AddEvent(TelemetryEventNames::LIFECYCLE_SESSION_END,
                 {{"session_timer", std::to_string(lastSessionToBackgroundTs - lastSessionIdCreationTs)},
                  {"reason", "background_timeout"}});
        FlushEvents();
        // Must come after the end event and before the start event: each event takes the session
        // id current when it is built, so the end carries the old id and the start the new one.
        RegenerateSessionId();
        AddEvent(TelemetryEventNames::LIFECYCLE_SESSION_START, {});
    } else {
        // The session goes on: its background moment is over, so the quit timer must not stop there.
        lastSessionToBackgroundTs = 0;
    }
}

void TelemetryManager::OnApplicationFocus(bool focused) {
    if (instance.get() != this) return;
    if (!focused) FlushEvents();
}

void TelemetryManager::OnApplicationQuit() {
    if (instance.get() != this) return;
    eng::Log::Info("Game is quitting, flushing telemetry.");
    // A session that was in the background when the program quit ends at the moment it went there.
    // Started at 1000, in the background at 1200 and quit at 1900, it reports 200 and not 900. The
    // clamp below gives 0 if the clock was set back.
    const int64_t end = lastSessionToBackgroundTs > 0 ? lastSessionToBackgroundTs : eng::UnixSeconds();
    AddEvent(TelemetryEventNames::LIFECYCLE_SESSION_END,
             {{"session_timer", std::to_string(std::max<int64_t>(0, end - lastSessionIdCreationTs))},
              {"reason", "quit"}});
    FlushEvents();
    // The process ends right after this: give the last sends a moment to arrive.
    if (!eng::net::HttpClient::WaitForAll(kQuitFlushSeconds)) {
        eng::Log::Warning(fmt::format("Telemetry => {} sends still in flight at exit; their events are lost",
                                      eng::net::HttpClient::InFlight()));
    }
}

void TelemetryManager::Fields(eng::FieldVisitor& v) {
    v.Field("sessionId", sessionId);
    // The visitor gets long long copies, because int64_t may be a different type on some
    // platforms. They are written back afterwards, so a visitor that changes a value takes effect.
    long long creation = lastSessionIdCreationTs;
    long long background = lastSessionToBackgroundTs;
    long long idle = maxSessionIdleTimeSeconds;
    v.Field("lastSessionIdCreationTs", creation);
    v.Field("lastSessionToBackgroundTs", background);
    v.Field("sessionPaused", sessionPaused);
    v.Field("maxSessionIdleTimeSeconds", idle);
    lastSessionIdCreationTs = creation;
    lastSessionToBackgroundTs = background;
    maxSessionIdleTimeSeconds = idle;
    // Only the queue's length is shown; the local is not written back, so changing it leaves the
    // queue alone.
    int queued = static_cast<int>(queuedEvents.size());
    v.Field("queuedEvents", queued);
    v.Field("keyPrefsTimesOpened", keyPrefsTimesOpened);
}

}  // namespace Quillmarch::Telemetry
