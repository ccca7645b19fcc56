// Whole-program runs against hostile input: input scripts that are no readable script end the run with a
// clear message and exit code 2; a save, preferences or settings file that is no regular file neither blocks
// nor crashes the game; outputs that cannot be written end the run with exit code 1; an unknown --set name is
// a warning that names the known ones.

#include "HostileFiles.h"
#include "ScenarioSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using scenario::RunResult;

class HostileInputTest : public scenario::ScenarioTest {};

constexpr size_t kScriptLimit = size_t{16} << 20;  // the input script's size limit

TEST_F(HostileInputTest, InputScriptsThatAreNoReadableScriptExitWithCode2) {
    // A number past what a double holds, in every place a number goes.
    for (const char* line :
         {R"({"frame":1e400,"key":"w","down":true})", R"({"frame":1,"gamepad":"leftStick","x":1e400,"y":0})",
          R"({"frame":1,"touch":0,"phase":"began","x":-1e400,"y":0})"}) {
        SCOPED_TRACE(line);
        const RunResult run =
            Run({"--no-gpu", "--frames", "2", "--data-dir", Data(), "--input-script", WriteScript({line})});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("input.jsonl:1: a number is out of range"), std::string::npos) << run.err;
    }
    // A folder, a FIFO, an endless device and a file past the limit: refused without reading them.
    const fs::path path = Dir() / "script";
    for (const hostile_files::Case& c : hostile_files::Cases()) {
        SCOPED_TRACE(c.name);
        hostile_files::Make(c, path, kScriptLimit);
        const RunResult run =
            Run({"--no-gpu", "--frames", "2", "--data-dir", Data(), "--input-script", path.string()});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("cannot read input script " + path.string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

// Each of the data folder's files replaced by something that is not a regular file: the game plays a new game
// without hanging, and the files it writes move the thing aside first.
TEST_F(HostileInputTest, DataFilesThatAreNoRegularFileDoNotStopTheGame) {
    for (const hostile_files::Case& c : hostile_files::Cases()) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Data());
        fs::create_directories(Data());
        const fs::path save = fs::path(Data()) / "saveData99.json";
        const fs::path settings = fs::path(Data()) / "settings.json";
        hostile_files::Make(c, save, size_t{64} << 20);
        hostile_files::Make(c, settings, size_t{64} << 20);
        const RunResult run = Run({"--no-gpu", "--frames", "3", "--fixed-dt", "0.02", "--data-dir", Data()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_TRUE(hostile_files::IsStill(c, fs::path(Data()) / "saveData99.json.bad", size_t{64} << 20));
        EXPECT_TRUE(hostile_files::IsStill(c, settings, size_t{64} << 20));
        EXPECT_EQ(ReadSaveGame().at("hasLaunchedGame"), "int:1");
    }
}

TEST_F(HostileInputTest, OutputsThatCannotBeWrittenExitWithCode1) {
    const std::string nowhere = (Dir() / "no-such-folder" / "out").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--no-gpu", "--frames", "2", "--data-dir", Data(), "--frame-report", nowhere + ".json"},
        {"--no-gpu", "--frames", "2", "--data-dir", Data(), "--dump-state", nowhere + ".json"},
        {"--headless", "--size", "64x36", "--frames", "3", "--data-dir", Data(), "--screenshot",
         "1:" + nowhere + ".png"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[arguments.size() - 2]);
        const RunResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(nowhere), std::string::npos) << run.err;
    }
}

TEST_F(HostileInputTest, AnUnknownSetNameIsAWarningNamingTheKnownOnes) {
    const RunResult run = Run({"--no-gpu", "--frames", "1", "--data-dir", Data(), "--set",
                               "telemetry.endpont=https://example.invalid"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("'telemetry.endpont' is not a setting this game reads"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("telemetry.endpoint"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("example.invalid"), std::string::npos) << run.err;  // values may be secrets

    const RunResult known = Run({"--no-gpu", "--frames", "1", "--data-dir", Data(), "--set",
                                 "telemetry.endpoint=https://example.invalid"});
    EXPECT_EQ(known.exitCode, 0) << known.err;
    EXPECT_EQ(known.err.find("not a setting"), std::string::npos) << known.err;
}

}  // namespace
