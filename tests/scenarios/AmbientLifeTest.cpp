// Whole-program runs of the ambient life and the developer shortcuts: ambient-harbour (buoys bob, the tug
// tows its money tank, a flock of birds flies past), dev-shortcuts-fish (a shortcut cleans the areas and the
// fish come out), enemy-boat (the enemy boat wakes by the boat, chases it and shoots) and campfire (the
// cannon puts out the campfire and the achievement unlocks).

#include "ScenarioSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class AmbientLifeTest : public scenario::ScenarioTest {
protected:
    // A run of the DevShortcuts scene with the script, dumped at the end.
    nlohmann::json RunDevScene(int frames, const std::string& script, scenario::RunResult* run = nullptr) {
        const fs::path dump = Dir() / "state.json";
        scenario::RunResult result =
            Run({"--no-gpu", "--scene", "DevShortcuts", "--frames", std::to_string(frames), "--fixed-dt",
                 "0.02", "--seed", "7", "--data-dir", Data(), "--input-script", script, "--dump-state",
                 dump.string(), "--log", (Dir() / "run.log").string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        if (run) *run = result;
        if (!fs::exists(dump)) return {};
        return nlohmann::json::parse(scenario::ReadFile(dump));
    }
    static const nlohmann::json& Object(const nlohmann::json& state, const std::string& path) {
        static const nlohmann::json none = nlohmann::json::object();
        const nlohmann::json* object = FindObject(state, path);
        EXPECT_NE(object, nullptr) << path;
        return object ? *object : none;
    }
    static const nlohmann::json& Fields(const nlohmann::json& state, const std::string& path,
                                        const std::string& type) {
        static const nlohmann::json none = nlohmann::json::object();
        const nlohmann::json& object = Object(state, path);
        const nlohmann::json* fields = object.contains("components") ? FindFields(object, type) : nullptr;
        EXPECT_NE(fields, nullptr) << path << " " << type;
        return fields ? *fields : none;
    }
    static double Distance(const nlohmann::json& a, const nlohmann::json& b) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) sum += std::pow(a[i].get<double>() - b[i].get<double>(), 2.0);
        return std::sqrt(sum);
    }
    // Bodies of the fish of area `area` (1-8) whose renderer is on.
    static int FishShown(const nlohmann::json& state, int area) {
        int shown = 0;
        const std::string prefix = "Ambient Life/FishManager/Fish Area" + std::to_string(area) + "/";
        for (const auto& object : state["objects"]) {
            const std::string path = object["path"];
            if (path.rfind(prefix, 0) != 0 || object["name"] != "Body") continue;
            if (const nlohmann::json* renderer = FindFields(object, "MeshRenderer"); renderer)
                for (const auto& c : object["components"])
                    if (c["type"] == "MeshRenderer") shown += c["enabled"].get<bool>();
        }
        return shown;
    }
};

TEST_F(AmbientLifeTest, TheHarbourBobsTheTugTowsItsTankAndBirdsFlyPast) {
    const nlohmann::json state = RunAndDump(1650, ShippedScript("ambient-harbour.jsonl"));
    ASSERT_TRUE(state.contains("objects"));

    // Every buoy bobs about the water line within its wave, and every crate too.
    for (int i = 1; i <= 3; ++i) {
        const nlohmann::json& buoy = Object(state, "Ambient Life/Buoy" + std::to_string(i));
        const nlohmann::json& wave = Fields(state, "Ambient Life/Buoy" + std::to_string(i), "sineWave");
        const double y = buoy["position"][1].get<double>();
        EXPECT_LE(std::abs(y - wave["startPositionY"].get<double>()), wave["amplitude"].get<double>() + 1e-6);
        EXPECT_GT(wave["timeOffset"].get<double>(), 0.0);
    }
    const nlohmann::json& wave = Fields(state, "Ambient Life/Buoy1", "sineWave");
    const double t = state["time"].get<double>() + wave["timeOffset"].get<double>();
    EXPECT_NEAR(Object(state, "Ambient Life/Buoy1")["position"][1].get<double>(),
                wave["startPositionY"].get<double>() +
                    wave["amplitude"].get<double>() *
                        std::sin(t * wave["frequency"].get<double>() + wave["phase"].get<double>()),
                1e-3);

    // The tug went round; its tank follows close behind on a two-point line between the anchors.
    const nlohmann::json& tug = Object(state, "Ambient Life/Tug");
    EXPECT_GT(Fields(state, "Ambient Life/Tug", "FishScript")["distanceTravelled"].get<double>(), 30.0);
    const nlohmann::json& tank = Object(state, "Ambient Life/MoneyTank");
    EXPECT_LT(Distance(tank["position"], tug["position"]), 3.0);
    EXPECT_GT(Distance(tank["position"], tug["position"]), 0.8);
    const nlohmann::json& line = Fields(state, "Ambient Life/MoneyTank", "LineRenderer");
    ASSERT_EQ(line["positions"].size(), 2u);
    EXPECT_LT(Distance(line["positions"][1], Object(state, "Ambient Life/Tug/TowPoint")["position"]), 0.5);

    // 33 s in: a flock is out (the first flight starts at 30 s), the other stays home.
    const bool first = Object(state, "Ambient Life/BirdsManager/BirdGroup1")["active"].get<bool>();
    const bool second = Object(state, "Ambient Life/BirdsManager/BirdGroup2")["active"].get<bool>();
    EXPECT_NE(first, second);

    // The harbour is still dirty: no fish yet.
    EXPECT_EQ(FishShown(state, 1), 0);
}

TEST_F(AmbientLifeTest, TheDevSceneWaitsUntilItStarts) {
    const nlohmann::json state = RunDevScene(30, WriteScript({R"({"frame":1,"key":"w","down":true})"}));
    EXPECT_LE(state["time"].get<double>(), 0.021);  // the first frame only: then the world waits
    EXPECT_TRUE(Object(state, "DevShortcuts/DevShortcuts Canvas/StartScreen")["active"].get<bool>());
    const nlohmann::json started =
        RunDevScene(30, WriteScript({R"({"frame":5,"key":"enter","down":true})",
                                     R"({"frame":7,"key":"enter","down":false})"}));
    EXPECT_GT(started["time"].get<double>(), 0.4);
    EXPECT_FALSE(Object(started, "DevShortcuts/DevShortcuts Canvas/StartScreen")["active"].get<bool>());
}

TEST_F(AmbientLifeTest, EachShortcutStartsTheGameInItsArea) {
    const struct {
        const char* key;
        int currentLevel;
        double coins;
    } cases[] = {{"4", 2, 188}, {"5", 3, 343}, {"6", 4, 784}, {"7", 5, 1089}, {"8", 6, 1765}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const nlohmann::json state = RunDevScene(
            20, WriteScript({std::string(R"({"frame":5,"key":")") + c.key + R"(","down":true})",
                             std::string(R"({"frame":7,"key":")") + c.key + R"(","down":false})"}));
        ASSERT_TRUE(state.contains("objects"));
        EXPECT_EQ(Fields(state, "LevelManager", "LevelManager")["currentLevel"], c.currentLevel);
        EXPECT_GE(state["statics"]["UpgradeStation"]["coins"].get<double>(), c.coins);
        EXPECT_GT(state["time"].get<double>(), 0.2);
        // The boat is in the area's band of the channel.
        const double z = Object(state, "Boat")["position"][2].get<double>();
        EXPECT_GT(z, -16.0 + 32.0 * c.currentLevel);
        EXPECT_LT(z, 16.0 + 32.0 * c.currentLevel);
        EXPECT_FALSE(Object(state, "LevelManager/WasteArea1")["active"].get<bool>());
        EXPECT_TRUE(Object(state, "Boat/WaterCannon")["active"].get<bool>());
    }
}

// dev-shop: the older shop opens with U, zooms the camera in and turns the boat side on; with none of its own
// coins a purchase is refused on its heads-up text; U again closes it and the camera zooms back out.
TEST_F(AmbientLifeTest, TheOlderShopOpensRefusesWithoutCoinsAndCloses) {
    const std::string script = ShippedScript("dev-shop.jsonl");
    const nlohmann::json open = RunDevScene(120, script);
    ASSERT_TRUE(open.contains("objects"));
    const nlohmann::json& shop = Fields(open, "DevShortcuts/UpgradeManager", "UpgradeManager");
    EXPECT_TRUE(shop["paused"].get<bool>());
    EXPECT_EQ(shop["coins"].get<double>(), 0.0);
    EXPECT_EQ(shop["collectorLevel"].get<double>(), 0.0);
    EXPECT_EQ(shop["collectorUpgradeCost"].get<double>(), 10.0);
    for (const char* button :
         {"SellButton", "CollectorUpgradeButton", "TankUpgradeButton", "SpeedUpgradeButton", "ExitButton"})
        EXPECT_TRUE(
            Object(open, std::string("DevShortcuts/DevShortcuts Canvas/") + button)["active"].get<bool>())
            << button;
    EXPECT_FALSE(
        Object(open, "DevShortcuts/DevShortcuts Canvas/StrengthUpgradeButton")["active"].get<bool>());
    EXPECT_TRUE(Object(open, "DevShortcuts/DevShortcuts Canvas/HeadsUpDisplay")["active"].get<bool>());
    EXPECT_EQ(Fields(open, "DevShortcuts/DevShortcuts Canvas/HeadsUpDisplay/Text", "TextLabel")["text"],
              "not enough coins!");
    EXPECT_NEAR(Fields(open, "CameraMount/Main Camera", "Camera")["orthographicSize"].get<double>(), 1.0,
                1e-4);
    // The pixel-art camera draws the zoom through its render zoom.
    EXPECT_NEAR(
        Fields(open, "CameraMount/Main Camera", "VantrelAdditionalCameraData")["renderZoom"].get<double>(),
        5.0, 1e-3);
    EXPECT_NEAR(Object(open, "Boat")["euler"][1].get<double>(), 90.0, 0.5);
    EXPECT_EQ(Fields(open, "Boat", "BoatScript")["speed"].get<double>(), 0.0);

    const nlohmann::json closed = RunDevScene(200, script);
    ASSERT_TRUE(closed.contains("objects"));
    const nlohmann::json& after = Fields(closed, "DevShortcuts/UpgradeManager", "UpgradeManager");
    EXPECT_FALSE(after["paused"].get<bool>());
    EXPECT_FALSE(after["canEnter"].get<bool>());  // for three seconds after leaving
    EXPECT_FALSE(Object(closed, "DevShortcuts/DevShortcuts Canvas/SellButton")["active"].get<bool>());
    EXPECT_FALSE(Object(closed, "DevShortcuts/DevShortcuts Canvas/HeadsUpDisplay")["active"].get<bool>());
    EXPECT_NEAR(Fields(closed, "CameraMount/Main Camera", "Camera")["orthographicSize"].get<double>(), 5.0,
                1e-4);
    EXPECT_NEAR(
        Fields(closed, "CameraMount/Main Camera", "VantrelAdditionalCameraData")["renderZoom"].get<double>(),
        1.0, 1e-3);
}

// The start screen's buttons, tapped: a shortcut button does what its key does.
TEST_F(AmbientLifeTest, TheStartScreensShortcutButtonsTakeTheGameThere) {
    // At 1280 x 720 the game's picture is 320 x 180 pixels, so one canvas unit is 4 screen pixels; the
    // shortcut buttons' row is centred 78.5 units up, the "6" button in the middle and the "8" button 48
    // units right of it.
    const struct {
        double x;
        int currentLevel;
    } cases[] = {{640.0, 4}, {640.0 + 48.0 * 4.0, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currentLevel);
        const std::string at = R"(,"x":)" + std::to_string(c.x) + R"(,"y":314})";
        const nlohmann::json state =
            RunDevScene(20, WriteScript({R"({"frame":5,"touch":0,"phase":"began")" + at,
                                         R"({"frame":7,"touch":0,"phase":"ended")" + at}));
        ASSERT_TRUE(state.contains("objects"));
        EXPECT_EQ(Fields(state, "LevelManager", "LevelManager")["currentLevel"], c.currentLevel);
        EXPECT_FALSE(Object(state, "DevShortcuts/DevShortcuts Canvas/StartScreen")["active"].get<bool>());
        EXPECT_EQ(Object(state, "DevShortcuts/DevShortcuts Canvas/StartScreen/SpacebarKey")["scale"],
                  nlohmann::json::array({0, 0, 0}));
    }
}

TEST_F(AmbientLifeTest, ACleanedAreaShowsItsFish) {
    const nlohmann::json state = RunDevScene(200, ShippedScript("dev-shortcuts-fish.jsonl"));
    ASSERT_TRUE(state.contains("objects"));
    EXPECT_EQ(Fields(state, "LevelManager", "LevelManager")["currentLevel"], 4);
    EXPECT_GE(FishShown(state, 5), 5);  // of six
    EXPECT_EQ(FishShown(state, 6), 0);  // not reached yet
    // They swim.
    EXPECT_GT(
        Fields(state, "Ambient Life/FishManager/Fish Area5/Shoal1/Fish1", "FishScript")["distanceTravelled"]
            .get<double>(),
        2.0);
}

TEST_F(AmbientLifeTest, TheEnemyBoatWakesBesideTheBoatChasesItAndShoots) {
    scenario::RunResult run;
    const nlohmann::json state = RunDevScene(300, ShippedScript("enemy-boat.jsonl"), &run);
    ASSERT_TRUE(state.contains("objects"));
    const std::string log = scenario::ReadFile(Dir() / "run.log");
    EXPECT_NE(log.find("PrintOnEnable: enemy script was enabled"), std::string::npos);
    const nlohmann::json& enemy = Object(state, "Ambient Life/EnemyPost/EnemyBoat");
    EXPECT_TRUE(enemy["active"].get<bool>());
    EXPECT_LT(Distance(enemy["position"], Object(state, "Boat")["position"]), 3.0);
    EXPECT_NEAR(enemy["position"][1].get<double>(), -0.03, 1e-4);
    // Its shots are water balls beyond the cannon's own pool of 150.
    int balls = 0;
    for (const auto& object : state["objects"]) balls += object["name"] == "WaterBall(Clone)";
    EXPECT_GT(balls, 150);
}

TEST_F(AmbientLifeTest, PuttingOutTheCampfireUnlocksItsAchievement) {
    fs::copy_file(fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / "campfire.save.json",
                  fs::path(Data()) / "saveData99.json");
    const nlohmann::json state = RunAndDump(400, ShippedScript("campfire.jsonl"));
    ASSERT_TRUE(state.contains("objects"));
    EXPECT_FALSE(Object(state, "Ambient Life/Campfire/Fire")["active"].get<bool>());
    EXPECT_TRUE(
        Fields(state, "Ambient Life/Campfire", "CampfireAchievementCheck")["achievenemtGot"].get<bool>());
    const std::string log = scenario::ReadFile(Dir() / "run.log");
    EXPECT_NE(log.find("UnlockAchievement Campfire"), std::string::npos);
    // The fire groups nearby still burn.
    EXPECT_TRUE(Object(state, "Special Waste/FireGroup1")["active"].get<bool>());
}

}  // namespace
