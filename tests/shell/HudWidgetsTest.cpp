// The small HUD widgets: the tank gauge, the spinner and the meters the game feeds.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"
#include "shell/HudMeters.h"
#include "shell/Spinner.h"
#include "shell/sliderOilTankScript.h"

#include <gtest/gtest.h>

namespace {

// The player loop, the log's quiet flag and the UpgradeStation oil fields are static, so both
// SetUp and TearDown reset them; otherwise one test's tank would carry over into the next.
class HudWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Log::SetQuiet(true);
        UpgradeStation::ResetEconomy();
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        UpgradeStation::ResetEconomy();
        eng::Log::SetQuiet(false);
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
};

// fill = 1.5 - slider value: 0.5 is a full gauge, 1.5 an empty one; the meters put the tank on that slider.
TEST_F(HudWidgetsTest, TheTankGaugeFollowsItsSliderAndTheTank) {
    eng::GameObject* go = eng::GameObject::Create("Oil Tank");
    auto* slider = go->AddComponent<eng::Slider>();
    slider->SetRange(0.5f, 1.5f);
    auto* image = go->AddComponent<eng::Image>();
    auto* gauge = go->AddComponent<sliderOilTankScript>();
    gauge->oilTank = image;
    gauge->slider = slider;
    for (const auto& [value, fill] : {std::pair{0.5f, 1.0f}, {1.5f, 0.0f}, {1.0f, 0.5f}}) {
        // The gauge reads its slider during a frame, so each new value needs one frame before the
        // fill can be checked.
        slider->SetValue(value);
        Frame();
        EXPECT_FLOAT_EQ(image->fillAmount(), fill) << value;
    }

    eng::GameObject* boatObject = eng::GameObject::Create("Boat");
    auto* boat = boatObject->AddComponent<BoatScript>();
    boat->SetCanDrive(false);
    boat->testOilCollected.assign(8, 0.0f);
    boat->oilMeter = go;
    eng::GameObject* bar = eng::GameObject::Create("Progress");
    auto* progress = bar->AddComponent<eng::Slider>();
    boat->progressBar = bar;
    auto* levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    auto* meters = eng::GameObject::Create("HUD")->AddComponent<HudMeters>();
    meters->boat = boat;
    meters->levelManager = levels;
    UpgradeStation::maxOil = 20.0f;
    UpgradeStation::oil = 15.0f;
    levels->currentLevel = 1;
    // That is 196.2 against a goal of 0.9 * 436 = 392.4, so the progress bar must show 0.5.
    boat->testOilCollected[1] = 0.45f * 436.0f;  // half of the 90 % that opens the gate
    // The meters write the slider and the gauge then reads it; the second frame lets the value
    // arrive whichever of the two updates first. 15 of 20 is 0.75, so the slider sits at 1.5 -
    // 0.75 = 0.75 and the fill is 0.75 too.
    Frame(2);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.75f);
    EXPECT_NEAR(progress->value(), 0.5f, 1e-5f);
    // A tank without capacity reads empty, not NaN.
    UpgradeStation::maxOil = 0.0f;
    // The oil is still 15 here, so a plain division by the capacity could not give the expected 0.
    Frame(2);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
}

TEST_F(HudWidgetsTest, TheSpinnerTurnsItsRectangleAtItsSpeed) {
    eng::GameObject* go = eng::GameObject::Create("Spinner");
    go->AddComponent<eng::RectTransform>();
    auto* spinner = go->AddComponent<Spinner>();
    // The spinner gets its first frame before the start angle is read, so the measured turn covers
    // exactly the 50 frames that follow: 50 * 0.02 s * 90 = 90 degrees.
    Frame(1);
    const float start = go->transform()->localEulerAngles().z;
    Frame(50);  // one second at 90 degrees per second
    EXPECT_NEAR(go->transform()->localEulerAngles().z - start, 90.0f, 0.05f);
    // The test never assigns rect, so the spinner must have found the rectangle on its own object.
    EXPECT_EQ(spinner->rect.get(), go->GetComponent<eng::RectTransform>());
}

}  // namespace
