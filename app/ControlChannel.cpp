/*
 * Runs a lock-step conversation with an outside program from a callback in the player loop. When
 * an exchange is due, Exchange writes the state, blocks until a command line arrives and hands it
 * to Apply, which updates the watch lists, queues events and sets the frame of the next exchange.
 * Queued events are injected on every call, due or not. The end of the input or a bad command asks
 * the loop to quit.
 */
#include "app/ControlChannel.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

// After the display's event pump (-1000), before the input system injects and updates (100).
constexpr int kExchangeOrder = 50;
// Frames one command may let run before the next exchange.
constexpr int kMostFramesPerCommand = 100000;

// False means the input ended with nothing left to return. A last line without a newline still
// counts, and a blank line returns true with empty text, which Apply then rejects.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') return true;
        line.push_back(static_cast<char>(c));
    }
    return !line.empty();
}

}  // namespace

// The callback holds this object's pointer, so it is removed before the files close. A negative
// token means Open never got as far as adding it.
ControlChannel::~ControlChannel() {
    if (loopToken_ >= 0) eng::PlayerLoop::RemoveCallback(loopToken_);
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
}

// If the second file fails, the first stays open until the destructor closes it, and no callback
// has been added.
bool ControlChannel::Open(const std::string& inPath, const std::string& outPath, std::string* error) {
    in_ = std::fopen(inPath.c_str(), "rb");
    if (!in_) {
        if (error) *error = fmt::format("cannot read the control input '{}'", inPath);
        return false;
    }
    out_ = std::fopen(outPath.c_str(), "wb");
    if (!out_) {
        if (error) *error = fmt::format("cannot write the control output '{}'", outPath);
        return false;
    }
    loopToken_ = eng::PlayerLoop::AddCallback(
        eng::LoopPhase::EarlyUpdate, [this] { Exchange(); }, kExchangeOrder);
    return true;
}

void ControlChannel::Exchange() {
    const int frame = eng::Time::frameCount();
    // nextExchange_ starts at 0, so the first frame already exchanges. After the input has ended,
    // in_ is null and only the event injection goes on.
    if (!in_ || !out_ || frame < nextExchange_) {
        events_.InjectUpTo(frame);
        return;
    }
    // The watch list is tested first, so a path in both lists is dumped in full.
    const nlohmann::ordered_json state = eng::BuildStateDump([this](const std::string& path) {
        if (watchAll_ || watch_.count(path) != 0) return eng::DumpDetail::Full;
        return glance_.count(path) != 0 ? eng::DumpDetail::Transform : eng::DumpDetail::None;
    });
    const std::string text = state.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), out_);
    // The other side may wait for this line before it answers; left in the buffer, it would keep
    // both sides waiting for each other.
    std::fflush(out_);

    std::string line;
    std::string error;
    if (!ReadLine(in_, line)) {
        eng::Log::Info("The control input ended; quitting.");
        std::fclose(in_);
        in_ = nullptr;
        eng::PlayerLoop::RequestQuit();
    } else if (!Apply(line, &error)) {
        eng::Log::Error(fmt::format("Bad control command at frame {}: {}", frame, error));
        failed_ = true;
        eng::PlayerLoop::RequestQuit();
    }
    // Runs after Apply, so events that came with this command take effect in this same frame.
    events_.InjectUpTo(frame);
}

// Fields are applied in order, not as a unit: a command with a good "watch" and bad "events"
// fails, yet the new watch list stays.
bool ControlChannel::Apply(const std::string& line, std::string* error) {
    const int frame = eng::Time::frameCount();
    // With exceptions off, malformed text gives a discarded value, which the object test below
    // catches.
    const nlohmann::json command = nlohmann::json::parse(line, nullptr, false);
    if (!command.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    int frames = 1;
    if (command.contains("frames")) {
        const nlohmann::json& n = command["frames"];
        // The type test comes first because get would throw on a string; reading as long long
        // keeps the range test ahead of the narrowing to int.
        if (!n.is_number_integer() || n.get<long long>() < 1 || n.get<long long>() > kMostFramesPerCommand) {
            *error = fmt::format("\"frames\" must be a whole number from 1 to {}", kMostFramesPerCommand);
            return false;
        }
        frames = n.get<int>();
    }
    for (const char* key : {"watch", "glance"}) {
        if (!command.contains(key)) continue;
        const nlohmann::json& list = command[key];
        std::set<std::string>& paths = key == std::string("watch") ? watch_ : glance_;
        if (!list.is_array()) {
            *error = fmt::format("\"{}\" must be a list of object paths", key);
            return false;
        }
        // A list that is present replaces the old one, so an empty list clears it, while a missing
        // key leaves it as it was.
        paths.clear();
        for (const nlohmann::json& path : list) {
            if (!path.is_string()) {
                *error = fmt::format("\"{}\" must be a list of object paths", key);
                return false;
            }
            paths.insert(path.get<std::string>());
        }
        // Worked out again with each new watch list, so a list without "*" ends watching
        // everything.
        if (&paths == &watch_) watchAll_ = watch_.count("*") != 0;
    }
    if (command.contains("events")) {
        const nlohmann::json& events = command["events"];
        if (!events.is_array()) {
            *error = "\"events\" must be a list of input-script lines";
            return false;
        }
        std::string lines;
        for (const nlohmann::json& event : events) {
            if (!event.is_object() || event.contains("frame")) {
                *error = "each event is an input-script line without \"frame\"";
                return false;
            }
            // The command is const, so the frame number goes into a copy. dump() without
            // indentation keeps each event on one line, as the script parser is given one event
            // per line.
            nlohmann::json timed = event;
            timed["frame"] = frame;
            lines += timed.dump() + "\n";
        }
        std::string message;
        const auto parsed = eng::InputScript::Parse(lines, "control", &message);
        if (!parsed) {
            *error = message;
            return false;
        }
        // Reached only when the whole batch parsed, so one bad event keeps all of them out.
        events_.Append(*parsed);
    }
    if (command.contains("quit")) {
        if (!command["quit"].is_boolean()) {
            *error = "\"quit\" must be true or false";
            return false;
        }
        if (command["quit"].get<bool>()) eng::PlayerLoop::RequestQuit();
    }
    // At frame 10 with "frames" 5 the next exchange is at the start of frame 15, after frames 10
    // to 14 have run.
    nextExchange_ = frame + frames;
    return true;
}
