#pragma once
// The program's log: info, warnings and errors to stderr and, when opened, a log file (--log FILE).
// Booleans formatted through LogText print as "True"/"False", the way the game's log lines spell them.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace eng {

class GameObject;

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view message, const GameObject* context = nullptr);
    static void Warning(std::string_view message, const GameObject* context = nullptr);
    static void Error(std::string_view message, const GameObject* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const GameObject* context = nullptr);

    // Also append every line to this file (truncated on open). Returns false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();

    // A listener sees every line after it is written (tests capture the log this way). Returns a token.
    using Listener = std::function<void(LogLevel, std::string_view)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int token);

    // Silences stderr (the file and listeners still receive lines); used by tests that expect errors.
    static void SetQuiet(bool quiet);
};

// "True"/"False" for booleans, as the game's log lines print them.
inline const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace eng
