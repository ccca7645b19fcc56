#pragma once
// Network reachability as the game asks for it: a real check, a non-blocking TCP connect to a known host
// (the program names its telemetry host) with a short timeout, run off the main thread so a slow name
// look-up never stalls a frame. Until a check has connected, the network counts as unreachable; with no
// host to try it is unreachable.

#include <string>
#include <string_view>

namespace eng {

class Reachability {
public:
    static constexpr int kDefaultTimeoutMs = 1500;
    // Seconds (real time) a result stands before the next question starts a new check.
    static constexpr double kResultLifetimeSeconds = 10.0;

    // The host and TCP port to try; an empty host removes the target.
    static void SetTarget(std::string host, int port, int timeoutMs = kDefaultTimeoutMs);
    // The target from a service address, "scheme://host[:port][/path]" (https 443, http 80 unless a port is
    // given). False, and no target, when the address has no host or a bad port.
    static bool SetTargetFromUrl(std::string_view url, int timeoutMs = kDefaultTimeoutMs);
    static const std::string& targetHost();
    static int targetPort();

    // The latest result; starts a check when none runs and the latest result is missing or stale.
    static bool IsReachable();
    // Waits for a running check to finish (tests; a check ends within its timeout plus the name look-up).
    static void AwaitCheck();
    // Forgets the target and every result (tests).
    static void Reset();

    // One check, on the calling thread: resolves the host and connects without blocking, giving up after
    // timeoutMs. True when a connection was made (it is closed at once).
    static bool ProbeConnect(const std::string& host, int port, int timeoutMs);
};

}  // namespace eng
