// Whole-program runs of the skimmer binary: the state dump of a short run, a headless screenshot, the command
// line's errors, the no-display message and a clean end on SIGTERM.

#include "engine/gfx/ImageFile.h"
#include "scenarios/ScenarioSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using scenario::Environment;
using scenario::ReadFile;
using scenario::RunResult;
namespace fs = std::filesystem;

// Each test builds a command line, lets the fixture launch the program as a child process and
// judges it only by what it leaves behind: exit code, error output, log, state dump or picture.
// Run hands back a finished process's result, while Start leaves the process going so that a test
// can signal it and must then read its output and reap it itself. Files go under the fixture's
// Dir(), and the exit code is checked before any of them is opened.
class SkimmerRunTest : public scenario::ScenarioTest {};

TEST_F(SkimmerRunTest, FiveFramesWithoutGpuDumpTheState) {
    const fs::path dump = Dir() / "state.json";
    const fs::path log = Dir() / "run.log";
    const RunResult run = Run({"--no-gpu", "--frames", "5", "--fixed-dt", "0.02", "--seed", "7", "--data-dir",
                               Data(), "--dump-state", dump.string(), "--log", log.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(fs::exists(dump));
    const auto state = nlohmann::json::parse(ReadFile(dump));
    EXPECT_EQ(state["frame"], 5);
    // Five frames of 0.02 s add up to 0.1 s; the tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(state["time"].get<double>(), 0.1, 1e-6);
    EXPECT_EQ(state["scene"], "SampleScene");
    ASSERT_TRUE(state["statics"].is_object());
    ASSERT_TRUE(state["objects"].is_array());
    // The loop below would pass on an empty array, so this flag also proves that objects were
    // dumped at all.
    bool camera = false;
    for (const auto& object : state["objects"]) {
        for (const char* key :
             {"path", "name", "tag", "active", "position", "euler", "scale", "components"}) {
            EXPECT_TRUE(object.contains(key)) << key;
        }
        EXPECT_EQ(object["position"].size(), 3u);
        if (object["name"] == "Main Camera") {
            camera = true;
            EXPECT_EQ(object["tag"], "MainCamera");
        }
    }
    EXPECT_TRUE(camera);
    EXPECT_NE(ReadFile(log).find("Skimmer starting 'SampleScene'"), std::string::npos);
}

TEST_F(SkimmerRunTest, HeadlessScreenshotOfAFrame) {
    const fs::path shot = Dir() / "shot.png";
    // The screenshot argument is frame:path, and frame 1 lies within the three frames run.
    const RunResult run = Run({"--headless", "--size", "320x180", "--frames", "3", "--fixed-dt", "0.02",
                               "--data-dir", Data(), "--screenshot", "1:" + shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    eng::Image32 image;
    std::string error;
    ASSERT_TRUE(eng::ReadPng(shot, image, &error)) << error;
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 180);
    // ASSERT stops at the first texel that is not opaque; EXPECT could report up to 57,600
    // failures for a 320x180 picture.
    for (const auto& texel : image.texels) ASSERT_EQ(texel.a, 255);
}

struct BadCommandLine {
    std::vector<std::string> arguments;
    // A fragment to be found anywhere in the error output, not the whole message.
    const char* message;
};

TEST_F(SkimmerRunTest, BadCommandLinesAreRefusedWithAMessage) {
    const BadCommandLine cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--frames", "-3"}, "--frames needs"},
        {{"--frames", "5x"}, "--frames needs"},
        {{"--fixed-dt", "0"}, "--fixed-dt needs"},
        {{"--size", "100"}, "--size needs"},
        {{"--screenshot", "abc"}, "--screenshot needs"},
        {{"--headless", "--no-gpu"}, "exclude each other"},
        {{"--no-gpu", "--scene", "Atlantis"}, "no scene named 'Atlantis'"},
        {{"--no-gpu", "--screenshot", "1:x.png"}, "--screenshot needs a GPU"},
        {{"--audio-trace"}, "--audio-trace needs a file"},
        {{"--no-gpu", "--audio-trace", "/nonexistent-folder/trace.jsonl"}, "cannot write the audio trace"},
    };
    for (const BadCommandLine& c : cases) {
        // Names the failing row, since the exit code check below prints nothing that identifies
        // it.
        SCOPED_TRACE(c.message);
        const RunResult run = Run(c.arguments);
        // A refused command line ends with 2, whereas a start that fails on its input actions file
        // ends with 1.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(SkimmerRunTest, WithoutADisplayItSuggestsHeadless) {
    const RunResult run = Run({"--frames", "1", "--data-dir", Data()}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

TEST_F(SkimmerRunTest, SigtermEndsTheLoopCleanly) {
    const fs::path dump = Dir() / "state.json";
    // No --frames here, so the run has no frame limit and the signal has to end it.
    const Running game = Start({"--scene", "SampleScene", "--no-gpu", "--fixed-dt", "0.02", "--data-dir",
                                Data(), "--dump-state", dump.string()});
    // Must come before kill(): a pid of 0 would send SIGTERM to the test's own process group.
    ASSERT_NE(game.pid, 0);
    // The start-up line comes after the signal handlers are in place.
    std::string err;
    char buffer[256];
    // The text is gathered across reads because the marker may be split between two of them. End
    // of file or an error leaves the loop, and the assertion below then shows what did arrive.
    while (err.find("Skimmer starting") == std::string::npos) {
        const ssize_t n = read(game.errFd, buffer, sizeof buffer);
        if (n <= 0) break;
        err.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_NE(err.find("Skimmer starting"), std::string::npos) << err;
    kill(game.pid, SIGTERM);
    // Reading on to end of file keeps the child from blocking on a full pipe during shutdown,
    // which would leave waitpid waiting.
    while (read(game.errFd, buffer, sizeof buffer) > 0) {
    }
    close(game.errFd);
    int status = 0;
    waitpid(game.pid, &status, 0);
    // False if the signal itself killed the process; the exit status means something only after a
    // normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(fs::exists(dump));
    // Only a lower bound, as the frame reached depends on when the signal lands.
    EXPECT_GT(nlohmann::json::parse(ReadFile(dump))["frame"].get<int>(), 0);
}

}  // namespace

namespace {

TEST_F(SkimmerRunTest, AMissingOrMalformedInputActionsFileStopsTheStartWithTheReason) {
    struct Case {
        const char* what;
        const char* text;  // null: no file
        const char* reason;
    };
    // The rows fail at successive stages: no file to open, text that does not parse, and valid
    // JSON without the needed map.
    const Case cases[] = {
        {"missing", nullptr, "is missing or cannot be read"},
        {"not JSON", "{\"maps\": [", "not valid JSON"},
        {"no Player map", R"({"name": "Input Actions", "maps": [{"name": "Other", "actions": []}]})",
         "Player"},
    };
    for (const Case& c : cases) {
        // A content folder of its own, holding at most the input actions file (the check comes first).
        const fs::path content = Dir() / "content" / c.what;
        fs::create_directories(content / "input");
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the program starts.
        if (c.text) std::ofstream(content / "input" / "InputActions.json") << c.text;
        const RunResult run = Run({"--no-gpu", "--frames", "1", "--data-dir", Data()},
                                  {"SKIMMER_CONTENT_DIR"}, {"SKIMMER_CONTENT_DIR=" + content.string()});
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find("input actions file"), std::string::npos) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find((content / "input" / "InputActions.json").string()), std::string::npos)
            << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << ": " << run.err;
    }
}

}  // namespace
