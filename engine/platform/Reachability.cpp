/*
 * Tells whether a chosen host can be reached, using a remembered result while a detached thread
 * does the connecting. SetTarget or SetTargetFromUrl picks the host; IsReachable then collects a
 * finished check, starts another when the last is too old or absent, and answers without waiting.
 * The thread shares only a promise with its caller and works on copies of the target. State is
 * therefore touched by the callers alone, and as it has no lock they should stay on one thread.
 */
#include "engine/platform/Reachability.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

namespace eng {
namespace {

struct Check {
    std::shared_future<bool> result;
    std::chrono::steady_clock::time_point startedAt;
};

struct State {
    std::string host;
    int port = 0;
    int timeoutMs = Reachability::kDefaultTimeoutMs;
    std::shared_ptr<Check> latest;  // the running or last finished check
    bool lastKnown = false;         // the result of the last check that finished
};

State& TheState() {
    static State state;
    return state;
}

// Waiting zero seconds just asks whether the result is in.
bool Ready(const std::shared_future<bool>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool ConnectOne(const addrinfo& address, int timeoutMs) {
    // SOCK_CLOEXEC keeps the socket out of child processes started while a check runs, such as
    // xdg-open.
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) return false;
    bool connected = false;
    const int flags = fcntl(fd, F_GETFL, 0);
    // Must come before connect, which would otherwise block for as long as the system allows,
    // whatever timeoutMs says.
    if (flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
        if (connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // 1 means that the attempt has ended, well or badly; 0 is a time-out and -1 an error,
            // and both count as not connected.
            if (poll(&p, 1, timeoutMs) == 1) {
                int error = 0;
                socklen_t length = sizeof error;
                // A refused connection also makes the socket writable, so only SO_ERROR being 0
                // proves success.
                connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
        }
    }
    close(fd);
    return connected;
}

}  // namespace

// The addresses are tried in turn until one connects, each with the full timeoutMs: two silent
// addresses at 1500 ms take about 3000 ms, plus the name look-up.
bool Reachability::ProbeConnect(const std::string& host, int port, int timeoutMs) {
    if (host.empty() || port <= 0 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list each address several times, once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
    bool connected = false;
    for (const addrinfo* a = found; a && !connected; a = a->ai_next) connected = ConnectOne(*a, timeoutMs);
    freeaddrinfo(found);
    return connected;
}

void Reachability::SetTarget(std::string host, int port, int timeoutMs) {
    State& state = TheState();
    state.host = std::move(host);
    state.port = port;
    state.timeoutMs = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    // A check still running is not stopped; it keeps its own promise, and its result for the old
    // target is never read.
    state.latest.reset();
    state.lastKnown = false;
}

bool Reachability::SetTargetFromUrl(std::string_view url, int timeoutMs) {
    int port = 443;
    if (const size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        const std::string_view name = url.substr(0, scheme);
        if (name == "http") port = 80;
        url.remove_prefix(scheme + 3);
    }
    // The path goes first, so that an '@' inside it is not taken for the end of the user part
    // below.
    url = url.substr(0, url.find_first_of("/?#"));
    if (const size_t at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
    std::string_view host = url;
    // "[v6]:port", "host:port" or a bare host.
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) {
            SetTarget({}, 0, timeoutMs);
            return false;
        }
        const std::string_view rest = host.substr(close + 1);
        // Drops the brackets: for "[v6]:80" `close` is 3, the host becomes "v6" and `rest` is
        // ":80".
        host = host.substr(1, close - 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                SetTarget({}, 0, timeoutMs);
                return false;
            }
            url = rest;
        } else {
            url = {};
        }
    } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        url = host.substr(colon);
        host = host.substr(0, colon);
    } else {
        url = {};
    }
    // Here `url` is empty or starts with ':'. A lone ":" has no digits and is refused, and so is
    // ":80x", since parsing must reach the end.
    if (!url.empty()) {
        const std::string_view digits = url.substr(1);
        int parsed = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        if (ec != std::errc{} || end != digits.data() + digits.size() || parsed <= 0 || parsed > 65535) {
            SetTarget({}, 0, timeoutMs);
            return false;
        }
        port = parsed;
    }
    if (host.empty()) {
        SetTarget({}, 0, timeoutMs);
        return false;
    }
    SetTarget(std::string(host), port, timeoutMs);
    return true;
}

const std::string& Reachability::targetHost() {
    return TheState().host;
}

int Reachability::targetPort() {
    return TheState().port;
}

bool Reachability::IsReachable() {
    State& state = TheState();
    if (state.host.empty()) return false;
    const auto now = std::chrono::steady_clock::now();
    const bool running = state.latest && !Ready(state.latest->result);
    // Collected before the age is judged, so even an expired result becomes the answer while its
    // successor runs.
    if (state.latest && !running) state.lastKnown = state.latest->result.get();
    // The age counts from the start of the check, so connecting time is part of the ten seconds.
    const bool stale = !state.latest || std::chrono::duration<double>(now - state.latest->startedAt).count() >
                                            kResultLifetimeSeconds;
    if (!running && stale) {
        // The check holds copies of what it needs: a name look-up that hangs past the program's end is
        // simply left behind. The last result keeps answering until the new one is in.
        auto promise = std::make_shared<std::promise<bool>>();
        auto check = std::make_shared<Check>();
        check->result = promise->get_future().share();
        check->startedAt = now;
        std::thread([promise, host = state.host, port = state.port, timeout = state.timeoutMs] {
            promise->set_value(ProbeConnect(host, port, timeout));
        }).detach();
        state.latest = check;
    }
    return state.lastKnown;
}

void Reachability::AwaitCheck() {
    // The local copy keeps the check alive during the wait. lastKnown is not updated here; the
    // next IsReachable does that.
    if (const std::shared_ptr<Check> latest = TheState().latest) latest->result.wait();
}

void Reachability::Reset() {
    // Waiting first means that the latest check has ended before its target is forgotten.
    AwaitCheck();
    SetTarget({}, 0);
}

}  // namespace eng
