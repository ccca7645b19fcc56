// first-hints.jsonl: a new game shows the movement hint and an empty HUD; the boat fills its tank in the
// first slick (the gauge fills, the area progress grows, the way-point arrow points home), the DismissKey
// sends the hint out, the delivery pays 20 coins into the counter and empties the gauge, and the boat then
// sails into the plastic hint's trigger, which brings up the plastic hint.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <string>

namespace {

namespace fs = std::filesystem;

class HudTest : public scenario::ScenarioTest {
protected:
    static bool Active(const nlohmann::json& state, const std::string& path) {
        const nlohmann::json* o = FindObject(state, path);
        EXPECT_NE(o, nullptr) << path;
        return o && (*o)["active"].get<bool>();
    }
    static double SliderValue(const nlohmann::json& state, const std::string& path) {
        const nlohmann::json* o = FindObject(state, path);
        if (!o) return -1.0;
        const nlohmann::json* f = FindFields(*o, "Slider");
        return f ? (*f)["value"].get<double>() : -1.0;
    }
    // The share of pixels in a screen rectangle (top-left origin, as an image viewer shows it) close to a
    // colour. The texel rows run from the bottom.
    static double Share(const eng::Image32& image, int x0, int y0, int x1, int y1, eng::Color32 colour) {
        int near = 0;
        int all = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const eng::Color32 t =
                    image.texels[static_cast<std::size_t>((image.height - 1 - y) * image.width + x)];
                ++all;
                if (std::abs(t.r - colour.r) < 24 && std::abs(t.g - colour.g) < 24 &&
                    std::abs(t.b - colour.b) < 24)
                    ++near;
            }
        }
        return all ? static_cast<double>(near) / all : 0.0;
    }
};

TEST_F(HudTest, TheFirstHintsShowAndTheHudFollowsTheGame) {
    const fs::path full = Dir() / "full.png";
    const fs::path paid = Dir() / "paid.png";
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run =
        Run({"--headless", "--frames", "1300", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", Data(),
             "--input-script", ShippedScript("first-hints.jsonl"), "--dump-state", dump.string(),
             "--screenshot", "370:" + full.string(), "--screenshot", "990:" + paid.string(), "--log",
             (Dir() / "run.log").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));

    // Dismissed movement hint, plastic hint up; the coins counted; the tank gauge empty again.
    EXPECT_FALSE(Active(state, "HUD Canvas/Hints/MovementHint"));
    EXPECT_TRUE(Active(state, "HUD Canvas/Hints/PlasticHint"));
    EXPECT_TRUE(Active(state, "HUD Canvas/Hints/PlasticHint/KeyboardGlyphs"));
    EXPECT_FALSE(Active(state, "HUD Canvas/Hints/WatercannonHint"));
    const nlohmann::json* counter = FindObject(state, "HUD Canvas/Coins/Coin Counter UI");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ((*FindFields(*counter, "TextLabel"))["text"], "20");
    EXPECT_DOUBLE_EQ(SliderValue(state, "HUD Canvas/Oil Tank"), 1.5);
    EXPECT_GT(SliderValue(state, "HUD Canvas/Area Progress"), 0.5);
    EXPECT_FALSE(Active(state, "HUD Canvas/ArrowManager/Arrow"));
    const std::string log = scenario::ReadFile(Dir() / "run.log");
    EXPECT_NE(log.find("Locale: en"), std::string::npos);

    // Full tank: the gauge bar (top right) is orange and the arrow shows above the boat; after the delivery
    // the gauge is the dark track again.
    eng::Image32 image;
    std::string error;
    ASSERT_TRUE(eng::ReadPng(full, image, &error)) << error;
    ASSERT_EQ(image.width, 1280);
    const eng::Color32 orange{232, 140, 41, 255};
    EXPECT_GT(Share(image, 1024, 28, 1252, 40, orange), 0.9);
    EXPECT_GT(Share(image, 620, 226, 660, 280, eng::Color32{237, 237, 224, 255}), 0.1);  // the arrow
    ASSERT_TRUE(eng::ReadPng(paid, image, &error)) << error;
    EXPECT_LT(Share(image, 1024, 28, 1252, 40, orange), 0.01);
}

}  // namespace
