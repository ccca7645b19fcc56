// Whole-program runs of the input scripts shipped in content/scripts/: a new game played by script from the
// start, checked through the save file, the state dump and a screenshot.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

class ShippedScriptsTest : public scenario::ScenarioTest {
protected:
    static double Static(const nlohmann::json& state, const char* name) {
        return state["statics"]["UpgradeStation"][name].get<double>();
    }
    // The number of cells in a saved cell list ("string:126;30,127;30,").
    static int CellCount(const std::string& saved) {
        int cells = 0;
        for (char c : saved) cells += c == ',' ? 1 : 0;
        return cells;
    }
};

// clean-area-1.jsonl: up the harbour lane through area 1's slick to the gate, back to the delivery berth,
// up again past the speed station (buying its upgrade), back to deliver once more, which opens gate 1; the
// camera flies to the gate, the game saves, and the boat sails on into area 2.
TEST_F(ShippedScriptsTest, CleanAreaOneDeliversBuysAnUpgradeAndOpensTheFirstGate) {
    const nlohmann::json state = RunAndDump(2900, ShippedScript("clean-area-1.jsonl"));
    ASSERT_TRUE(state.contains("statics"));

    // The economy: one speed upgrade bought for 20 coins; every other level still untouched.
    EXPECT_EQ(Static(state, "speedLevel"), 0.0);
    EXPECT_EQ(Static(state, "tankLevel"), -1.0);
    EXPECT_EQ(Static(state, "collectorLevel"), -1.0);
    EXPECT_GT(Static(state, "speedUpgradeCost"), 20.0);
    EXPECT_GT(Static(state, "coins"), 0.0);
    EXPECT_EQ(Static(state, "oil"), 0.0);

    // Area 1 cleaned past its gate's 80 % of 150, the gate opened and the boat sailed on into area 2.
    const nlohmann::json* boat = FindObject(state, "Boat");
    ASSERT_NE(boat, nullptr);
    const nlohmann::json* boatFields = FindFields(*boat, "BoatScript");
    ASSERT_NE(boatFields, nullptr);
    EXPECT_GE((*boatFields)["testOilCollected"][0].get<double>(), 120.0);
    EXPECT_TRUE((*boatFields)["p_canDrive"].get<bool>());
    EXPECT_GT((*boat)["position"][2].get<double>(), 19.0);
    const nlohmann::json* levels = FindObject(state, "LevelManager");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ((*FindFields(*levels, "LevelManager"))["currentLevel"], 1);
    const nlohmann::json* gate = FindObject(state, "LevelManager/Barrier1");
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE((*FindFields(*gate, "BarrierScript"))["startedMoving"].get<bool>());
    // The gate sank out of the way and was put away once the camera came back to the boat.
    EXPECT_LT((*gate)["position"][1].get<double>(), -3.0);
    EXPECT_FALSE((*gate)["active"].get<bool>());
    const nlohmann::json* nextGate = FindObject(state, "LevelManager/Barrier2");
    ASSERT_NE(nextGate, nullptr);
    EXPECT_EQ((*nextGate)["position"][1].get<double>(), 0.0);

    // The gate's save, 2 s after the camera shot handed control back: in area 1, parked in the delivery
    // berth, with the upgrade and the cleaned cells.
    const auto save = ReadSaveGame();
    ASSERT_EQ(save.count("xPosition"), 1u) << "the gate did not save the game";
    EXPECT_EQ(save.at("currentLevel"), "int:0");
    EXPECT_EQ(save.at("speedLevel"), "int:0");
    EXPECT_EQ(save.at("tankLevel"), "int:-1");
    EXPECT_EQ(save.at("collectorLevel"), "int:-1");
    const double savedZ = std::strtod(save.at("zPosition").substr(6).c_str(), nullptr);
    EXPECT_LT(savedZ, -7.0);
    EXPECT_GE(CellCount(save.at("CollectedOilGridCells")), 120);
    EXPECT_EQ(save.count("hasLaunchedGame"), 0u);
}

// The same script headless: the picture a player sees at the speed station shows the world, not a blank.
TEST_F(ShippedScriptsTest, CleanAreaOnePlaysHeadlessWithAPicture) {
    const fs::path shot = Dir() / "station.png";
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run =
        Run({"--headless", "--size", "640x360", "--frames", "1232", "--fixed-dt", "0.02", "--data-dir",
             Data(), "--input-script", ShippedScript("clean-area-1.jsonl"), "--dump-state", dump.string(),
             "--screenshot", "1230:" + shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    EXPECT_EQ(Static(state, "speedLevel"), 0.0) << "the upgrade was not bought by frame 1230";

    eng::Image32 image;
    std::string error;
    ASSERT_TRUE(eng::ReadPng(shot, image, &error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
    std::set<unsigned> colours;
    int transparent = 0;
    for (const eng::Color32& texel : image.texels) {
        if (texel.a != 255) ++transparent;
        colours.insert((unsigned{texel.r} << 16) | (unsigned{texel.g} << 8) | texel.b);
    }
    EXPECT_EQ(transparent, 0);
    // Water, oil, the boat, the station and the shore make many colours, not a cleared screen.
    EXPECT_GE(colours.size(), 12u);
}

// The key events of areas-1-3.jsonl, in file order: frame, key and whether it went down.
struct ScriptKey {
    int frame;
    std::string key;
    bool down;
};
std::vector<ScriptKey> ScriptKeys(const std::string& path) {
    std::vector<ScriptKey> keys;
    std::istringstream lines(scenario::ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const nlohmann::json event = nlohmann::json::parse(line);
        keys.push_back(
            {event["frame"].get<int>(), event["key"].get<std::string>(), event["down"].get<bool>()});
    }
    return keys;
}

// areas-1-3.jsonl, the autopilot's play of the first three areas (tests/scenarios/PlaythroughTest.cpp) at
// 0.05 s frames: it frees an animal in each area, cleans and sells at each area's dock, buys the tank at
// the harbour with its first coins and more upgrades on a trip back after the second area, and opens the
// first three gates.
TEST_F(ShippedScriptsTest, AreasOneToThreeFreeAnimalsBuyUpgradesAndOpenThreeGates) {
    const std::string script = ShippedScript("areas-1-3.jsonl");
    const std::vector<ScriptKey> keys = ScriptKeys(script);
    ASSERT_FALSE(keys.empty());
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run =
        Run({"--no-gpu", "--frames", std::to_string(keys.back().frame + 200), "--fixed-dt", "0.05", "--seed",
             "7", "--data-dir", Data(), "--input-script", script, "--dump-state", dump.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));

    // In the third area with its gate open, the fourth still shut.
    EXPECT_EQ((*FindFields(*FindObject(state, "LevelManager"), "LevelManager"))["currentLevel"], 2);
    for (int gate = 1; gate <= 4; ++gate) {
        const nlohmann::json* barrier = FindObject(state, "LevelManager/Barrier" + std::to_string(gate));
        ASSERT_NE(barrier, nullptr);
        EXPECT_EQ((*barrier)["active"].get<bool>(), gate == 4) << gate;
    }
    // Upgrades of all three kinds, both side catchers out.
    EXPECT_GE(Static(state, "tankLevel"), 1.0);
    EXPECT_EQ(Static(state, "collectorLevel"), 0.0);
    EXPECT_GE(Static(state, "speedLevel"), 0.0);
    for (const char* catcher : {"Boat/Catchers", "Boat/Catchers/LeftCatcher", "Boat/Catchers/RightCatcher"}) {
        const nlohmann::json* object = FindObject(state, catcher);
        ASSERT_NE(object, nullptr) << catcher;
        EXPECT_TRUE((*object)["active"].get<bool>()) << catcher;
    }
    // An animal freed in each area; the third gate's save holds it all.
    const nlohmann::json* save = FindFields(*FindObject(state, "SaveManager"), "SaveManager");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ((*save)["animalsCollected"], nlohmann::json::array({0, 2, 4}));
    const auto file = ReadSaveGame();
    ASSERT_EQ(file.count("xPosition"), 1u);
    EXPECT_EQ(file.at("currentLevel"), "int:2");
    EXPECT_EQ(file.at("CollectedAnimals"), "string:0,2,4,");
    EXPECT_EQ(file.at("collectorLevel"), "int:0");
    // The demo's end volume past the first gate saw the boat sail on; this build does not end there.
    EXPECT_NE(run.err.find("NEXT AREA"), std::string::npos);
    EXPECT_EQ(state["scene"], "SampleScene");
}

// stations.jsonl from stations.save.json (the first area cleaned and its waste collected, about 40 coins):
// the boat rests in the speed, the tank and the collector station in turn, each time photographed. Every
// picture shows the station's price in the colour that says it can be paid, the offer panel of that station
// in the world's white, and the text's shadow, all in the world's own pixels.
// What a gentle grade makes of a flat ink: of the colours that cover more than 40 pixels, the one nearest to
// `painted` (within 40 in every channel), and how many pixels have exactly that colour.
struct GradedInk {
    eng::Color32 color{0, 0, 0, 0};
    int pixels = 0;
};

GradedInk FlatInkNear(const eng::Image32& image, eng::Color32 painted) {
    std::map<uint32_t, int> counts;
    for (const eng::Color32& t : image.texels) ++counts[(uint32_t(t.r) << 16) | (uint32_t(t.g) << 8) | t.b];
    GradedInk best;
    int bestDistance = 41;
    for (const auto& [key, count] : counts) {
        if (count <= 40) continue;
        const eng::Color32 c(uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key), 255);
        const int distance =
            std::max({std::abs(c.r - painted.r), std::abs(c.g - painted.g), std::abs(c.b - painted.b)});
        if (distance >= bestDistance) continue;
        bestDistance = distance;
        best = {c, count};
    }
    return best;
}

// The contrast ratio of two sRGB colours from their relative luminances (1 to 21; 7 reads well as small
// text).
double ContrastRatio(eng::Color32 a, eng::Color32 b) {
    auto luminance = [](eng::Color32 c) {
        auto linear = [](uint8_t v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(ShippedScriptsTest, TheStationsShowTheirPricesAndOffers) {
    fs::copy_file(ShippedScript("stations.save.json"), fs::path(Data()) / "saveData99.json");
    const std::vector<std::pair<std::string, int>> stations = {
        {"speed", 88}, {"tank", 302}, {"collector", 460}};
    std::vector<std::string> arguments = {"--headless",
                                          "--size",
                                          "640x360",
                                          "--frames",
                                          "470",
                                          "--fixed-dt",
                                          "0.05",
                                          "--seed",
                                          "7",
                                          "--data-dir",
                                          Data(),
                                          "--input-script",
                                          ShippedScript("stations.jsonl")};
    for (const auto& [name, frame] : stations) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(frame) + ":" + (Dir() / (name + ".png")).string());
    }
    const scenario::RunResult run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& [name, frame] : stations) {
        SCOPED_TRACE(name);
        eng::Image32 image;
        std::string error;
        ASSERT_TRUE(eng::ReadPng(Dir() / (name + ".png"), image, &error)) << error;
        // The world text is part of the world, so the coast's grade shifts its colours a little, but each
        // stays one flat colour (no blur or dither in the letters) close to the one it was painted in, and
        // readable: the price in the "enough" green (120, 230, 120), the offer in the world's white
        // (247, 247, 242), both far brighter than the text's shadow (12, 16, 28).
        const GradedInk price = FlatInkNear(image, eng::Color32(120, 230, 120, 255));
        const GradedInk offer = FlatInkNear(image, eng::Color32(247, 247, 242, 255));
        const GradedInk shadow = FlatInkNear(image, eng::Color32(12, 16, 28, 255));
        EXPECT_GT(price.pixels, 40);
        EXPECT_GT(offer.pixels, 40);
        EXPECT_GT(shadow.pixels, 40);
        EXPECT_GE(price.color.g - std::max(price.color.r, price.color.b), 80) << "the price stays green";
        EXPECT_GE(std::min({offer.color.r, offer.color.g, offer.color.b}), 215) << "the offer stays white";
        EXPECT_LE(std::max({offer.color.r, offer.color.g, offer.color.b}) -
                      std::min({offer.color.r, offer.color.g, offer.color.b}),
                  30)
            << "the offer stays white";
        EXPECT_LE(std::max({shadow.color.r, shadow.color.g, shadow.color.b}), 50) << "the shadow stays dark";
        EXPECT_GE(ContrastRatio(price.color, shadow.color), 7.0);
        EXPECT_GE(ContrastRatio(offer.color, shadow.color), 7.0);
    }
}

}  // namespace
