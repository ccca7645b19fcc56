// Whole-program runs of the scene flow: the program opens on the splash, switches to the game scene once the
// logo is shown, fades the game in, and the on-screen sticks driven by fingers move the boat.

#include "ScenarioSupport.h"
#include "engine/gfx/ImageFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace fs = std::filesystem;
using scenario::ScenarioTest;

// Each test launches the real program in its own folder, waits for it to end, and judges the run
// by what it left behind: screenshots, the log and the JSON state dump. The tests call RunAsGiven
// instead of Run, because Run would add a scene argument and the splash would never be seen; the
// story is still skipped. Brightness reduces a region of a screenshot to one number, so a fade can
// be checked by comparing regions and frames. Where no picture is needed, positions and fields are
// read from the dump.
class SceneFlowScenarioTest : public ScenarioTest {
protected:
    // The mean brightness (0..255) of a screenshot's pixels inside a box given in fractions of the picture.
    static double Brightness(const fs::path& file, double x0 = 0.0, double y0 = 0.0, double x1 = 1.0,
                             double y1 = 1.0) {
        // EXPECT_TRUE, since gtest's fatal ASSERT macros need a function returning void. A failed
        // read is recorded and the loop still runs on whatever `image` holds.
        eng::Image32 image;
        std::string error;
        EXPECT_TRUE(eng::ReadPng(file, image, &error)) << error;
        double sum = 0.0;
        long count = 0;
        // The upper bounds are exclusive and the products truncate: in a 640x360 picture the box
        // 0..0.1 by 0..1 covers columns 0 to 63 and rows 0 to 359.
        for (int y = static_cast<int>(y0 * image.height); y < static_cast<int>(y1 * image.height); ++y) {
            for (int x = static_cast<int>(x0 * image.width); x < static_cast<int>(x1 * image.width); ++x) {
                const eng::Color32& t = image.texels[static_cast<size_t>(y * image.width + x)];
                sum += (t.r + t.g + t.b) / 3.0;
                ++count;
            }
        }
        // A box that holds no pixel gives 0.0, the same as black, where the division would give
        // NaN.
        return count ? sum / static_cast<double>(count) : 0.0;
    }
    // The result points into `state`, so the parsed dump must outlive it. It is null when no
    // object has this path.
    static const nlohmann::json* Boat(const nlohmann::json& state) { return FindObject(state, "Boat"); }
};

TEST_F(SceneFlowScenarioTest, TheSplashFadesItsLogoInSwitchesToTheGameAndTheGameFadesIn) {
    const fs::path dump = Dir() / "state.json";
    // Frames of 0.02 s: the logo shows from 0.5 s to 2.5 s, the game scene follows, stays covered for 1 s
    // and is clear 1.7 s later.
    const std::vector<int> frames = {20, 60, 110, 150, 190, 330};
    // At 0.02 s a frame, the pictures fall at 0.4, 1.2 and 2.2 s for the logo, 3.0 s under the
    // cover, 3.8 s in mid-fade and 6.6 s when clear. The 340 frames run past the last picture at
    // 330.
    std::vector<std::string> arguments = {
        "--headless", "--size",       "640x360",     "--frames", "340",
        "--fixed-dt", "0.02",         "--seed",      "7",        "--data-dir",
        Data(),       "--dump-state", dump.string(), "--log",    (Dir() / "run.log").string()};
    for (int frame : frames) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(frame) + ":" +
                            (Dir() / (std::to_string(frame) + ".png")).string());
    }
    const scenario::RunResult run = RunAsGiven(arguments);
    // Stops here on a failed run: a dump that was never written reads as empty text, on which
    // json::parse throws.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string log = scenario::ReadFile(Dir() / "run.log");
    EXPECT_NE(log.find("Skimmer starting 'Splash'"), std::string::npos);
    EXPECT_NE(log.find("-- TransitionOverlay -- Finished FadeIn"), std::string::npos);

    const auto shot = [&](int frame) { return Dir() / (std::to_string(frame) + ".png"); };
    // The logo in the middle brightens while the edges stay black.
    const double logo20 = Brightness(shot(20), 0.35, 0.35, 0.65, 0.65);
    const double logo60 = Brightness(shot(60), 0.35, 0.35, 0.65, 0.65);
    const double logo110 = Brightness(shot(110), 0.35, 0.35, 0.65, 0.65);
    EXPECT_LT(logo20, logo60);
    EXPECT_LT(logo60, logo110);
    EXPECT_LT(Brightness(shot(110), 0.0, 0.0, 0.1, 1.0), 1.0);
    // The game scene under its fade: covered, then opening from the middle, then clear.
    const double covered = Brightness(shot(150), 0.2, 0.25, 0.8, 0.7);
    const double middleOpen = Brightness(shot(190), 0.4, 0.4, 0.6, 0.6);
    // A box at the left edge in the same frame as the middle one, so the comparison shows where
    // the fade opens first and not just that it progresses.
    const double cornerOpen = Brightness(shot(190), 0.0, 0.25, 0.05, 0.35);
    const double clear = Brightness(shot(330), 0.2, 0.25, 0.8, 0.7);
    EXPECT_LT(covered, 5.0);
    EXPECT_GT(middleOpen, 40.0);
    EXPECT_LT(cornerOpen, middleOpen);
    EXPECT_GT(clear, 60.0);

    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    EXPECT_EQ(state["scene"], "SampleScene");
    EXPECT_EQ(state["statics"]["TransitionOverlay"]["_t"], 1.0);
    EXPECT_EQ(state["statics"]["TransitionOverlay"]["isBusyDoingTransition"], false);
    EXPECT_EQ(FindObject(state, "Splash"), nullptr);
}

// Three frames are only 0.06 s, while the splash shows its logo until 2.5 s, so the game scene in
// this dump can only come from the scene argument.
TEST_F(SceneFlowScenarioTest, NamingTheGameSceneStartsStraightInTheGame) {
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run =
        RunAsGiven({"--no-gpu", "--scene", "SampleScene", "--frames", "3", "--fixed-dt", "0.02", "--data-dir",
                    Data(), "--dump-state", dump.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    EXPECT_EQ(state["scene"], "SampleScene");
    EXPECT_NE(Boat(state), nullptr);
    // The game scene still starts under its fade.
    EXPECT_EQ(state["statics"]["TransitionOverlay"]["_t"], 0.0);
}

TEST_F(SceneFlowScenarioTest, FingersOnTheOnScreenSticksDriveTheBoat) {
    // Both runs share seed, frame time and frame count and differ only in `extra`, so the idle run
    // is the baseline for what the fingers changed. Each has its own data folder, which keeps one
    // run's save out of the other.
    const auto play = [&](const std::string& name, const std::vector<std::string>& extra) {
        const fs::path dump = Dir() / (name + ".json");
        std::vector<std::string> arguments = {"--no-gpu",
                                              "--frames",
                                              "500",
                                              "--fixed-dt",
                                              "0.02",
                                              "--seed",
                                              "7",
                                              "--data-dir",
                                              (Dir() / name).string(),
                                              "--dump-state",
                                              dump.string(),
                                              "--log",
                                              (Dir() / (name + ".log")).string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        fs::create_directories(Dir() / name);
        const scenario::RunResult run = RunAsGiven(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::json::parse(scenario::ReadFile(dump));
    };
    const nlohmann::json idle = play("idle", {});
    const nlohmann::json driven = play("touch", {"--input-script", ShippedScript("touch-drive.jsonl")});
    const nlohmann::json* still = Boat(idle);
    const nlohmann::json* moved = Boat(driven);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(moved, nullptr);
    // Only x and z are compared, so a change in height does not count as travel.
    const double dx = moved->at("position")[0].get<double>() - still->at("position")[0].get<double>();
    const double dz = moved->at("position")[2].get<double>() - still->at("position")[2].get<double>();
    EXPECT_GT(std::hypot(dx, dz), 2.0) << "the thrust stick moved the boat";
    const double turn = std::fabs(moved->at("euler")[1].get<double>() - still->at("euler")[1].get<double>());
    // Takes the shorter way round the circle: headings of 355 and 25 differ by 330, which counts
    // as a turn of 30.
    EXPECT_GT(std::min(turn, 360.0 - turn), 20.0) << "the steering stick turned it";
    // Both fingers were lifted: the sticks are free and the thrust stick settled by its anchor.
    for (const char* path : {"Touch Overlay/Thrust Stick", "Touch Overlay/Steer Stick"}) {
        const nlohmann::json* stick = FindObject(driven, path);
        ASSERT_NE(stick, nullptr) << path;
        const nlohmann::json* fields = FindFields(*stick, "OnScreenStickAxis");
        ASSERT_NE(fields, nullptr) << path;
        EXPECT_EQ((*fields)["activePointerId"], -1) << path;
    }
    const std::string log = scenario::ReadFile(Dir() / "touch.log");
    EXPECT_NE(log.find("Changed norm from 0 to 1"), std::string::npos);
}

}  // namespace
