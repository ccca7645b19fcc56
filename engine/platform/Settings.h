#pragma once
// Deployment settings: the outside accounts and links a build talks to (telemetry endpoint, mailing-list
// host, credential and list id, store and community links, achievement identifiers). They come from
// "settings.json" in the persistent data folder and from `--set key=value` on the command line; a
// command-line value wins.
//
// settings.json is one JSON object; nested objects name their keys with dots ({"telemetry": {"endpoint":
// ...}} is the key "telemetry.endpoint"); numbers and booleans are kept as their JSON text.
//
// Secrets: a key is secret when one of its words is "secret", "password", "passwd", "credential",
// "credentials", "key", "apikey", "token" or "auth". Words are split at anything that is not a letter or
// digit and at lower-to-upper case changes: "mailingList.apiKey", "mail_credential", "storeToken" are secret;
// "keyboard", "listId", "monkeyName" are not. Secret values never reach the log: use RedactedForLog.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Settings {
public:
    // The largest settings.json read: 64 MiB. A bigger one, or one that is not a regular file, is reported
    // and ignored (the game never writes the file, so it stays where it is).
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    // (Re)reads settings.json from the persistent data folder; command-line values set with Set() stay on
    // top. A missing file is fine (true). A malformed one is logged, left untouched on disk, and ignored
    // (false).
    static bool Load();

    // A command-line override; wins over the file, also across later Load() calls.
    static void Set(const std::string& key, const std::string& value);
    // Parses "key=value" (the --set argument). False with a message for a missing '=' or an empty key.
    static bool SetFromArgument(std::string_view keyEqualsValue, std::string* error);

    static bool Has(const std::string& key);
    static std::string Get(const std::string& key, const std::string& fallback = "");

    // The names this build reads. Empty until the program declares them; then IsKnownKey tells a typing
    // slip in a --set name from a real setting.
    static void SetKnownKeys(std::vector<std::string> keys);
    static const std::vector<std::string>& KnownKeys();
    static bool IsKnownKey(std::string_view key);

    static bool IsSecretKey(std::string_view key);
    // The value as it may appear in the log: "<unset>" when absent, "<redacted>" for a secret key.
    static std::string RedactedForLog(const std::string& key);

    // Drops every value, overrides included (tests).
    static void Clear();
};

}  // namespace eng
