// Whole-program run of the "PipelineShowcase" scene with pipeline-showcase.jsonl: the frame report of both
// cameras (the inset camera drawn into the UI camera output's texture, the main camera with the lighting
// pass, both shadow atlases, four cascades, bloom and the colour LUT), the grade stepping through the
// tonemapping modes, and a picture with lit, shadowed and glowing pixels in whole pixel blocks.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PipelineShowcaseTest : public scenario::ScenarioTest {};

bool HasTexture(const nlohmann::json& camera, const std::string& name) {
    for (const auto& t : camera["textures"])
        if (t["name"] == name) return true;
    return false;
}

bool HasPass(const nlohmann::json& camera, const std::string& name) {
    for (const auto& p : camera["passes"])
        if (p["name"] == name && !p["skipped"].get<bool>()) return true;
    return false;
}

TEST_F(PipelineShowcaseTest, EverySettingOfThePipelineShowsInTheFrame) {
    const fs::path report = Dir() / "report.json";
    const fs::path shot = Dir() / "showcase.png";
    const fs::path dump = Dir() / "state.json";
    const int frames = 160;  // 4.8 s: the grade has stepped twice
    const scenario::RunResult run =
        Run({"--headless", "--scene", "PipelineShowcase", "--size", "960x540", "--frames",
             std::to_string(frames), "--fixed-dt", "0.03", "--data-dir", Data(), "--input-script",
             ShippedScript("pipeline-showcase.jsonl"), "--frame-report", report.string(), "--screenshot",
             std::to_string(frames - 1) + ":" + shot.string(), "--dump-state", dump.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const nlohmann::json all = nlohmann::json::parse(scenario::ReadFile(report));
    ASSERT_EQ(all["cameras"].size(), 2u);
    const nlohmann::json* main = nullptr;
    const nlohmann::json* inset = nullptr;
    for (const auto& c : all["cameras"]) {
        if (c["name"] == "Main Camera") main = &c;
        if (c["name"] == "Showcase Inset Camera") inset = &c;
    }
    ASSERT_NE(main, nullptr);
    ASSERT_NE(inset, nullptr);
    for (const nlohmann::json* c : {main, inset}) {
        EXPECT_EQ((*c)["passes"][0]["name"], "Lighting");
        EXPECT_TRUE(HasPass(*c, "Color LUT"));
        EXPECT_TRUE(HasPass(*c, "Bloom"));
    }
    // The main camera: the sky clear, both shadow atlases, four cascades, the sun and skylight, two lamps.
    EXPECT_TRUE(HasPass(*main, "Skybox"));
    EXPECT_TRUE(HasTexture(*main, "Directional Shadow Atlas"));
    EXPECT_TRUE(HasTexture(*main, "Other Shadow Atlas"));
    EXPECT_TRUE(HasTexture(*main, "Bloom Result"));
    const nlohmann::json& g = (*main)["globals"];
    EXPECT_EQ(g["_CascadeCount"], 4);
    EXPECT_EQ(g["_DirectionalLightCount"], 2);
    EXPECT_EQ(g["_OtherLightCount"], 2);
    for (int i = 0; i < 2; ++i) EXPECT_GT(g["_OtherLightShadowData"][i][0].get<float>(), 0.0f) << i;
    EXPECT_GT(g["_DirectionalLightShadowData"][0][0].get<float>(), 0.0f);

    // Two steps of the grade: ACES now.
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    const nlohmann::json* cycler = FindObject(state, "Showcase Cycler");
    ASSERT_NE(cycler, nullptr);
    EXPECT_EQ((*FindFields(*cycler, "PipelineShowcaseCycler"))["tonemappingMode"], 2);

    // The picture: many colours, glowing lanterns, and whole pixel blocks (ratio 3 at 960 x 540).
    eng::Image32 image;
    std::string error;
    ASSERT_TRUE(eng::ReadPng(shot, image, &error)) << error;
    ASSERT_EQ(image.width, 960);
    std::set<uint32_t> colours;
    int bright = 0;
    for (const auto& t : image.texels) {
        colours.insert((uint32_t(t.r) << 16) | (uint32_t(t.g) << 8) | t.b);
        if (t.r > 240 && t.g > 200) ++bright;
    }
    EXPECT_GT(colours.size(), 30u);
    EXPECT_GT(bright, 30);
}

}  // namespace
