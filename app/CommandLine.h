#pragma once
// The skimmer command line:
//   skimmer [--headless | --no-gpu] [--size WxH] [--frames N] [--fixed-dt S] [--data-dir DIR] [--scene NAME]
//           [--input-script FILE] [--screenshot FRAME:FILE.png] [--dump-state FILE] [--frame-report FILE]
//           [--audio-trace FILE] [--log FILE] [--culture NAME] [--set KEY=VALUE] [--seed N]
//           [--control-in FILE --control-out FILE]

#include "engine/platform/Display.h"

#include <optional>
#include <string>
#include <vector>

struct Screenshot {
    int frame = 0;  // Time::frameCount of the frame to capture (0 is the first frame)
    std::string path;
};

struct CommandLine {
    eng::DisplayMode mode = eng::DisplayMode::Window;
    int width = 1280;
    int height = 720;
    int frames = -1;       // -1: until quit
    double fixedDt = 0.0;  // 0: the steady clock
    std::string dataDir;
    std::string scene;
    std::string inputScript;
    std::vector<Screenshot> screenshots;
    std::string dumpState;
    std::string frameReport;
    std::string audioTrace;
    std::string logFile;
    std::string culture;
    std::vector<std::string> settings;  // KEY=VALUE
    std::optional<int> seed;
    // The live-input seam (app/ControlChannel.h): commands in, states out; both or neither.
    std::string controlIn;
    std::string controlOut;
    bool help = false;
};

// Parses argv[1..]; false with a one-line message on a bad or unknown option.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* error);

const char* CommandLineUsage();
