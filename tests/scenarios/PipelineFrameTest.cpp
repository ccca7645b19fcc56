// The pipeline in the whole program: a headless run of SampleScene lists the camera's passes in order with
// its textures at the pixel-art resolution, and its screenshot is made of uniform art-pixel blocks.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using scenario::ScenarioTest;
namespace fs = std::filesystem;

class PipelineFrameTest : public ScenarioTest {};

TEST_F(PipelineFrameTest, SampleSceneFrameReportListsThePassesAndTextures) {
    const fs::path report = Dir() / "frame-report.json";
    const fs::path shot = Dir() / "shot.png";
    // The picture once the scene's fade-in is over (it ends 2.7 s in). A gamepad in use from the first frame
    // keeps the touch controls away, so the picture is the world and the HUD.
    const std::string script = WriteScript({R"({"frame":1,"gamepad":"leftStick","x":0,"y":0})"});
    const scenario::RunResult run =
        Run({"--headless", "--frames", "152", "--fixed-dt", "0.02", "--data-dir", Data(), "--input-script",
             script, "--frame-report", report.string(), "--screenshot", "150:" + shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json frame = nlohmann::json::parse(scenario::ReadFile(report));
    ASSERT_FALSE(frame["cameras"].empty());
    const nlohmann::json& camera = frame["cameras"][0];
    EXPECT_EQ(camera["name"], "Main Camera");
    std::vector<std::string> passes;
    for (const auto& p : camera["passes"]) passes.push_back(p["name"]);
    const std::vector<std::string> expected{"Lighting",
                                            "Setup",
                                            "Opaque Pre-Pass",
                                            "Water Pre-Pass",
                                            "Decal Segment Pre-Pass",
                                            "Decal Pre-Pass",
                                            "Line Pre-Pass",
                                            "Opaque Geometry",
                                            "Transparent Geometry",
                                            "Particles",
                                            "World Text",
                                            "Color LUT",
                                            "Bloom",
                                            "Final Post FX"};
    EXPECT_EQ(passes, expected);  // nothing reads the screen's depth: no depth write
    for (const auto& p : camera["passes"]) {
        if (p["name"] == "Lighting" || p["name"] == "Opaque Geometry" || p["name"] == "World Text" ||
            p["name"] == "Bloom" || p["name"] == "Color LUT" || p["name"] == "Final Post FX") {
            EXPECT_EQ(p["skipped"], false) << p["name"];
        }
    }
    // The camera's own textures at the pixel-art resolution; the shadow atlases, the bloom pyramid (smaller
    // levels) and the LUT strip have sizes of their own.
    ASSERT_FALSE(camera["textures"].empty());
    int artSized = 0;
    for (const auto& t : camera["textures"]) {
        const std::string name = t["name"];
        if (name.find("Shadow Atlas") != std::string::npos || name.rfind("Bloom", 0) == 0 ||
            name == "Color LUT")
            continue;
        EXPECT_EQ(t["width"], 322) << name;
        EXPECT_EQ(t["height"], 182) << name;
        ++artSized;
    }
    // The bloom's last draw grades the picture, so there is no grading result of its own.
    EXPECT_EQ(artSized, 12);
    EXPECT_EQ(camera["globals"]["_CameraBufferSize"][2], 322.0);
    // The software renderer waits for all queued drawing before a direct copy and wakes its threads at every
    // change of target: the frame copies by drawing, and each cleared buffer is cleared with its first bind
    // (pre-pass, line pre-pass, geometry, the pre-pass depth copy there and back, world text and the screen),
    // and the lit frame adds the sun's shadow atlas and the bloom's prefilter, blur and graded combine.
    EXPECT_EQ(camera["copies"], 0);
    EXPECT_LE(camera["targetSwitches"].get<int>(), 11);

    // 1280 × 720 shows the 320 × 180 visible art pixels as 4 × 4 blocks. The camera may sit off its grid by a
    // fraction of an art pixel, so blocks are found from the picture's own edges: every run of equal pixels
    // along a row that starts at a colour change is a multiple of 4 long, apart from the border runs. Rows
    // (counted from the bottom, as the texels are) are taken between the HUD's hint panel at the bottom and
    // its top strip (coins, gauges, animal icons), whose text is drawn at screen resolution.
    eng::Image32 image;
    std::string error;
    ASSERT_TRUE(eng::ReadPng(shot, image, &error)) << error;
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    std::map<int, int> phases;  // column of each colour change, mod 4
    for (int y = 210; y < 600; y += 7) {
        for (int x = 1; x < image.width; ++x) {
            const eng::Color32 a = image.texels[static_cast<std::size_t>(y * image.width + x - 1)];
            const eng::Color32 b = image.texels[static_cast<std::size_t>(y * image.width + x)];
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++phases[x % 4];
        }
    }
    ASSERT_FALSE(phases.empty()) << "the picture is flat";
    EXPECT_EQ(phases.size(), 1u) << "colour changes fall on more than one column phase";
}

}  // namespace
