/*
 * Writes each log line to stderr and to an optional file, then hands it to the registered
 * listeners. The level functions all end in Write, and failed math checks reach it too, through a
 * handler installed while the program's statics are initialised. One LogState holds the file, the
 * listeners and the quiet flag; its mutex guards them but is not held while listeners run.
 */
#include "engine/core/Log.h"

#include "engine/math/MathCheck.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;  // the log is the one thing worker threads (HTTP, jobs) may also write to
    std::ofstream file;
    std::map<int, Log::Listener> listeners;
    int nextToken = 1;
    bool quiet = false;
};

LogState& State() {
    static LogState state;
    return state;
}

// The math layer's failed checks report as ENG_ASSERT does: an error in the log, and an abort in debug
// builds.
void ReportMathCheckToLog(const char* message) {
    Log::Error(fmt::format("Assertion failed: {}", message));
#ifndef NDEBUG
    std::abort();
#endif
}
[[maybe_unused]] const bool kMathChecksLogged = [] {
    SetMathCheckHandler(&ReportMathCheckToLog);
    return true;
}();

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "Warning: ";
        case LogLevel::Error:
            return "Error: ";
    }
    return "";
}

}  // namespace

void Log::Info(std::string_view message, const GameObject* context) {
    Write(LogLevel::Info, message, context);
}
void Log::Warning(std::string_view message, const GameObject* context) {
    Write(LogLevel::Warning, message, context);
}
void Log::Error(std::string_view message, const GameObject* context) {
    Write(LogLevel::Error, message, context);
}

void Log::Write(LogLevel level, std::string_view message, const GameObject* /*context*/) {
    LogState& s = State();
    std::map<int, Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (!s.quiet) {
            std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
        }
        if (s.file.is_open()) {
            s.file << Prefix(level) << message << '\n';
            // Flushed per line, because std::abort does not flush open streams and would lose the
            // last lines.
            s.file.flush();
        }
        // Copied so that the listeners run after the lock is released: the mutex is not recursive,
        // so a listener that logs or removes itself would otherwise deadlock.
        listeners = s.listeners;
    }
    for (auto& [token, listener] : listeners) listener(level, message);
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // open() fails on a stream that already has a file, so the previous one is closed first.
    s.file.close();
    s.file.open(path, std::ios::out | std::ios::trunc);
    return s.file.is_open();
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Tokens count up from 1 and the map is ordered by them, so listeners run in the order they
    // were added.
    int token = s.nextToken++;
    s.listeners.emplace(token, std::move(listener));
    return token;
}

void Log::RemoveListener(int token) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(token);
}

void Log::SetQuiet(bool quiet) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

}  // namespace eng
