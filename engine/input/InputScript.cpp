/*
 * Turns lines of JSON into a frame-ordered list of input entries and replays them as queued input
 * events. Load reads a file and hands its text to Parse, which checks each line through ParseLine
 * and gathers errors as it goes; one bad line makes the whole script fail. InjectUpTo then moves
 * next_ forward through the entries that are due, and Inject turns each into a call on
 * InputSystem. Everything before next_ is done and stays put, which is what lets Append add
 * entries in the middle of a run.
 */
#include "engine/input/InputScript.h"

#include "engine/input/InputControlPath.h"
#include "engine/input/InputStrings.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AtomicFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace eng {

namespace {

using nlohmann::json;

// A bad line; the message says what is wrong with it.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refuses a field that the line's kind does not use, so a misspelt or misplaced field is reported
// instead of being silently ignored. Every list passed in has to name "frame" as well.
void OnlyFields(const json& line, std::initializer_list<const char*> allowed) {
    for (const auto& item : line.items()) {
        const std::string& key = item.key();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; })) {
            throw LineError(fmt::format("unknown field \"{}\"", key));
        }
    }
}

// The contains test has to come first: operator[] on a const json object with a missing key is
// undefined behaviour, not an exception. Number and NonNegativeInt keep the same order. 0, 1 and
// "true" are refused.
bool Bool(const json& line, const char* key) {
    if (!line.contains(key)) throw LineError(fmt::format("missing \"{}\"", key));
    if (!line[key].is_boolean()) throw LineError(fmt::format("\"{}\" must be true or false", key));
    return line[key].get<bool>();
}

// Checks the range, bounds included, on the double before narrowing, so a value just past a bound
// cannot round back into it. With bounds -1 and 1, an x of 1.5 fails and an x of 1 passes.
float Number(const json& line, const char* key, float lo, float hi) {
    if (!line.contains(key)) throw LineError(fmt::format("missing \"{}\"", key));
    if (!line[key].is_number()) throw LineError(fmt::format("\"{}\" must be a number", key));
    const double v = line[key].get<double>();
    // NaN compares false against both bounds, so it needs the separate finite test.
    if (!std::isfinite(v) || v < lo || v > hi) {
        throw LineError(fmt::format("\"{}\" is {}, outside {}..{}", key, v, lo, hi));
    }
    return static_cast<float>(v);
}

// Accepts 0 to 1000000000, which fits an int. 30.0 is refused because the parser stores it as a
// float.
int NonNegativeInt(const json& line, const char* key) {
    if (!line.contains(key)) throw LineError(fmt::format("missing \"{}\"", key));
    const json& v = line[key];
    // An unsigned value beyond the long long range turns negative in the conversion and so fails
    // the first comparison.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000000LL) {
        throw LineError(fmt::format("\"{}\" must be a whole number from 0", key));
    }
    return static_cast<int>(v.get<long long>());
}

// Receives an entry whose frame and line are already set and fills in the rest. Sticks, triggers
// and "disconnect" take different fields from a button, so they are matched by name before the
// general path lookup.
InputScript::Entry ParseGamepad(const json& line, InputScript::Entry entry) {
    if (!line["gamepad"].is_string()) throw LineError("\"gamepad\" must be a control name");
    const std::string name = line["gamepad"].get<std::string>();
    if (EqualsIgnoreCase(name, "leftStick") || EqualsIgnoreCase(name, "rightStick")) {
        OnlyFields(line, {"frame", "gamepad", "x", "y"});
        entry.kind = InputScript::Kind::GamepadStick;
        entry.control = EqualsIgnoreCase(name, "leftStick") ? 0 : 1;
        entry.x = Number(line, "x", -1.0f, 1.0f);
        entry.y = Number(line, "y", -1.0f, 1.0f);
        return entry;
    }
    if (EqualsIgnoreCase(name, "leftTrigger") || EqualsIgnoreCase(name, "rightTrigger")) {
        OnlyFields(line, {"frame", "gamepad", "value", "down"});
        entry.kind = InputScript::Kind::GamepadTrigger;
        entry.control = EqualsIgnoreCase(name, "leftTrigger") ? 0 : 1;
        // The two sides are equal when both fields are present or both are missing, so this one
        // test demands exactly one of them.
        if (line.contains("value") == line.contains("down"))
            throw LineError("a trigger needs \"value\" or \"down\"");
        // "down" is shorthand for the ends of the range: true gives 1, false gives 0.
        entry.value =
            line.contains("value") ? Number(line, "value", 0.0f, 1.0f) : (Bool(line, "down") ? 1.0f : 0.0f);
        return entry;
    }
    if (EqualsIgnoreCase(name, "disconnect")) {
        OnlyFields(line, {"frame", "gamepad"});
        entry.kind = InputScript::Kind::GamepadDisconnect;
        return entry;
    }
    const auto ref = InputControlPath::Resolve("<Gamepad>/" + name);
    // A path can also resolve to something that is no button, such as a stick axis. Only numbers
    // below kButtonBitCount go through, because Inject passes the number on as a button.
    if (!ref || ref->control < 0 || ref->control >= GamepadState::kButtonBitCount) {
        throw LineError(fmt::format("unknown gamepad control \"{}\"", name));
    }
    OnlyFields(line, {"frame", "gamepad", "down"});
    entry.kind = InputScript::Kind::GamepadButton;
    entry.control = ref->control;
    entry.down = Bool(line, "down");
    return entry;
}

InputScript::Entry ParseLine(const json& line, int lineNumber) {
    if (!line.is_object()) throw LineError("expected a JSON object");
    InputScript::Entry entry;
    entry.line = lineNumber;
    entry.frame = NonNegativeInt(line, "frame");
    // Counts the kind fields: a line with only "frame" gives 0, one with both "key" and "text"
    // gives 2, and both are refused. Since exactly one is present from here on, a line that is
    // none of the first three tested below must be a touch.
    const int kinds = static_cast<int>(line.contains("key")) + static_cast<int>(line.contains("gamepad")) +
                      static_cast<int>(line.contains("touch")) + static_cast<int>(line.contains("text"));
    if (kinds != 1) throw LineError("needs exactly one of \"key\", \"gamepad\", \"touch\" and \"text\"");
    if (line.contains("text")) {
        OnlyFields(line, {"frame", "text"});
        if (!line["text"].is_string()) throw LineError("\"text\" must be a string");
        entry.kind = InputScript::Kind::Text;
        entry.text = line["text"].get<std::string>();
        return entry;
    }
    if (line.contains("key")) {
        OnlyFields(line, {"frame", "key", "down"});
        if (!line["key"].is_string()) throw LineError("\"key\" must be a key name");
        entry.kind = InputScript::Kind::Key;
        entry.key = KeyFromPathName(line["key"].get<std::string>());
        if (entry.key == Key::None)
            throw LineError(fmt::format("unknown key \"{}\"", line["key"].get<std::string>()));
        entry.down = Bool(line, "down");
        return entry;
    }
    if (line.contains("gamepad")) return ParseGamepad(line, entry);
    OnlyFields(line, {"frame", "touch", "phase", "x", "y"});
    entry.kind = InputScript::Kind::Touch;
    entry.touchId = NonNegativeInt(line, "touch");
    if (!line.contains("phase") || !line["phase"].is_string()) throw LineError("missing \"phase\"");
    // Phases are matched with their exact case, unlike gamepad control names.
    // TouchPhase::Stationary has no spelling here.
    const std::string phase = line["phase"].get<std::string>();
    if (phase == "began") {
        entry.phase = TouchPhase::Began;
    } else if (phase == "moved") {
        entry.phase = TouchPhase::Moved;
    } else if (phase == "ended") {
        entry.phase = TouchPhase::Ended;
    } else if (phase == "canceled") {
        entry.phase = TouchPhase::Canceled;
    } else {
        throw LineError(fmt::format("unknown touch phase \"{}\" (began, moved, ended, canceled)", phase));
    }
    // A position is required for every phase, ended and canceled included, and may lie outside the
    // screen.
    entry.x = Number(line, "x", -1e6f, 1e6f);
    entry.y = Number(line, "y", -1e6f, 1e6f);
    return entry;
}

// The library's own text after its "[json.exception.…] " tag.
std::string JsonReason(const json::exception& e) {
    // Drops everything up to the first "] " and caps the rest at 200 bytes. The view points into
    // the exception's own text, so the result is returned as a copy.
    std::string_view what = e.what();
    if (const size_t tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
    return std::string(what.substr(0, 200));
}

// Bad lines are listed up to a point; a file of nothing but bad lines gives a short message and a count.
constexpr size_t kMaxListedErrors = 20;
// The count keeps rising after the list is full, because Parse derives the remainder from it: with
// 25 bad lines, 20 are listed and the last line says 5 more.
void AddError(std::string& errors, size_t& count, const std::string& message) {
    if (++count > kMaxListedErrors) return;
    if (!errors.empty()) errors += '\n';
    errors += message;
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::string text;
    std::string readError;
    if (!AtomicFile::Read(path, text, &readError, kMaxFileBytes)) {
        // The reader's message names the path too; only its reason is repeated.
        std::string_view reason = readError;
        // Skips to just after "path: " when the reader's message contains it; for the path run.txt
        // that is 7 + 2 characters from the match. Without a match the message is kept whole.
        if (const size_t at = reason.find(path + ": "); at != std::string_view::npos)
            reason.remove_prefix(at + path.size() + 2);
        if (error) *error = fmt::format("cannot read input script {}: {}", path, reason);
        return std::nullopt;
    }
    return Parse(text, path, error);
}

// Gives either a complete script or nullopt, never a partial one. Empty text is a valid script
// with no entries, and `error` may be null.
std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& sourceName,
                                              std::string* error) {
    InputScript script;
    std::string errors;
    size_t errorCount = 0;
    int lineNumber = 0;
    size_t start = 0;
    // The <= lets the last line through when no newline follows it. For "a\nb", of size 3, start
    // takes the values 0 and 2, then becomes 4 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so reported numbers match the file.
        ++lineNumber;
        // Lets files with CRLF line ends parse like the others.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        try {
            json parsed;
            // Parse failures become LineError here so that the outer handler adds the source name
            // and line number. The specific exception types must stay ahead of json::exception,
            // their base, which would otherwise catch them first.
            try {
                parsed = json::parse(line.begin(), line.end());
            } catch (const json::parse_error&) {
                throw LineError("not a JSON object");
            } catch (const json::out_of_range& e) {
                // A number past what a double holds (1e400).
                throw LineError(fmt::format("a number is out of range ({})", JsonReason(e)));
            } catch (const json::exception& e) {
                throw LineError(fmt::format("not readable JSON ({})", JsonReason(e)));
            }
            script.entries_.push_back(ParseLine(parsed, lineNumber));
        } catch (const LineError& e) {
            AddError(errors, errorCount, fmt::format("{}:{}: {}", sourceName, lineNumber, e.what()));
        } catch (const json::exception& e) {
            // A value of an unexpected type or range met in the checks; never fatal.
            AddError(errors, errorCount,
                     fmt::format("{}:{}: unreadable value ({})", sourceName, lineNumber, JsonReason(e)));
        }
    }
    if (!errors.empty()) {
        if (errorCount > kMaxListedErrors)
            errors +=
                fmt::format("\n{}: ... and {} more bad lines", sourceName, errorCount - kMaxListedErrors);
        if (error) *error = errors;
        return std::nullopt;
    }
    // Stable, so entries of one frame keep their file order and a press followed by a release in
    // the same frame is not swapped. Lines with frames 30, 10, 30 run as the second, the first,
    // then the third.
    std::stable_sort(script.entries_.begin(), script.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
    return script;
}

void InputScript::Append(const InputScript& more) {
    entries_.insert(entries_.end(), more.entries_.begin(), more.entries_.end());
    // Sorting starts at next_, as moving anything across that index would replay or skip entries.
    // An added entry whose frame has already passed goes out on the next InjectUpTo.
    std::stable_sort(entries_.begin() + static_cast<std::ptrdiff_t>(next_), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
}

int InputScript::InjectUpTo(int frame) {
    int count = 0;
    // Catches up when frames were skipped: after a call with 9, a call with 12 injects the entries
    // of 10, 11 and 12.
    while (next_ < entries_.size() && entries_[next_].frame <= frame) {
        Inject(entries_[next_++]);
        ++count;
    }
    return count;
}

// Keys, text and touches are finished in the first switch. The gamepad kinds leave it through
// default and share the device lookup below it.
void InputScript::Inject(const Entry& entry) {
    switch (entry.kind) {
        case Kind::Key: {
            Keyboard* keyboard = InputSystem::keyboard();
            // An existing keyboard is used whoever added it; a new one is made only when there is
            // none. Touches do the same with the touchscreen.
            if (!keyboard) keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
            InputSystem::QueueKey(*keyboard, entry.key, entry.down);
            return;
        }
        case Kind::Text:
            InputSystem::QueueText(entry.text);
            return;
        case Kind::Touch: {
            Touchscreen* screen = InputSystem::touchscreen();
            if (!screen) screen = InputSystem::AddDevice<Touchscreen>("Touchscreen");
            TouchState touch;
            touch.touchId = entry.touchId;
            touch.phase = static_cast<int>(entry.phase);
            touch.positionX = entry.x;
            touch.positionY = entry.y;
            InputSystem::QueueTouch(*screen, touch);
            return;
        }
        default:
            break;
    }
    // The pad is looked up by id each time because other code may have removed it, in which case
    // this gives null. The cast holds because the id came from a Gamepad and ids are not handed
    // out twice.
    auto* pad = static_cast<Gamepad*>(gamepadId_ ? InputSystem::GetDeviceById(gamepadId_) : nullptr);
    if (entry.kind == Kind::GamepadDisconnect) {
        // Removal acts at once while button and stick changes wait in the queue, so changes queued
        // for the pad earlier in the same frame are dropped by the next update.
        if (pad) InputSystem::RemoveDevice(*pad);
        gamepadId_ = 0;
        return;
    }
    if (!pad) {
        pad = InputSystem::AddDevice<Gamepad>(kGamepadName);
        gamepadId_ = pad->deviceId();
    }
    switch (entry.kind) {
        case Kind::GamepadButton:
            InputSystem::QueueGamepadButton(*pad, entry.control, entry.down);
            break;
        case Kind::GamepadStick: {
            // Both axes travel in one event, so no action is evaluated with the new x and the old
            // y.
            const float xy[2] = {entry.x, entry.y};
            const size_t offset =
                entry.control == 0 ? GamepadState::kLeftStickOffset : GamepadState::kRightStickOffset;
            InputSystem::QueueDeltaStateEvent(*pad, offset, xy, sizeof xy);
            break;
        }
        case Kind::GamepadTrigger:
            InputSystem::QueueDeltaStateEvent(
                *pad,
                entry.control == 0 ? GamepadState::kLeftTriggerOffset : GamepadState::kRightTriggerOffset,
                entry.value);
            break;
        default:
            break;
    }
}

}  // namespace eng
