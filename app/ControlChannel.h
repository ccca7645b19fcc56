#pragma once
// The live-input test seam (--control-in FILE --control-out FILE): a program outside the game plays it one
// exchange at a time, seeing the game's state and answering with input events only.
//
// At the start of a frame due for an exchange (before the input update), the game writes one line to the
// out file: the state dump of the watched objects and every static,
//   {"frame": F, "time": T, "scene": "...", "statics": {...}, "objects": [...]}
// and then reads one line from the in file:
//   {"events": [{"key": "w", "down": true}], "watch": ["Boat", "LevelManager"], "glance": ["Barrel1"],
//    "frames": 5, "quit": false}
// "events" are input-script lines without their "frame"; they are injected in this frame, exactly as an
// --input-script line naming frame F would be, so the events of a session written down with their frames
// replay it as a script. "watch" replaces the watched object paths ("*" watches every object) and holds
// until the next one; "glance" does the same for objects listed without their components (path, active
// flag and transform only); "frames" (1 or more, default 1) is how many frames run before the next exchange;
// "quit" ends the run after this frame. An end of the in file quits too; a bad line is an error that quits.

#include "engine/input/InputScript.h"

#include <cstdio>
#include <set>
#include <string>

class ControlChannel {
public:
    ControlChannel() = default;
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;
    ~ControlChannel();

    // Opens both files (the in file first: a FIFO blocks until the other side opens it) and hooks the
    // exchange into the player loop. False with a message when a file cannot be opened.
    bool Open(const std::string& inPath, const std::string& outPath, std::string* error);
    // True once a bad command line came in; the run then ends as failed.
    bool failed() const { return failed_; }

private:
    void Exchange();
    // Applies one command line; false with a message when it is not a command.
    bool Apply(const std::string& line, std::string* error);

    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    int loopToken_ = -1;
    int nextExchange_ = 0;  // frame of the next exchange
    bool watchAll_ = false;
    std::set<std::string> watch_;
    std::set<std::string> glance_;
    eng::InputScript events_;
    bool failed_ = false;
};
