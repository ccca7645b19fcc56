/*
 * Keeps two string tables, one filled from the JSON settings file and one from command-line
 * overrides, and answers lookups from the overrides first. Load() empties and refills only the
 * file table, flattening nested objects into dotted keys, so it can run before or after the
 * overrides are set. For logging, a key is split into words and compared with a fixed word list to
 * decide whether its value may be printed. All of this state sits in one function-local static
 * shared by the static methods.
 */
#include "engine/platform/Settings.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <system_error>
#include <vector>

namespace eng {
namespace {

constexpr const char* kFileName = "settings.json";

struct Values {
    std::map<std::string, std::string> file;
    std::map<std::string, std::string> overrides;
    std::vector<std::string> known;
};

// Built on the first call, so the tables exist however early a caller reaches them.
Values& TheValues() {
    static Values values;
    return values;
}

// The cast matters: the cctype functions are undefined for negative char values, which bytes of
// UTF-8 text can be.
bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
bool IsLower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}
bool IsUpper(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "mailingList.apiKey" -> mailing, list, api, key
std::vector<std::string> Words(std::string_view key) {
    std::vector<std::string> words;
    std::string word;
    // The empty check keeps runs of separators, as in "a..b", from adding empty words.
    auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (!IsAlnum(c)) {
            flush();
            continue;
        }
        if (!word.empty()) {
            // A non-empty word means the previous character was a letter or digit, so i is at
            // least 1 here.
            const char previous = key[i - 1];
            // A digit counts as lower case here: "oauth2Token" gives oauth2, token.
            const bool lowerToUpper = (IsLower(previous) || IsDigit(previous)) && IsUpper(c);
            // The last capital of a run starts the next word: "APIKey" -> API, Key.
            const bool acronymEnd =
                IsUpper(previous) && IsUpper(c) && i + 1 < key.size() && IsLower(key[i + 1]);
            if (lowerToUpper || acronymEnd) flush();
        }
        word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    flush();
    return words;
}

// Nested objects become dotted keys; scalars keep their JSON text (strings without quotes).
void Flatten(const nlohmann::json& node, const std::string& prefix, std::map<std::string, std::string>& out,
             std::vector<std::string>& skipped) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        const nlohmann::json& value = it.value();
        if (value.is_object()) {
            Flatten(value, key, out, skipped);
        } else if (value.is_string()) {
            // get() drops the JSON quotes that dump() would keep.
            out[key] = value.get<std::string>();
        } else if (value.is_number() || value.is_boolean()) {
            out[key] = value.dump();
        } else {
            skipped.push_back(key);  // arrays and null have no single text value
        }
    }
}

}  // namespace

bool Settings::Load() {
    Values& values = TheValues();
    // Cleared before anything can fail, so after a failed read or a missing file no value of an
    // earlier load remains.
    values.file.clear();
    const std::filesystem::path path = Paths::PersistentDataPath() / kFileName;
    std::error_code ec;
    // With the error_code form a failed query does not throw; it counts as a missing file.
    if (!std::filesystem::exists(path, ec)) return true;
    std::string bytes;
    std::string error;
    // The file is never written by the game, so one it cannot take (not a regular file, too large) is only
    // reported and left where it is.
    if (!AtomicFile::Read(path, bytes, &error, kMaxFileBytes)) {
        Log::Error(fmt::format("settings: {}; the settings file is ignored", error));
        return false;
    }
    // Without exceptions a syntax error yields a discarded value, tested next. An array or bare
    // scalar at the top level parses but is refused too, as it has no keys to flatten.
    const nlohmann::json parsed = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Error(fmt::format("settings: {} is not a JSON object; it is ignored (the file is left as it is)",
                               path.string()));
        return false;
    }
    std::vector<std::string> skipped;
    Flatten(parsed, "", values.file, skipped);
    for (const std::string& key : skipped) {
        Log::Warning(fmt::format("settings: \"{}\" in {} is not a text, number or boolean; ignored", key,
                                 path.filename().string()));
    }
    Log::Info(fmt::format("settings: {} values from {}", values.file.size(), path.string()));
    return true;
}

void Settings::Set(const std::string& key, const std::string& value) {
    TheValues().overrides[key] = value;
}

bool Settings::SetFromArgument(std::string_view keyEqualsValue, std::string* error) {
    // Only the first '=' splits: "link=a=b" sets link to "a=b", and "link=" stores an empty value.
    const size_t equals = keyEqualsValue.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        // The argument may itself be a secret; only its shape is reported.
        if (error != nullptr) *error = "--set needs KEY=VALUE with a non-empty KEY";
        return false;
    }
    Set(std::string(keyEqualsValue.substr(0, equals)), std::string(keyEqualsValue.substr(equals + 1)));
    return true;
}

bool Settings::Has(const std::string& key) {
    const Values& values = TheValues();
    return values.overrides.count(key) > 0 || values.file.count(key) > 0;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) {
    const Values& values = TheValues();
    // Presence decides, not content: an empty override still hides the file's value.
    if (auto it = values.overrides.find(key); it != values.overrides.end()) return it->second;
    if (auto it = values.file.find(key); it != values.file.end()) return it->second;
    return fallback;
}

void Settings::SetKnownKeys(std::vector<std::string> keys) {
    TheValues().known = std::move(keys);
}

const std::vector<std::string>& Settings::KnownKeys() {
    return TheValues().known;
}

bool Settings::IsKnownKey(std::string_view key) {
    const std::vector<std::string>& known = TheValues().known;
    return std::find(known.begin(), known.end(), key) != known.end();
}

bool Settings::IsSecretKey(std::string_view key) {
    static constexpr std::array<std::string_view, 9> kSecretWords = {
        "secret", "password", "passwd", "credential", "credentials", "key", "apikey", "token", "auth"};
    // Whole words are compared, so "monkey" does not match "key". "APIKEY" has no case change and
    // stays one word, which is why "apikey" is listed as well.
    for (const std::string& word : Words(key)) {
        if (std::find(kSecretWords.begin(), kSecretWords.end(), word) != kSecretWords.end()) return true;
    }
    return false;
}

std::string Settings::RedactedForLog(const std::string& key) {
    if (!Has(key)) return "<unset>";
    if (IsSecretKey(key)) return "<redacted>";
    return Get(key);
}

void Settings::Clear() {
    // The known keys stay; only the two value tables are emptied.
    Values& values = TheValues();
    values.file.clear();
    values.overrides.clear();
}

}  // namespace eng
