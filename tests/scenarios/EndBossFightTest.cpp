// The end of the game played from a save in the last area (content/scripts/end-boss.save.json: area 8 at
// 87 % with a band of oil left on the way to its dock): the delivery starts the boss, the water cannon sinks
// the tanker, the last gate goes down for good, the end dock starts the credits, the roll is skipped, and the
// boat drives on. The keys are content/scripts/end-boss.jsonl, written by the recorder below.

#include "Autopilot.h"
#include "ScenarioSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using autopilot::Json;

constexpr double kFrameTime = 0.02;
constexpr int kSeed = 7;
constexpr int kFrames = 5200;

class EndBossFightTest : public scenario::ScenarioTest {
protected:
    void CopySave() {
        fs::copy_file(ShippedScript("end-boss.save.json"), fs::path(Data()) / "saveData99.json",
                      fs::copy_options::overwrite_existing);
    }
    static const Json& Boss(const Json& state) {
        const Json* boss = FindObject(state, "EndBossMover/EndBoss");
        EXPECT_NE(boss, nullptr);
        static const Json empty = Json::object();
        return boss ? *boss : empty;
    }
    static Json BossFields(const Json& state) {
        const Json* boss = autopilot::Object(state, "EndBossMover/EndBoss");
        const Json* fields = boss ? autopilot::Fields(*boss, "EndBoss") : nullptr;
        return fields ? *fields : Json::object();
    }
    static int CountOf(const std::string& text, const std::string& line) {
        int n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }
};

TEST_F(EndBossFightTest, ScriptedDriveFightsTheBossToTheCreditsAndBackToDriving) {
    CopySave();
    scenario::RunResult run;
    const Json state = [&] {
        const fs::path dump = Dir() / "state.json";
        run = Run({"--no-gpu", "--frames", std::to_string(kFrames), "--fixed-dt", "0.02", "--seed",
                   std::to_string(kSeed), "--data-dir", Data(), "--input-script",
                   ShippedScript("end-boss.jsonl"), "--dump-state", dump.string(), "--log",
                   (Dir() / "run.log").string()});
        return fs::exists(dump) ? Json::parse(scenario::ReadFile(dump)) : Json();
    }();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string log = scenario::ReadFile(Dir() / "run.log");

    // The fight: begun, sunk, defeated once; its paths are gone and the spill rose to the surface.
    const Json boss = BossFields(state);
    EXPECT_TRUE(boss.value("activated", false));
    EXPECT_TRUE(boss.value("startedSinking", false));
    EXPECT_TRUE(boss.value("unlockedBarrier", false));
    EXPECT_EQ(boss.value("defeatStarts", 0), 1);
    EXPECT_TRUE(boss["entryPath"].is_null());
    EXPECT_TRUE(boss["circlePath"].is_null());
    EXPECT_LE(Boss(state)["position"][1].get<double>(), 0.0);
    const Json* spill = FindObject(state, "EndBossSpill");
    ASSERT_NE(spill, nullptr);
    EXPECT_GE((*spill)["position"][1].get<double>(), -0.71);
    EXPECT_EQ(CountOf(log, "Unlock play store achievement: EndBossDefeated"), 1) << log;

    // The last gate sank for good and was put away.
    const Json* gate = FindObject(state, "LevelManager/Barrier8");
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE((*gate)["active"].get<bool>());

    // The dock was used once, the boat fell asleep, the roll ran and was skipped: the way back ran once
    // (the roll's own 180 s never came), the filter is white again and the camera is back in play.
    const Json* dock = FindObject(state, "EndDock");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE((*FindFields(*dock, "EndDockScript"))["keyPressed"].get<bool>());
    EXPECT_EQ(CountOf(log, "zzz shown..."), 1);
    EXPECT_EQ(CountOf(log, "uhh creditsPNG position reset??"), 1);
    EXPECT_EQ(CountOf(log, "GoToMainMenuTimer() from Timer()"), 0);
    const Json* credits = FindObject(state, "Credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_FALSE((*credits)["active"].get<bool>());
    EXPECT_EQ((*FindFields(*credits, "Credits"))["wayBackStarts"], 1);
    EXPECT_EQ(boss["filter"], Json::array({1.0, 1.0, 1.0, 1.0}));
    const Json* camera = FindObject(state, "CameraMount/Main Camera");
    ASSERT_NE(camera, nullptr);
    const Json* cameraData = FindFields(*camera, "VantrelAdditionalCameraData");
    ASSERT_NE(cameraData, nullptr);
    EXPECT_EQ((*cameraData)["pixelsPerUnit"], 10);  // the world camera's own
    EXPECT_EQ((*cameraData)["imageZoom"], 1.0);
    const Json* mount = FindObject(state, "CameraMount");
    ASSERT_NE(mount, nullptr);
    EXPECT_NEAR((*mount)["euler"][0].get<double>(), 30.0, 0.01);

    // Free driving again: the boat can drive, the HUD and arrow are back, and it moved after the roll.
    const Json* boat = FindObject(state, "Boat");
    ASSERT_NE(boat, nullptr);
    EXPECT_TRUE((*FindFields(*boat, "BoatScript"))["p_canDrive"].get<bool>());
    const Json* hints = FindObject(state, "HUD Canvas/Hints");
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE((*hints)["active"].get<bool>());
    const double dockDistance =
        std::hypot((*boat)["position"][0].get<double>() - 30.0, (*boat)["position"][2].get<double>() - 212.0);
    EXPECT_GT(dockDistance, 3.0);
}

// Writes content/scripts/end-boss.jsonl: the keys of the fight from end-boss.save.json, played by the
// autopilot. Run on purpose, when the world changes:
//   test_scenarios --gtest_also_run_disabled_tests --gtest_filter='*RecordEndBossFight*'
TEST_F(EndBossFightTest, DISABLED_RecordEndBossFight) {
    CopySave();
    const autopilot::OilMap oil =
        autopilot::OilMap::Load(fs::path(SKIMMER_SOURCE_DIR) / "content" / "grids" / "OilGrid.json");
    autopilot::Session s(Dir() / "record", Data(), kFrameTime, kSeed);
    ASSERT_TRUE(s.ok());
    autopilot::Pilot pilot(s, oil);
    const auto boss = [&s] {
        s.WatchOnce("EndBossMover/EndBoss");
        s.Step();
        return BossFields(s.state());
    };
    s.Wait(5.0);  // the fade-in
    // 1. West along the band of oil left, into the area's dock: the delivery starts the boss.
    ASSERT_TRUE(pilot.DriveTo({-41.0, 226.0}, 2.0));
    s.Hold({});
    for (int i = 0; i < 100 && !boss().value("activated", false); ++i) s.Step(5);
    ASSERT_TRUE(boss().value("activated", false));
    s.Wait(13.0);  // the intro
    // 2. Into the middle of the tanker's circle, spraying round and round until it sinks.
    ASSERT_TRUE(pilot.DriveTo({9.0, 226.0}, 2.0));
    s.Hold({"space", "d"});
    bool sinking = false;
    for (int i = 0; i < 1200 && !sinking; ++i) {
        s.Step(5);
        sinking = boss().value("startedSinking", false);
    }
    ASSERT_TRUE(sinking);
    s.Hold({});
    s.Wait(12.0);  // down, spill, defeat and the gate shot
    ASSERT_TRUE(boss().value("unlockedBarrier", false));
    // 3. The end dock: the use key starts the credits.
    ASSERT_TRUE(pilot.DriveTo({30.0, 212.0}, 1.5));
    s.Hold({});
    s.Step(10);
    s.Tap("e");
    s.Wait(3.0 + 4.0 + 4.0 + 1.0);  // asleep, to black, back from black: the skip prompt shows
    s.Wait(6.0);                    // some of the roll
    s.Tap("e");
    s.Wait(7.0);  // the way back
    // 4. Driving on.
    s.Hold({"w"});
    s.Step(static_cast<int>(2.0 / kFrameTime));
    s.Hold({});
    s.Wait(1.0);
    const int lastFrame = s.state()["frame"].get<int>();
    EXPECT_EQ(s.Quit(), 0);
    std::ofstream out(fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / "end-boss.jsonl");
    for (const Json& line : s.recorded()) out << line.dump() << '\n';
    std::printf("recorded %zu events over %d frames\n", s.recorded().size(), lastFrame);
}

}  // namespace
