// Whole-program runs of the tools' input scripts in content/scripts/, each from the save shipped beside it:
// cannon-fire (the water cannon unlocks and puts out a fire group, the helicopter pays), magnet-metal (the
// magnet unlocks and lifts a piece of metal) and snow-field (the cannon paints a snow field until the
// helicopter pays).

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ToolScriptsTest : public scenario::ScenarioTest {
protected:
    static fs::path ShippedSave(const std::string& script = "cannon-fire") {
        return fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / (script + ".save.json");
    }
    // Puts the shipped save of `script` (with `changes` applied to its values) into the data folder.
    void InstallSave(const std::map<std::string, std::string>& changes = {},
                     const std::string& script = "cannon-fire") const {
        nlohmann::ordered_json save = nlohmann::ordered_json::parse(scenario::ReadFile(ShippedSave(script)));
        for (size_t i = 0; i < save["keys"].size(); ++i) {
            const auto it = changes.find(save["keys"][i].get<std::string>());
            if (it != changes.end()) save["values"][i] = it->second;
        }
        std::ofstream(fs::path(Data()) / "saveData99.json", std::ios::binary) << save.dump();
    }
    // What the save's cleaned cells pay when it is loaded: a quarter coin each.
    static double CoinsOfTheShippedCells(const std::string& script = "cannon-fire") {
        const nlohmann::json save = nlohmann::json::parse(scenario::ReadFile(ShippedSave(script)));
        for (size_t i = 0; i < save["keys"].size(); ++i) {
            if (save["keys"][i] != "CollectedOilGridCells") continue;
            const std::string cells = save["values"][i];
            return 0.25 * static_cast<double>(std::count(cells.begin(), cells.end(), ','));
        }
        return 0.0;
    }
    static const nlohmann::json& Fields(const nlohmann::json& state, const std::string& path,
                                        const std::string& type) {
        static const nlohmann::json none;
        const nlohmann::json* object = FindObject(state, path);
        if (!object) return none;
        const nlohmann::json* fields = FindFields(*object, type);
        return fields ? *fields : none;
    }
    static bool Active(const nlohmann::json& state, const std::string& path) {
        const nlohmann::json* object = FindObject(state, path);
        return object && (*object)["active"].get<bool>();
    }
    static double Coins(const nlohmann::json& state) {
        return state["statics"]["UpgradeStation"]["coins"].get<double>();
    }

    // Pixels of a few telling colours in a screenshot.
    struct Counts {
        int foam = 0;   // the water balls' white-blue
        int red = 0;    // the helicopter's body (and the boat's cabin)
        int earth = 0;  // a snow field's bare ground
    };
    // The world between the HUD's top bars and the hint panel and touch sticks at the bottom, in percent of
    // the height from the top: the hint's white text changes with the hint shown.
    static constexpr int kWorldTop = 14;
    static constexpr int kWorldBottom = 65;
    // The counts over the rows from `topPercent` to `bottomPercent` of the height, counted from the top (the
    // whole picture by default).
    static Counts Count(const fs::path& file, int topPercent = 0, int bottomPercent = 100) {
        eng::Image32 image;
        std::string error;
        EXPECT_TRUE(eng::ReadPng(file, image, &error)) << error;
        Counts c;
        const int top = image.height * topPercent / 100, bottom = image.height * bottomPercent / 100;
        for (int row = 0; row < image.height; ++row) {
            const int fromTop = image.height - 1 - row;  // rows are stored bottom first
            if (fromTop < top || fromTop >= bottom) continue;
            for (int x = 0; x < image.width; ++x) {
                const eng::Color32& t = image.texels[static_cast<std::size_t>(row) * image.width + x];
                c.foam += t.r > 200 && t.g > 220 && t.b > 225;
                c.red += t.r > 170 && t.g < 90 && t.b < 80;
                c.earth += t.r > 110 && t.r < 170 && t.g > 70 && t.g < 120 && t.b < 90;
            }
        }
        return c;
    }
};

TEST_F(ToolScriptsTest, TheCannonUnlocksPutsOutAFireAndTheHelicopterPays) {
    InstallSave();
    const double start = CoinsOfTheShippedCells();
    ASSERT_GT(start, 500.0);  // the cells of areas 1-4
    const nlohmann::json state = RunAndDump(1400, ShippedScript("cannon-fire.jsonl"));
    ASSERT_TRUE(state.contains("objects"));

    // The cannon unlocked in area 3 and was used; the boat sailed on into area 5 (index 4).
    const nlohmann::json& levels = Fields(state, "LevelManager", "LevelManager");
    EXPECT_TRUE(levels["cannonUnlocked"].get<bool>());
    EXPECT_TRUE(levels["HasPressedSprayAtLeastOnce"].get<bool>());
    EXPECT_EQ(levels["currentLevel"], 4);
    EXPECT_TRUE(Active(state, "Boat/WaterCannon"));
    const nlohmann::json& cannon = Fields(state, "Boat/WaterCannon", "WaterCannonScript");
    EXPECT_EQ(cannon["pooledObjects"].size(), cannon["amountToPool"].get<size_t>());
    EXPECT_FALSE(cannon["isPlaying"].get<bool>());

    // The first fire group is out and recorded; the others still burn.
    EXPECT_FALSE(Active(state, "Special Waste/FireGroup1"));
    for (int fire = 1; fire <= 3; ++fire)
        EXPECT_FALSE(Active(state, "Special Waste/FireGroup1/Fire" + std::to_string(fire)));
    EXPECT_TRUE(Active(state, "Special Waste/FireGroup2"));
    EXPECT_TRUE(Active(state, "Special Waste/FireGroup3"));
    EXPECT_EQ(Fields(state, "SaveManager", "SaveManager")["specialWasteCollected"],
              nlohmann::json::array({0}));

    // The helicopter came, paid area 5's 10 coins and left; nobody else called theirs.
    EXPECT_DOUBLE_EQ(Coins(state), start + 10.0);
    const nlohmann::json* helicopter = FindObject(state, "Helicopter1");
    ASSERT_NE(helicopter, nullptr);
    EXPECT_FALSE((*helicopter)["active"].get<bool>());
    EXPECT_GT((*helicopter)["position"][2].get<double>(), 115.0);  // it showed up by the boat
    for (int h = 2; h <= 5; ++h) EXPECT_FALSE(Active(state, "Helicopter" + std::to_string(h)));
    const nlohmann::json& coins = Fields(state, "Coin Particles", "CoinParticles");
    EXPECT_LT(coins["coinsToEmitOverTime"].get<double>(), 1.0);  // the 10 coins have flown
}

// The same run headless: the water balls fly towards the shore and the helicopter shows over the boat.
TEST_F(ToolScriptsTest, TheSprayAndTheHelicopterShowInThePicture) {
    InstallSave();
    const fs::path before = Dir() / "before.png", spray = Dir() / "spray.png", paid = Dir() / "paid.png";
    const scenario::RunResult run =
        Run({"--headless", "--size", "640x360", "--frames", "1102", "--fixed-dt", "0.02", "--seed", "7",
             "--data-dir", Data(), "--input-script", ShippedScript("cannon-fire.jsonl"), "--screenshot",
             "875:" + before.string(), "--screenshot", "905:" + spray.string(), "--screenshot",
             "1100:" + paid.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Counts still = Count(before), helicopter = Count(paid);
    EXPECT_GT(Count(spray, kWorldTop, kWorldBottom).foam, Count(before, kWorldTop, kWorldBottom).foam + 80);
    EXPECT_GT(helicopter.red, still.red + 200);
}

// A game saved after the fire (in area 5, with the fire group recorded) comes back with the group out, its
// reward rebuilt into the coins and no helicopter flying again.
TEST_F(ToolScriptsTest, AFireGroupPutOutStaysOutAfterAReload) {
    InstallSave({{"currentLevel", "int:4"},
                 {"xPosition", "float:53"},
                 {"zPosition", "float:121"},
                 {"yRotation", "float:96"},
                 {"SpecialWasteCollected", "string:0,"}});
    const nlohmann::json state = RunAndDump(400, WriteScript({}));
    ASSERT_TRUE(state.contains("objects"));
    EXPECT_FALSE(Active(state, "Special Waste/FireGroup1"));
    EXPECT_TRUE(Active(state, "Special Waste/FireGroup2"));
    EXPECT_EQ(Fields(state, "SaveManager", "SaveManager")["specialWasteCollected"],
              nlohmann::json::array({0}));
    EXPECT_DOUBLE_EQ(Coins(state), CoinsOfTheShippedCells() + 10.0);
    for (int h = 1; h <= 5; ++h) EXPECT_FALSE(Active(state, "Helicopter" + std::to_string(h)));
    // The cannon is there (area 3 is behind the boat) and its pool is made.
    EXPECT_TRUE(Active(state, "Boat/WaterCannon"));
}

// With a gamepad in use, crossing the water cannon's hint shows the cannon's button prompt, and the first
// spray takes it away again.
TEST_F(ToolScriptsTest, WithAGamepadTheCannonsPromptShowsAtItsHintUntilTheFirstSpray) {
    InstallSave({{"xPosition", "float:40"}, {"zPosition", "float:50"}});  // just short of the hint
    const std::string prompt = "CameraMount/Main Camera/Tool Prompts/ControllerButtonY";
    const std::vector<std::string> drive = {R"({"frame":0,"gamepad":"leftStick","x":0,"y":0})",
                                            R"({"frame":5,"gamepad":"rightTrigger","value":1})",
                                            R"({"frame":150,"gamepad":"rightTrigger","value":0})"};
    const nlohmann::json shown = RunAndDump(200, WriteScript(drive));
    ASSERT_TRUE(shown.contains("objects"));
    EXPECT_TRUE(Active(shown, prompt));
    EXPECT_FALSE(Active(shown, "CameraMount/Main Camera/Tool Prompts/CannonSpacebar"));
    EXPECT_FALSE(Active(shown, "LevelManager/WatercannonHint"));

    InstallSave({{"xPosition", "float:40"}, {"zPosition", "float:50"}});
    std::vector<std::string> sprayed = drive;
    sprayed.push_back(R"({"frame":200,"gamepad":"buttonNorth","down":true})");
    const nlohmann::json used = RunAndDump(230, WriteScript(sprayed));
    EXPECT_FALSE(Active(used, prompt));
    EXPECT_TRUE(Fields(used, "LevelManager", "LevelManager")["HasPressedSprayAtLeastOnce"].get<bool>());
    EXPECT_TRUE(Fields(used, "Boat/WaterCannon", "WaterCannonScript")["isPlaying"].get<bool>());
}

// magnet-metal.jsonl: halfway through area 6 the magnet unlocks; one press swings it onto the piece of metal
// floating beside the boat, which then hangs on the magnet while the boat sails on.
TEST_F(ToolScriptsTest, TheMagnetUnlocksAndLiftsAPieceOfMetal) {
    InstallSave({}, "magnet-metal");
    const nlohmann::json state = RunAndDump(260, ShippedScript("magnet-metal.jsonl"));
    ASSERT_TRUE(state.contains("objects"));
    const nlohmann::json& levels = Fields(state, "LevelManager", "LevelManager");
    EXPECT_TRUE(levels["magnetUnlocked"].get<bool>());
    EXPECT_TRUE(levels["HasPressedMagnetAtLeastOnce"].get<bool>());
    EXPECT_TRUE(Active(state, "Boat/MagnetCrane"));
    EXPECT_TRUE(Fields(state, "Boat/MagnetCrane/Magnet", "MagnetManager")["hasMetal"].get<bool>());
    EXPECT_TRUE(Active(state, "Boat/MagnetCrane/Magnet/MetalHolder/MetalOnMagnet"));
    // The third piece of metal (special waste 5) was lifted; the others float on.
    EXPECT_FALSE(Active(state, "Special Waste/Metal3"));
    EXPECT_TRUE(Active(state, "Special Waste/Metal4"));
    EXPECT_EQ(Fields(state, "SaveManager", "SaveManager")["specialWasteCollected"],
              nlohmann::json::array({5}));
    // Sold only at the delivery point.
    EXPECT_DOUBLE_EQ(Coins(state), CoinsOfTheShippedCells("magnet-metal"));
}

// snow-field.jsonl: on area 7's shore the boat sweeps the cannon across the snow field until enough patches
// show snow; the helicopter pays area 7's 30 coins.
TEST_F(ToolScriptsTest, TheCannonPaintsASnowFieldAndTheHelicopterPays) {
    InstallSave({}, "snow-field");
    const nlohmann::json state = RunAndDump(700, ShippedScript("snow-field.jsonl"));
    ASSERT_TRUE(state.contains("objects"));
    const nlohmann::json* field = FindObject(state, "Special Waste/SnowField1");
    ASSERT_NE(field, nullptr);
    const nlohmann::json* snow = nullptr;
    for (const auto& component : (*field)["components"])
        if (component["type"] == "snowManager") snow = &component;
    ASSERT_NE(snow, nullptr);
    EXPECT_FALSE((*snow)["enabled"].get<bool>());
    EXPECT_GE((*snow)["fields"]["snowActivatedCount"].get<int>(), 34);
    EXPECT_TRUE((*field)["active"].get<bool>());  // the painted snow stays
    EXPECT_EQ(Fields(state, "SaveManager", "SaveManager")["specialWasteCollected"],
              nlohmann::json::array({9}));
    EXPECT_DOUBLE_EQ(Coins(state), CoinsOfTheShippedCells("snow-field") + 30.0);
    EXPECT_FALSE(Active(state, "Helicopter4"));  // it has been and gone
    EXPECT_EQ(Fields(state, "Special Waste/SnowField2", "snowManager")["snowActivatedCount"], 0);
}

TEST_F(ToolScriptsTest, ThePaintedSnowCoversTheFieldInThePicture) {
    InstallSave({}, "snow-field");
    const fs::path bare = Dir() / "bare.png", painted = Dir() / "painted.png";
    // The bare field from a run without input, once the scene's fade-in is over (2.7 s in); the painted one
    // after the script has sprayed it.
    const scenario::RunResult still =
        Run({"--headless", "--size", "640x360", "--frames", "152", "--fixed-dt", "0.02", "--seed", "7",
             "--data-dir", Data(), "--screenshot", "150:" + bare.string()});
    ASSERT_EQ(still.exitCode, 0) << still.err;
    InstallSave({}, "snow-field");
    const scenario::RunResult run =
        Run({"--headless", "--size", "640x360", "--frames", "302", "--fixed-dt", "0.02", "--seed", "7",
             "--data-dir", Data(), "--input-script", ShippedScript("snow-field.jsonl"), "--screenshot",
             "300:" + painted.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Counts before = Count(bare), after = Count(painted);
    EXPECT_GT(before.earth, 3000);
    EXPECT_LT(after.earth * 3, before.earth);
}

}  // namespace
