#pragma once
// A per-frame record of what the audio system plays, for tests and tools: after every audio step one JSON
// line with the frame, the game time, the named mixer parameters (dB) and every playing source (its object's
// path, clip, volume, position and the gain its mixer group gives it):
//   {"frame":12,"time":0.26,"mixer":{"MusicVolume":0,"SFXVolume":0},
//    "sources":[{"path":"MusicManager","clip":"Area1Theme","volume":0.8,"time":0.24,"gain":1}]}

#include "engine/audio/AudioMixer.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioTrace {
public:
    // Starts writing to `path` (replacing the file) after every audio step; false with a message when the
    // file cannot be opened. `parameters` are the exposed names of `mixer` to record (the mixer may be null).
    static bool Enable(const std::string& path, std::shared_ptr<AudioMixer> mixer,
                       std::vector<std::string> parameters, std::string* error = nullptr);
    // Flushes and closes the file; false when writing failed at any point.
    static bool Disable();
    static bool enabled();
    // Writes the line of the current frame (Enable hooks this into the player loop).
    static void WriteFrame();
};

}  // namespace eng
