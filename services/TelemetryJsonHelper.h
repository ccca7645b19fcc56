#pragma once
// The telemetry wire format: one compact JSON object per event, keys in a fixed order, written by hand so
// the order and the escaping are exactly the collector's (a general JSON library would sort or re-escape).

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Quillmarch::Telemetry {

struct TelemetryEvent;

// An ordered string-to-string map: the event's parameters, in the order they were given.
using StringPairs = std::vector<std::pair<std::string, std::string>>;

// A value of a serialised map: a string, a boolean, a number (written in the invariant culture) or a nested
// string map.
using JsonValue = std::variant<std::string, bool, long long, double, StringPairs>;
using JsonEntries = std::vector<std::pair<std::string, JsonValue>>;

class TelemetryJsonHelper {
public:
    // The event's JSON line (no line feed): event_name, key_props, then every set context field, flattened.
    static std::string ToFlatJson(const TelemetryEvent& event);
    // "{" entries "}" with no spaces; strings quoted and escaped, booleans as true/false, numbers unquoted.
    static std::string SerializeDictionaryToJson(const JsonEntries& entries);
    // \b \t \n \f \r \" \\ and \u00xx (lower-case hex) for the other control characters; the rest is copied.
    static std::string EscapeJsonString(std::string_view text);
};

}  // namespace Quillmarch::Telemetry
