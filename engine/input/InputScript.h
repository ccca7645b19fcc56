#pragma once
// Timed input for test runs (--input-script FILE): one JSON object per line, injected into the devices at the
// start of the frame it names (Time::frameCount, 0 in the first frame), before the input update.
//
//   {"frame":30,"key":"w","down":true}                          a key by its binding-path name
//   {"frame":40,"gamepad":"leftStick","x":0,"y":1}              a stick (also "rightStick"), -1..1
//   {"frame":41,"gamepad":"buttonSouth","down":true}            a button ("dpad/up", "start", ...)
//   {"frame":42,"gamepad":"rightTrigger","value":1}             a trigger, 0..1 (or "down")
//   {"frame":90,"gamepad":"disconnect"}                         the script's gamepad goes away
//   {"frame":50,"touch":0,"phase":"began","x":100,"y":600}      a finger (phase began/moved/ended/canceled),
//                                                               pixels from the bottom left
//   {"frame":60,"text":"me@example.org"}                        typed text (UTF-8), as a keyboard types it
// Gamepad lines drive one gamepad device, "InputScript Gamepad", added at its first line's frame.

#include "engine/input/InputDevice.h"
#include "engine/input/Key.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class InputScript {
public:
    enum class Kind { Key, GamepadButton, GamepadStick, GamepadTrigger, GamepadDisconnect, Touch, Text };

    struct Entry {
        int frame = 0;
        int line = 0;  // 1-based line in the file
        Kind kind = Kind::Key;
        Key key = Key::None;
        bool down = false;
        int control = 0;  // gamepad button number, or 0 left / 1 right for sticks and triggers
        float x = 0.0f, y = 0.0f, value = 0.0f;
        int touchId = 0;
        TouchPhase phase = TouchPhase::None;
        std::string text;
    };

    static constexpr const char* kGamepadName = "InputScript Gamepad";
    // The largest script file read; a script is a few kilobytes.
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;

    // Reads a script file. Nullopt when the file cannot be read (missing, not a regular file, larger than
    // kMaxFileBytes) or any line is bad; `error` then lists the bad lines as "FILE:LINE: message" (the first
    // twenty, then how many more).
    static std::optional<InputScript> Load(const std::string& path, std::string* error);
    static std::optional<InputScript> Parse(std::string_view text, const std::string& sourceName,
                                            std::string* error);

    // Queues every entry whose frame has come (frame <= `frame`) and that was not injected yet, in frame
    // order and, within a frame, file order. Returns how many were queued.
    int InjectUpTo(int frame);

    // Adds another script's entries after the ones not yet injected, keeping frame order (a live feed adds
    // the events of each frame as they come; the gamepad stays the same device throughout).
    void Append(const InputScript& more);

    const std::vector<Entry>& entries() const { return entries_; }
    size_t remaining() const { return entries_.size() - next_; }

private:
    void Inject(const Entry& entry);

    std::vector<Entry> entries_;
    size_t next_ = 0;
    int gamepadId_ = 0;  // device id of the script's gamepad, 0 while none
};

}  // namespace eng
