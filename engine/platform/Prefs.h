#pragma once
// Player preferences: a small typed key-value store kept in "prefs.json" in the persistent data folder.
// Loaded on first use; changes stay in memory until Save(), which replaces the file atomically.
// A file that cannot be parsed, that is not a regular file or that is larger than kMaxFileBytes is moved
// aside to "prefs.json.bad" (logged), never overwritten.

#include <cstddef>
#include <filesystem>
#include <string>

namespace eng {

class PlayerPrefs {
public:
    // The largest preferences file read: 64 MiB.
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    static bool HasKey(const std::string& key);

    // The getters return the default when the key is absent or holds a value of another type.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static void SetInt(const std::string& key, int value);
    // Non-finite values cannot be stored in the file; they are refused with an error in the log.
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the file when something changed since the last load or save. False (and logged) on failure.
    static bool Save();

    // Forgets the in-memory state, unsaved changes included; the next call loads the file again (after the
    // data folder changed, or to read what another run wrote).
    static void Reload();

    // <persistent data folder>/prefs.json
    static std::filesystem::path FilePath();
};

}  // namespace eng
