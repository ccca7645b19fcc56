#pragma once
// Lifecycle telemetry: a persistent singleton that stamps each event with a context (time, game, build,
// session, player, platform, locale, country), queues it in memory and sends the queue at once as one
// JSON-lines POST to "<telemetry.endpoint>/events". Sessions are cut after more than 30 s in the background.
// Events raised before the manager exists are kept and replayed on its first frame. Without the
// "telemetry.endpoint" deployment setting telemetry is off: it says so once in the log and does nothing else.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "services/TelemetryJsonHelper.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng::net {
struct HttpResponse;
}

namespace Quillmarch::Telemetry {

struct TelemetryEvent {
    struct Context {
        // A field left empty (nullopt) is left out of the JSON line.
        std::optional<std::string> ts;
        std::optional<std::string> game_id;
        std::optional<std::string> game_build;
        std::optional<std::string> schema_version;
        std::optional<std::string> session_id;
        std::optional<std::string> player_id;
        std::optional<std::string> platform;
        std::optional<std::string> runtime_engine;
        std::optional<std::string> entitlement_state;
        std::optional<std::string> locale;
        std::optional<std::string> country;
    };
    std::string event_name;
    StringPairs key_props;
    Context context;
    // Failed sends this event went through; it is dropped once it reaches TelemetryManager::kMaxSendAttempts.
    int failedSends = 0;
};

struct TelemetryEventNames {
    static constexpr const char* LIFECYCLE_GAME_START = "game.start";
    static constexpr const char* LIFECYCLE_SESSION_START = "session.start";
    static constexpr const char* LIFECYCLE_SESSION_END = "session.end";
    static constexpr const char* FINISH_AREA = "game.finish_area";
    static constexpr const char* OP_APP_CRASH = "app.crash";
    static constexpr const char* OP_APP_ERROR = "app.error";
};

struct TelemetryParametersNames {
    static const std::vector<std::string> LIFECYCLE_GAME_START;
    static const std::vector<std::string> LIFECYCLE_SESSION_START;
    static const std::vector<std::string> LIFECYCLE_SESSION_END;
    static const std::vector<std::string> FINISH_AREA;
    static const std::vector<std::string> OP_APP_CRASH;
    static const std::vector<std::string> OP_APP_ERROR;
};

// The collector's optional answer.
struct TelemetryResponse {
    std::string message;
};

class TelemetryManager : public eng::Behaviour {
    ENG_COMPONENT(TelemetryManager)

public:
    std::string sessionId;
    int64_t lastSessionIdCreationTs = 0;    // Unix seconds
    int64_t lastSessionToBackgroundTs = 0;  // Unix seconds; 0 while the app has not gone to the background
    bool sessionPaused = false;
    int64_t maxSessionIdleTimeSeconds = 30;
    std::vector<TelemetryEvent> queuedEvents;
    static constexpr int MAX_QUEUED = 100;
    std::string keyPrefsTimesOpened = "kTimesOpenedGame";
    // The result of the latest finished send: the collector's "message", or what happened instead
    // ("System is offline", "Unknown error sending telemetry event batch", ...).
    std::string lastSendResult;

    // A batch the collector did not take is sent again with the next flush, at most this many times in all.
    static constexpr int kMaxSendAttempts = 5;
    // How long the way out of the program waits for sends in flight (real seconds).
    static constexpr double kQuitFlushSeconds = 1.5;

    static TelemetryManager* Instance() { return instance.get(); }

    // The one entry point, callable from anywhere at any time. A repeated key in `pairs` is an error
    // (std::invalid_argument).
    static void AddEvent(const std::string& eventName, const StringPairs& pairs);

    // Whether the deployment settings name an endpoint; the endpoint with any trailing '/' removed.
    static bool Enabled();
    static std::string Endpoint();

    // Sends everything queued as one batch; does not wait for it.
    void FlushEvents();

    void RegenerateSessionId();
    const std::string& GetSessionId();
    static std::string GetContextPlayerId();
    static std::string GetContextGameId() { return "Morvane"; }
    static std::string GetContextPlatform() { return "Android"; }
    TelemetryEvent::Context BuildTelemetryContext();
    TelemetryEvent BuildTelemetryEvent(const std::string& eventName, const StringPairs& pairs);

    // Whether a failed send's batch goes back to the queue: no answer at all, a server error (5xx), a
    // time-out (408) or too many requests (429). Any other refusal would only be refused again.
    static bool ShouldRequeue(const eng::net::HttpResponse& response);

    // Events raised while no manager existed, waiting for the next manager's first frame.
    static const std::vector<std::pair<std::string, StringPairs>>& EarlyEvents() { return _earlyEvents; }
    // Forgets early events and the "off" note (tests).
    static void ResetStaticsForTests();

    void Awake() override;
    void Start() override;
    // Events held back while the network counted as offline go out on the first frame after it is back
    // (looked at about once a second), so the first events of a run are not stuck behind the start-up check.
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    void AddEventInternal(const std::string& eventName, bool flush, const StringPairs& pairs);
    void SendEventBatch(std::vector<TelemetryEvent> batch);
    void OnBatchDone(std::vector<TelemetryEvent> batch, const eng::net::HttpResponse& response);
    void Requeue(std::vector<TelemetryEvent> batch);

    float nextOfflineRetry_ = 0.0f;
    static constexpr float kOfflineRetrySeconds = 1.0f;
    static eng::Ref<TelemetryManager> instance;
    static std::vector<std::pair<std::string, StringPairs>> _earlyEvents;
};

}  // namespace Quillmarch::Telemetry
