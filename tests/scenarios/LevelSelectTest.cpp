// Starting at a chosen area from the menus, and quitting: level-select.jsonl goes from the pause menu to the
// start menu, picks area 5 on the level select and says yes; the game scene comes back with the boat at
// area 5's start and areas 1-4 finished; then the pause menu's quit saves and ends the program with status 0
// long before the frame limit. options-switches.jsonl walks into the options on a pad and switches the
// shadows and the screen mode; the labels follow the locale, right to left in Hebrew.

#include "ScenarioSupport.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LevelSelectTest : public scenario::ScenarioTest {
protected:
    std::vector<std::string> LogLines(const std::string& part) const {
        std::vector<std::string> out;
        std::istringstream in(scenario::ReadFile(Dir() / "run.log"));
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(part);
            if (at != std::string::npos) out.push_back(line.substr(at));
        }
        return out;
    }
    static float Number(const std::string& typed) { return std::stof(typed.substr(typed.find(':') + 1)); }
};

TEST_F(LevelSelectTest, AreaFiveFromTheLevelSelectThenQuitSavesAndExits) {
    constexpr int kFrameLimit = 1600;
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run =
        Run({"--headless", "--frames", std::to_string(kFrameLimit), "--fixed-dt", "0.02", "--seed", "7",
             "--data-dir", Data(), "--input-script", ShippedScript("level-select.jsonl"), "--dump-state",
             dump.string(), "--log", (Dir() / "run.log").string(), "--screenshot",
             "990:" + (Dir() / "area5.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LogLines("-- Selected button "),
              (std::vector<std::string>{"-- Selected button 1 and menuName PauseMenu",    // main menu
                                        "-- Selected button 2 and menuName StartMenu",    // level select
                                        "-- Selected button 4 and menuName SelectLevel",  // area 5
                                        "-- Selected button 0 and menuName NewGameConfirmation",  // yes
                                        "-- Selected button 3 and menuName PauseMenu"}));         // quit
    EXPECT_EQ(LogLines("SkipToLevel "), std::vector<std::string>{"SkipToLevel 5"});

    // The quit ended the run: the last frame is well before the limit.
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    EXPECT_LT(state["frame"].get<int>(), kFrameLimit - 200);
    EXPECT_EQ(state["scene"], "SampleScene");
    const nlohmann::json* boat = FindObject(state, "Boat");
    ASSERT_NE(boat, nullptr);
    EXPECT_NEAR((*boat)["position"][0].get<float>(), -453.1f, 0.5f);
    EXPECT_NEAR((*boat)["position"][2].get<float>(), 245.7f, 0.5f);
    const nlohmann::json* levels = FindObject(state, "LevelManager");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ((*FindFields(*levels, "LevelManager"))["currentLevel"], 3);

    // The save the quit wrote: areas 1-4 finished, 5-8 untouched, the pose of area 5, nothing bought.
    const auto save = ReadSaveGame();
    ASSERT_FALSE(save.empty());
    for (int area = 1; area <= 8; ++area) {
        const std::string list = save.at("CollectedWasteLvl" + std::to_string(area));
        if (area <= 4) {
            EXPECT_GT(list.size(), std::string("string:").size()) << "area " << area;
        } else {
            EXPECT_EQ(list, "string:") << "area " << area;
        }
    }
    EXPECT_EQ(save.at("CollectedAnimals"), "string:0,1,2,3,4,5,6,7,");
    EXPECT_EQ(save.at("currentLevel"), "int:3");
    EXPECT_EQ(save.at("SkippedLevel"), "int:1");
    EXPECT_EQ(save.at("hintTriggersCollected"), "string:");
    EXPECT_NEAR(Number(save.at("xPosition")), -453.1f, 0.5f);
    EXPECT_NEAR(Number(save.at("zPosition")), 245.7f, 0.5f);
    EXPECT_EQ(save.count("SelectedLevel"), 0u) << "the reset scene's mark is gone once the game scene starts";
    EXPECT_TRUE(fs::exists(Dir() / "area5.png"));
}

struct LocaleCase {
    const char* culture;
    const char* shadows;
    const char* fullscreen;
    bool rightToLeft;
};

class OptionsInLocales : public LevelSelectTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(OptionsInLocales, SwitchesWriteTheirLabelsInTheLocale) {
    const LocaleCase& c = GetParam();
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run =
        Run({"--headless", "--frames", "330", "--fixed-dt", "0.02", "--seed", "7", "--culture", c.culture,
             "--data-dir", Data(), "--input-script", ShippedScript("options-switches.jsonl"), "--dump-state",
             dump.string(), "--log", (Dir() / "run.log").string(), "--screenshot",
             "325:" + (Dir() / "options.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    const nlohmann::json* ui = FindFields(*FindObject(state, "MenuUIGroup"), "UIManager");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ((*ui)["shadows"], 2) << "low, pressed once";
    EXPECT_TRUE((*ui)["fullscreen"].get<bool>()) << "a window, pressed once";
    auto label = [&](int k) -> const nlohmann::json& {
        const std::string path =
            "MenuUIGroup/Options(Clone)/Rows/Button " + std::to_string(k) + "/Select/Text/Label";
        const nlohmann::json* o = FindObject(state, path);
        EXPECT_NE(o, nullptr) << path;
        static const nlohmann::json none = nlohmann::json::object();
        return o ? *FindFields(*o, "TextLabel") : none;
    };
    EXPECT_EQ(label(3)["text"], c.shadows);
    EXPECT_EQ(label(8)["text"], c.fullscreen);
    for (int k : {3, 8, 9, 10, 12}) EXPECT_EQ(label(k)["isRightToLeftText"].get<bool>(), c.rightToLeft) << k;
    // The layout components of the fullscreen button took turns.
    const nlohmann::json* parent = FindObject(state, "MenuUIGroup/Options(Clone)/Rows/Button 8/Select/Text");
    ASSERT_NE(parent, nullptr);
    for (const auto& component : (*parent)["components"]) {
        if (component["type"] == "textParentPositioner") {
            EXPECT_FALSE(component["enabled"].get<bool>());
        }
        if (component["type"] == "TextParentPositioner2") {
            EXPECT_TRUE(component["enabled"].get<bool>());
            EXPECT_EQ(component["fields"]["lastSelectedLocale"], c.culture);
        }
    }
    EXPECT_TRUE(fs::exists(Dir() / "options.png"));
}

INSTANTIATE_TEST_SUITE_P(Locales, OptionsInLocales,
                         ::testing::Values(LocaleCase{"en", "Shadows: Medium", "Fullscreen", false},
                                           LocaleCase{"he", "צללים: בינונית", "מסך מלא", true}),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) {
                             return std::string(info.param.culture);
                         });

}  // namespace
