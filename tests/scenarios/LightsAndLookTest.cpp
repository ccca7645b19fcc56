// The default world's light and look in the whole program: harbour-lights.jsonl sails the boat from
// harbour-lights.save.json (high shadows) past the harbour lamps. The frame report lists the lighting pass
// first with both shadow atlases, the sun's cascades and the five lamps, and the bloom and colour-LUT passes;
// the picture has glowing bulbs. The same run with the shadow option off makes no atlas, uploads no cascade
// and gives no light a shadow strength, and its picture differs only where shadows fell.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using scenario::ScenarioTest;
namespace fs = std::filesystem;

class LightsAndLookTest : public ScenarioTest {
protected:
    struct Frame {
        nlohmann::json camera;
        eng::Image32 image;
    };
    // Runs the script from its save with the shadow level replaced, and returns the last frame's report and
    // picture.
    Frame RunAtShadowLevel(int level) {
        std::ifstream in(ShippedScript("harbour-lights.save.json"));
        nlohmann::json save = nlohmann::json::parse(in);
        bool found = false;
        for (std::size_t i = 0; i < save["keys"].size(); ++i) {
            if (save["keys"][i] == "shadows") {
                save["values"][i] = "int:" + std::to_string(level);
                found = true;
            }
        }
        EXPECT_TRUE(found) << "the save sets the shadow level";
        std::ofstream(fs::path(Data()) / "saveData99.json") << save.dump();
        const fs::path report = Dir() / ("report-" + std::to_string(level) + ".json");
        const fs::path shot = Dir() / ("shot-" + std::to_string(level) + ".png");
        const scenario::RunResult run =
            Run({"--headless", "--frames", "60", "--fixed-dt", "0.02", "--data-dir", Data(), "--input-script",
                 ShippedScript("harbour-lights.jsonl"), "--frame-report", report.string(), "--screenshot",
                 "59:" + shot.string()});
        Frame frame;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (run.exitCode != 0) return frame;
        const nlohmann::json all = nlohmann::json::parse(scenario::ReadFile(report));
        frame.camera = all["cameras"][0];
        std::string error;
        EXPECT_TRUE(eng::ReadPng(shot, frame.image, &error)) << error;
        return frame;
    }
    static bool HasTexture(const nlohmann::json& camera, const std::string& name) {
        for (const auto& t : camera["textures"])
            if (t["name"] == name) return true;
        return false;
    }
};

TEST_F(LightsAndLookTest, HighShadowsDrawTheSunsCascadesAndTheLampsAndShadowsOffCostNoAtlas) {
    const Frame high = RunAtShadowLevel(3);
    ASSERT_FALSE(high.camera.is_null());
    EXPECT_EQ(high.camera["passes"][0]["name"], "Lighting");
    EXPECT_TRUE(HasTexture(high.camera, "Directional Shadow Atlas"));
    EXPECT_TRUE(HasTexture(high.camera, "Other Shadow Atlas"));
    EXPECT_TRUE(HasTexture(high.camera, "Bloom Result"));
    EXPECT_TRUE(HasTexture(high.camera, "Color LUT"));
    const nlohmann::json& g = high.camera["globals"];
    EXPECT_EQ(g["_CascadeCount"], 4);
    EXPECT_EQ(g["_DirectionalLightCount"], 1);
    EXPECT_EQ(g["_OtherLightCount"], 5);
    EXPECT_GT(g["_DirectionalLightShadowData"][0][0].get<float>(), 0.0f);
    // The bulbs glow: warm, near-white pixels.
    int glowing = 0;
    for (const eng::Color32& c : high.image.texels)
        if (c.r > 235 && c.g > 200 && c.b < 215) ++glowing;
    EXPECT_GT(glowing, 50);

    const Frame off = RunAtShadowLevel(0);
    ASSERT_FALSE(off.camera.is_null());
    EXPECT_FALSE(HasTexture(off.camera, "Directional Shadow Atlas"));
    EXPECT_FALSE(HasTexture(off.camera, "Other Shadow Atlas"));
    EXPECT_EQ(off.camera["globals"]["_CascadeCount"], 0);
    EXPECT_EQ(off.camera["globals"]["_DirectionalLightShadowData"][0][0], 0.0f);
    EXPECT_EQ(off.camera["globals"]["_OtherLightShadowData"][0][3], -1.0f);
    // The lights stay; only the shadows go, so the pictures differ in part of the frame only.
    ASSERT_EQ(off.image.texels.size(), high.image.texels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < off.image.texels.size(); ++i) {
        const eng::Color32 a = off.image.texels[i];
        const eng::Color32 b = high.image.texels[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
    }
    EXPECT_GT(differing, off.image.texels.size() / 200) << "shadows change the picture";
    EXPECT_LT(differing, off.image.texels.size() / 2) << "shadows off keeps the lights and the look";
}

TEST_F(LightsAndLookTest, TheLowLevelDrawsOnlyTheSunsShadowsAndMediumAddsTheStationLamps) {
    struct Case {
        int level;
        bool lampShadows;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        const Frame frame = RunAtShadowLevel(c.level);
        ASSERT_FALSE(frame.camera.is_null()) << c.level;
        EXPECT_TRUE(HasTexture(frame.camera, "Directional Shadow Atlas")) << c.level;
        EXPECT_EQ(HasTexture(frame.camera, "Other Shadow Atlas"), c.lampShadows) << c.level;
        EXPECT_GT(frame.camera["globals"]["_DirectionalLightShadowData"][0][0].get<float>(), 0.0f) << c.level;
        // The lamps still light the berth, with or without their shadows.
        EXPECT_EQ(frame.camera["globals"]["_OtherLightCount"], 5) << c.level;
    }
}

}  // namespace
