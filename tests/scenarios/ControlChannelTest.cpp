// The live-input seam (--control-in / --control-out): states out, key events in, in lockstep; the events a
// session sent, written down with their frames, replay the same game as an input script; bad commands and
// half a seam are refused.

#include "Autopilot.h"
#include "ScenarioSupport.h"

#include <fstream>

namespace {

using namespace autopilot;

class ControlChannelTest : public scenario::ScenarioTest {};

TEST_F(ControlChannelTest, KeyEventsDriveTheBoatAndReplayAsAScript) {
    Point end;
    std::vector<Json> recorded;
    {
        Session s(Dir() / "live", Data(), 0.02, 7);
        ASSERT_TRUE(s.ok());
        const double startZ = s.view().boat.z;
        // Only what is asked for comes back: the boat with its components, the gates without theirs.
        ASSERT_NE(Object(s.state(), "Boat"), nullptr);
        EXPECT_EQ(Object(s.state(), "SaveManager"), nullptr);
        const Json* gate = Object(s.state(), "LevelManager/Barrier1");
        ASSERT_NE(gate, nullptr);
        EXPECT_FALSE(gate->contains("components"));
        const int frame = s.view().frame;
        s.Hold({"w", "d"});
        s.Step(60);
        EXPECT_EQ(s.view().frame, frame + 60);
        s.Hold({});
        s.Step(40);
        EXPECT_GT(s.view().boat.z, startZ + 2.0);
        EXPECT_GT(s.view().boat.x, 0.1);  // turned right on the way
        end = s.view().boat;
        recorded = s.recorded();
        EXPECT_EQ(s.Quit(), 0);
    }
    ASSERT_EQ(recorded.size(), 4u);  // w and d down, then up

    // The same events as a script, from a new game: the boat ends where it ended.
    fs::remove_all(Data());
    fs::create_directories(Data());
    std::ofstream script(Dir() / "replay.jsonl");
    for (const Json& line : recorded) script << line.dump() << '\n';
    script.close();
    const fs::path dump = Dir() / "replay.json";
    const scenario::RunResult run =
        Run({"--no-gpu", "--frames", std::to_string(recorded.back()["frame"].get<int>() + 40), "--fixed-dt",
             "0.02", "--seed", "7", "--data-dir", Data(), "--input-script", (Dir() / "replay.jsonl").string(),
             "--dump-state", dump.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json state = Json::parse(scenario::ReadFile(dump));
    const Json* boat = Object(state, "Boat");
    ASSERT_NE(boat, nullptr);
    EXPECT_NEAR((*boat)["position"][0].get<double>(), end.x, 1e-3);
    EXPECT_NEAR((*boat)["position"][2].get<double>(), end.z, 1e-3);
}

TEST_F(ControlChannelTest, ABadCommandEndsTheRunAsFailed) {
    const fs::path in = Dir() / "in", out = Dir() / "out";
    // A plain file of commands: one good, then one that is not a command.
    std::ofstream(in) << "{\"frames\": 3}\n{\"events\": [{\"key\": \"nosuchkey\", \"down\": true}]}\n";
    const scenario::RunResult run =
        Run({"--no-gpu", "--fixed-dt", "0.02", "--data-dir", Data(), "--log", (Dir() / "run.log").string(),
             "--control-in", in.string(), "--control-out", out.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(scenario::ReadFile(Dir() / "run.log").find("Bad control command at frame 3"),
              std::string::npos);
    // Two states were written: frames 0 and 3.
    std::ifstream states(out);
    int lines = 0;
    for (std::string line; std::getline(states, line);) ++lines;
    EXPECT_EQ(lines, 2);
}

TEST_F(ControlChannelTest, TheEndOfTheCommandsQuitsAndHalfASeamIsRefused) {
    const fs::path in = Dir() / "in", out = Dir() / "out";
    std::ofstream(in) << "{\"frames\": 5}\n";
    EXPECT_EQ(Run({"--no-gpu", "--fixed-dt", "0.02", "--data-dir", Data(), "--control-in", in.string(),
                   "--control-out", out.string()})
                  .exitCode,
              0);
    const scenario::RunResult half = Run({"--no-gpu", "--control-in", in.string()});
    EXPECT_EQ(half.exitCode, 2);
    EXPECT_NE(half.err.find("--control-in and --control-out go together"), std::string::npos);
}

}  // namespace
