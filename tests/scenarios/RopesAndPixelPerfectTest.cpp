// Whole-program runs of the rope, shell and instancer dressing in the default world and of the
// "PixelPerfectDemo" scene: what the state dump shows of them, and screenshots checked for the ropes' and the
// islet's pixels and for whole pixel blocks at three window sizes.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RopesAndPixelPerfectTest : public scenario::ScenarioTest {
protected:
    // Runs headless with a screenshot at the last frame and a state dump.
    nlohmann::json RunHeadless(const std::vector<std::string>& extra, int frames, const std::string& script,
                               const fs::path& shot) {
        const fs::path dump = Dir() / "state.json";
        std::vector<std::string> args = {"--headless",
                                         "--frames",
                                         std::to_string(frames),
                                         "--fixed-dt",
                                         "0.02",
                                         "--seed",
                                         "7",
                                         "--data-dir",
                                         Data(),
                                         "--input-script",
                                         script,
                                         "--screenshot",
                                         std::to_string(frames - 1) + ":" + shot.string(),
                                         "--dump-state",
                                         dump.string(),
                                         "--log",
                                         (Dir() / "run.log").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const scenario::RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        if (!fs::exists(dump)) return {};
        return nlohmann::json::parse(scenario::ReadFile(dump));
    }
    static int CountComponents(const nlohmann::json& state, const std::string& type) {
        int count = 0;
        for (const auto& object : state["objects"])
            for (const auto& c : object["components"]) count += c.value("type", "") == type ? 1 : 0;
        return count;
    }
    static eng::Image32 Load(const fs::path& path) {
        eng::Image32 image;
        std::string error;
        EXPECT_TRUE(eng::ReadPng(path, image, &error)) << error;
        return image;
    }
    // Share of `ratio` × `ratio` blocks (at the best phase, inside a margin) whose pixels are not all equal.
    static double NonUniformBlockShare(const eng::Image32& image, int ratio) {
        double best = 1.0;
        for (int py = 0; py < ratio; ++py) {
            for (int px = 0; px < ratio; ++px) {
                int blocks = 0, broken = 0;
                for (int by = py + ratio; by + 2 * ratio <= image.height; by += ratio) {
                    for (int bx = px + ratio; bx + 2 * ratio <= image.width; bx += ratio) {
                        ++blocks;
                        const eng::Color32 first =
                            image.texels[static_cast<std::size_t>(by * image.width + bx)];
                        bool same = true;
                        for (int y = by; y < by + ratio && same; ++y)
                            for (int x = bx; x < bx + ratio && same; ++x) {
                                const eng::Color32 c =
                                    image.texels[static_cast<std::size_t>(y * image.width + x)];
                                same = c.r == first.r && c.g == first.g && c.b == first.b;
                            }
                        broken += same ? 0 : 1;
                    }
                }
                if (blocks > 0) best = std::min(best, static_cast<double>(broken) / blocks);
            }
        }
        return best;
    }
};

// harbour-ropes.jsonl: the boat backs down into the harbour berth between the roped piers, the buoy line
// floating to the west and the grassy islet with its reeds to the east.
TEST_F(RopesAndPixelPerfectTest, HarbourShowsRopesAShellIsletAndInstancedReeds) {
    const fs::path shot = Dir() / "harbour.png";
    const nlohmann::json state = RunHeadless({}, 200, ShippedScript("harbour-ropes.jsonl"), shot);
    ASSERT_TRUE(state.contains("objects"));
    // Eight docks, each with three railing spans and one mooring per pier, and the tug's tow line.
    EXPECT_EQ(CountComponents(state, "PixelArtCatenary"), 8 * 2 * 4 + 1);
    const nlohmann::json* tow = FindObject(state, "Ambient Life/Tug/TowPoint/Tow Line");
    if (tow == nullptr) {
        for (const auto& object : state["objects"])
            if (object.value("name", "") == "Tow Line") tow = &object;
    }
    ASSERT_NE(tow, nullptr);
    EXPECT_TRUE((*FindFields(*tow, "PixelArtCatenary"))["updateEveryFrame"].get<bool>());
    EXPECT_EQ(CountComponents(state, "PixelArtSpline"), 1);
    const nlohmann::json* islet = FindObject(state, "Ropes/Grassy Islet");
    ASSERT_NE(islet, nullptr);
    EXPECT_EQ((*FindFields(*islet, "ShellMeshRenderer"))["renderableCount"].get<int>(), 12);
    const nlohmann::json* reeds = FindObject(state, "Ropes/Islet Reeds");
    ASSERT_NE(reeds, nullptr);
    const int population = (*FindFields(*reeds, "PixelArtMeshInstancer"))["currentPopulation"].get<int>();
    EXPECT_GT(population, 20);
    EXPECT_LE(population, (*FindFields(*reeds, "PixelArtMeshInstancer"))["estimatedPopulation"].get<int>());
    // The boat reached the berth: nothing of the dressing stood in its way.
    const nlohmann::json* boat = FindObject(state, "Boat");
    ASSERT_NE(boat, nullptr);
    EXPECT_LT((*boat)["position"][2].get<double>(), -9.0);

    // The picture: rope-coloured pixels around the berth and grass-green ones on the islet.
    const eng::Image32 image = Load(shot);
    ASSERT_EQ(image.width, 1280);
    int rope = 0, grass = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const eng::Color32 c = image.texels[static_cast<std::size_t>(y * image.width + x)];
            if (c.r > 200 && c.g > 185 && c.b > 120 && c.b < 200 && c.r > c.b + 40) ++rope;
            if (x > 850 && x < 1080 && y > 300 && y < 470 && c.g > c.r + 40 && c.g > c.b + 60) ++grass;
        }
    }
    EXPECT_GT(rope, 60);
    EXPECT_GT(grass, 2000);
}

// pixel-perfect-demo.jsonl: the camera mount pans right, forward, turns and pans left; at every window size
// the picture is whole blocks of the pixel ratio.
TEST_F(RopesAndPixelPerfectTest, PixelPerfectDemoRendersWholePixelBlocksAtThreeWindowSizes) {
    struct Case {
        int width, height;
        int ratio;
        int visibleX, visibleY;
    };
    const Case cases[] = {{1280, 720, 4, 320, 180}, {1920, 1080, 6, 320, 180}, {800, 600, 2, 400, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const fs::path shot = Dir() / ("demo-" + std::to_string(c.width) + ".png");
        const nlohmann::json state = RunHeadless({"--scene", "PixelPerfectDemo", "--size",
                                                  std::to_string(c.width) + "x" + std::to_string(c.height)},
                                                 200, ShippedScript("pixel-perfect-demo.jsonl"), shot);
        ASSERT_TRUE(state.contains("objects"));
        EXPECT_EQ(state["scene"], "PixelPerfectDemo");
        const nlohmann::json* camera = FindObject(state, "PP3D Camera");
        ASSERT_NE(camera, nullptr);
        const nlohmann::json& pp = *FindFields(*camera, "PP3DCamera");
        EXPECT_FLOAT_EQ(pp["pixelRatio"].get<float>(), static_cast<float>(c.ratio));
        EXPECT_EQ(pp["visibleResolution"][0].get<int>(), c.visibleX);
        EXPECT_EQ(pp["visibleResolution"][1].get<int>(), c.visibleY);
        EXPECT_EQ(pp["renderResolution"][0].get<int>(), c.visibleX + 2);
        // The keys moved the mount: right (40 frames at 3 units/s) and back left (30 frames), forward 30.
        const nlohmann::json* mount = FindObject(state, "Camera Mount");
        ASSERT_NE(mount, nullptr);
        EXPECT_GT((*mount)["position"][2].get<double>(), -14.0 + 1.0);
        // The vane turned in 15-degree steps.
        const double yaw = (*FindObject(state, "Vane"))["euler"][1].get<double>();
        EXPECT_NEAR(std::remainder(yaw, 15.0), 0.0, 1e-2);

        const eng::Image32 image = Load(shot);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        EXPECT_LT(NonUniformBlockShare(image, c.ratio), 0.002);
        // And not trivially: the picture holds many colours (sand, water, props).
        std::set<uint32_t> colours;
        for (const auto& t : image.texels) colours.insert((uint32_t(t.r) << 16) | (uint32_t(t.g) << 8) | t.b);
        EXPECT_GT(colours.size(), 20u);
    }
}

}  // namespace
