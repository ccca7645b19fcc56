/*
 * Turns one telemetry event into a single line of JSON text. ToFlatJson gathers the event's name,
 * parameters and set context fields into an ordered entry list, SerializeDictionaryToJson writes
 * that list out, and EscapeJsonString cleans every key and string on the way. No state is kept
 * between calls, and the output order is simply the order in which entries were added.
 */
#include "services/TelemetryJsonHelper.h"

#include "services/TelemetryManager.h"

#include <fmt/format.h>

namespace Quillmarch::Telemetry {

std::string TelemetryJsonHelper::EscapeJsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 32) {
                    out += fmt::format("\\u{:04x}", c);
                } else {
                    out.push_back(ch);
                }
        }
    }
    return out;
}

std::string TelemetryJsonHelper::SerializeDictionaryToJson(const JsonEntries& entries) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : entries) {
        // The comma goes before every entry but the first, so there is no trailing one and an
        // empty list gives "{}". For example, a=true and b={x:"1"} become
        // {"a":true,"b":{"x":"1"}}.
        if (!first) out.push_back(',');
        first = false;
        out += '"' + EscapeJsonString(key) + "\":";
        if (const auto* text = std::get_if<std::string>(&value)) {
            out += '"' + EscapeJsonString(*text) + '"';
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            out += *flag ? "true" : "false";
        } else if (const auto* whole = std::get_if<long long>(&value)) {
            out += std::to_string(*whole);
        } else if (const auto* real = std::get_if<double>(&value)) {
            out += fmt::format("{}", *real);  // fmt writes numbers with '.', whatever the C locale says
        } else {
            // StringPairs is the one alternative left, so std::get cannot throw here. A new type
            // in JsonValue needs its own branch above this one.
            const auto& map = std::get<StringPairs>(value);
            out.push_back('{');
            for (size_t i = 0; i < map.size(); ++i) {
                if (i > 0) out.push_back(',');
                out += '"' + EscapeJsonString(map[i].first) + "\":\"" + EscapeJsonString(map[i].second) + '"';
            }
            out.push_back('}');
        }
    }
    out.push_back('}');
    return out;
}

std::string TelemetryJsonHelper::ToFlatJson(const TelemetryEvent& event) {
    JsonEntries entries;
    entries.emplace_back("event_name", event.event_name);
    entries.emplace_back("key_props", event.key_props);
    const TelemetryEvent::Context& c = event.context;
    // The table fixes the order of the context keys and holds pointers into the event, so nothing
    // is copied until a field proves to be set. All values are strings, so even the time stamp is
    // written in quotes.
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"ts", &c.ts},
        {"game_id", &c.game_id},
        {"game_build", &c.game_build},
        {"schema_version", &c.schema_version},
        {"session_id", &c.session_id},
        {"player_id", &c.player_id},
        {"platform", &c.platform},
        {"runtime_engine", &c.runtime_engine},
        {"entitlement_state", &c.entitlement_state},
        {"locale", &c.locale},
        {"country", &c.country},
    };
    for (const auto& [name, field] : fields) {
        if (field->has_value()) entries.emplace_back(name, **field);
    }
    return SerializeDictionaryToJson(entries);
}

}  // namespace Quillmarch::Telemetry
