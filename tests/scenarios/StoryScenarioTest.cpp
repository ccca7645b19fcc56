// The opening story in the running game: a fresh data folder plays it from the present's grey junk through
// the old days, the white picture and the enemy's spill to the start pose; the intro screen follows, its Play
// button closes it and the player drives. Screenshots of the phases are checked and kept in the test folder.

#include "ScenarioSupport.h"
#include "engine/gfx/ImageFile.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class StoryScenarioTest : public scenario::ScenarioTest {
protected:
    static eng::Image32 Load(const fs::path& path) {
        eng::Image32 image;
        std::string error;
        EXPECT_TRUE(eng::ReadPng(path, image, &error)) << path << ": " << error;
        return image;
    }
    // The share of the picture's pixels whose channels all lie at or above `level`.
    static double BrightShare(const eng::Image32& image, int level) {
        std::size_t bright = 0;
        for (const eng::Color32& t : image.texels)
            if (t.r >= level && t.g >= level && t.b >= level) ++bright;
        return image.texels.empty() ? 0.0
                                    : static_cast<double>(bright) / static_cast<double>(image.texels.size());
    }
    // The share of pixels close to the spill's near-black oil.
    static double OilShare(const eng::Image32& image) {
        std::size_t oil = 0;
        for (const eng::Color32& t : image.texels)
            if (t.r < 40 && t.g < 36 && t.b < 34) ++oil;
        return image.texels.empty() ? 0.0
                                    : static_cast<double>(oil) / static_cast<double>(image.texels.size());
    }
    const nlohmann::json* Fields(const nlohmann::json& state, const std::string& path,
                                 const std::string& type) {
        const nlohmann::json* o = FindObject(state, path);
        return o ? FindFields(*o, type) : nullptr;
    }
};

TEST_F(StoryScenarioTest, AFreshDataFolderPlaysTheStoryToTheStartPose) {
    // Frames of 0.02 s: the old days run at time scale 3 until 14 s (frame 700), the spill is complete by
    // 29.7 s, the fades end at 38.9 s (frame 1945); the intro screen follows.
    const std::vector<std::pair<int, std::string>> shots = {
        {150, "present-grey"}, {330, "old-days"},    {650, "white-picture"}, {1250, "enemy"},
        {1500, "spill"},       {1955, "start-pose"}, {2040, "intro-screen"}};
    const fs::path dump = Dir() / "state.json";
    std::vector<std::string> arguments = {"--headless",
                                          "--size",
                                          "640x360",
                                          "--frames",
                                          "2400",
                                          "--fixed-dt",
                                          "0.02",
                                          "--seed",
                                          "7",
                                          "--data-dir",
                                          Data(),
                                          "--set",
                                          "story.skip=false",
                                          "--input-script",
                                          ShippedScript("story.jsonl"),
                                          "--dump-state",
                                          dump.string(),
                                          "--log",
                                          (Dir() / "run.log").string()};
    for (const auto& [frame, name] : shots) {
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(frame) + ":" + (Dir() / (name + ".png")).string());
    }
    const scenario::RunResult run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string log = scenario::ReadFile(Dir() / "run.log");
    const auto started = log.find("-- OnSimpleStoryStarted --");
    const auto ended = log.find("-- OnSimpleStoryEnded --");
    const auto play = log.find("-- Selected button 0 and menuName IntroScreen");
    ASSERT_NE(started, std::string::npos);
    ASSERT_NE(ended, std::string::npos);
    ASSERT_NE(play, std::string::npos) << "the intro screen did not open or its Play was not pressed";
    EXPECT_LT(started, ended);
    EXPECT_LT(ended, play);

    // The pictures: the white picture covers the view; the spill shows oil; the start pose is neither.
    EXPECT_GT(BrightShare(Load(Dir() / "white-picture.png"), 245), 0.95);
    EXPECT_LT(BrightShare(Load(Dir() / "start-pose.png"), 245), 0.5);
    EXPECT_GT(OilShare(Load(Dir() / "spill.png")), OilShare(Load(Dir() / "old-days.png")) + 0.005);

    // The end: the story has gone, the areas need what this world's oil holds, the tank is empty, and the
    // boat drove north from its start after the intro screen closed.
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    const nlohmann::json* story = FindObject(state, "SimpleStory");
    ASSERT_NE(story, nullptr);
    EXPECT_FALSE((*story)["active"].get<bool>());
    const nlohmann::json* levels = Fields(state, "LevelManager", "LevelManager");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ((*levels)["neededOil"][0], 150);
    EXPECT_EQ((*levels)["neededOil"][1], 436);
    EXPECT_FALSE((*levels)["storyIsPlaying"].get<bool>());
    EXPECT_EQ(state["statics"]["UpgradeStation"]["maxOil"], 20.0);
    const nlohmann::json* boat = FindObject(state, "Boat");
    ASSERT_NE(boat, nullptr) << "the boat is still under its story parent";
    EXPECT_NEAR((*boat)["position"][0].get<double>(), 0.0, 0.5);
    EXPECT_GT((*boat)["position"][2].get<double>(), -4.0 + 2.0);
    EXPECT_TRUE((*Fields(state, "Boat", "BoatScript"))["p_canDrive"].get<bool>());
    const nlohmann::json* ui = Fields(state, "MenuUIGroup", "UIManager");
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE((*ui)["introScreen"].is_null()) << "Play left the intro screen open";
    EXPECT_EQ(state["time"].get<double>() > 40.0, true);
}

}  // namespace
