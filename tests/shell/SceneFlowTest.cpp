// The splash's switch rules and the reset scene: the logo's curve, the wait for the sign-in with its cap,
// the held background load, and the statics the reset scene puts back.

#include "shell/SceneLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "gameplay/UpgradeStation.h"
#include "shell/SceneSwap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        // A fixed step of 0.02 s makes 50 frames one second, so the frame counts below translate
        // directly into splash time.
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Log::SetQuiet(true);
        builds = 0;
        // The builder counts its own runs, which lets a test tell a scene that is merely loaded
        // from one that has been built. It captures the fixture, so it must not run after the test
        // ends.
        eng::SceneManager::RegisterScene("SampleScene", [this](eng::Scene& scene) {
            ++builds;
            scene.CreateGameObject("Game");
        });
        eng::SceneManager::RegisterScene("Splash", [](eng::Scene& scene) {
            eng::GameObject* document = scene.CreateGameObject("Splash");
            document->AddComponent<SceneLoader>();
            eng::GameObject::Create("Logo", document->transform())->AddComponent<eng::CanvasGroup>();
        });
        eng::SceneManager::RegisterScene("SceneSwap", [](eng::Scene& scene) {
            scene.CreateGameObject("SceneSwap")->AddComponent<SceneSwap>();
        });
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        eng::Log::SetQuiet(false);
        // The upgrade levels and costs are statics that outlive the fixture, so they are put back
        // here for the next test. Coins are not covered by this call.
        SceneSwap::ResetUpgradeStatics();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    static std::string ActiveScene() { return eng::SceneManager::GetActiveScene().name(); }

    int builds = 0;
};

// The curve is a smoothstep over the two-second duration, with elapsed counted from the end of the
// half-second delay. At 0.5 s, t is 0.25 and 3t² - 2t³ gives 0.1875 - 0.03125 = 0.15625. Negative
// times clamp to 0 and times past the duration to 1.
TEST_F(SceneFlowTest, TheLogoIsHiddenHalfASecondAndFullyShownAfterTwoAndAHalf) {
    const struct {
        float elapsed, opacity;
    } cases[] = {{-0.5f, 0.0f}, {-0.01f, 0.0f},   {0.0f, 0.0f}, {0.5f, 0.15625f},
                 {1.0f, 0.5f},  {1.5f, 0.84375f}, {2.0f, 1.0f}, {9.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(SceneLoader::OpacityAt(c.elapsed, 2.0f), c.opacity, 1e-5f) << c.elapsed;
}

// All three conditions must hold to keep waiting. The cap is exclusive: 14.99 still waits, while
// exactly 15.0 does not.
TEST_F(SceneFlowTest, TheSplashWaitsForASignInOnlyWhileOnlineAndAtMostFifteenSeconds) {
    const struct {
        float timer;
        bool signingIn, reachable, waits;
    } cases[] = {
        {3.0f, true, true, true},    {14.99f, true, true, true}, {15.0f, true, true, false},
        {30.0f, true, true, false},  {3.0f, false, true, false}, {3.0f, true, false, false},
        {3.0f, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SceneLoader::WaitsForSignIn(c.timer, c.signingIn, c.reachable), c.waits)
            << c.timer << " " << c.signingIn << " " << c.reachable;
}

// Both thresholds are inclusive and neither makes up for the other: progress 0.9 with opacity 1
// switches, but 0.89 or an opacity of 0.99 holds the splash.
TEST_F(SceneFlowTest, TheSwitchNeedsTheLoadReadyAndTheLogoFullyShown) {
    const struct {
        float progress, opacity;
        bool activates;
    } cases[] = {{0.9f, 1.0f, true},
                 {1.0f, 1.0f, true},
                 {0.89f, 1.0f, false},
                 {0.9f, 0.99f, false},
                 {0.0f, 0.0f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(SceneLoader::MayActivate(c.progress, c.opacity), c.activates)
            << c.progress << " " << c.opacity;
}

TEST_F(SceneFlowTest, TheSplashLoadsTheGameBehindTheLogoAndSwitchesOnceItIsShown) {
    ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("Splash"));
    auto* loader = eng::GameObject::Find("Splash")->GetComponent<SceneLoader>();
    auto* logo = eng::GameObject::Find("Logo")->GetComponent<eng::CanvasGroup>();
    // The loader finds the logo and starts the background load within this first frame, so both
    // can be checked only after it.
    Frames(1);
    EXPECT_EQ(loader->logo.get(), logo);
    ASSERT_NE(loader->asyncLoad, nullptr);
    EXPECT_FALSE(loader->asyncLoad->allowSceneActivation);
    Frames(60);  // 1.2 s: loaded and held, the logo half shown
    EXPECT_EQ(ActiveScene(), "Splash");
    EXPECT_EQ(builds, 0) << "held before the switch";
    // With activation disallowed the load parks at 0.9, the same value MayActivate accepts as
    // ready.
    EXPECT_NEAR(loader->asyncLoad->progress(), 0.9f, 1e-6f);
    EXPECT_GT(logo->alpha(), 0.1f);
    EXPECT_LT(logo->alpha(), 1.0f);
    // Now 131 frames have run, or 2.62 s, just beyond the half-second delay plus the two-second
    // fade.
    Frames(70);  // past 2.5 s
    EXPECT_EQ(ActiveScene(), "SampleScene");
    EXPECT_EQ(builds, 1);
}

TEST_F(SceneFlowTest, TheResetSceneFreesAssetsWaitsAFrameResetsTheUpgradesAndLoadsTheGame) {
    int unloads = 0;
    const int hook = eng::SceneManager::AddUnloadUnusedAssetsHook([&] { ++unloads; });
    // Every level and cost starts away from its reset value of -1 or 20, so a field the reset
    // missed would fail its check.
    UpgradeStation::speedLevel = 3;
    UpgradeStation::tankLevel = 0;
    UpgradeStation::collectorLevel = 7;
    UpgradeStation::speedUpgradeCost = 160.0f;
    UpgradeStation::tankUpgradeCost = 40.0f;
    UpgradeStation::collectorUpgradeCost = 5120.0f;
    UpgradeStation::coins = 12.0f;
    ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("SceneSwap"));
    Frames(1);
    EXPECT_EQ(UpgradeStation::speedLevel, 3) << "not before the assets are freed";
    // Four more frames leave room for the reset, the load of the game and its activation.
    Frames(4);
    // The hook holds a reference to the local counter, so it has to go before the test returns.
    eng::SceneManager::RemoveUnloadUnusedAssetsHook(hook);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(ActiveScene(), "SampleScene");
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(UpgradeStation::speedLevel, -1);
    EXPECT_EQ(UpgradeStation::tankLevel, -1);
    EXPECT_EQ(UpgradeStation::collectorLevel, -1);
    EXPECT_EQ(UpgradeStation::speedUpgradeCost, 20.0f);
    EXPECT_EQ(UpgradeStation::tankUpgradeCost, 20.0f);
    EXPECT_EQ(UpgradeStation::collectorUpgradeCost, 20.0f);
    EXPECT_EQ(UpgradeStation::coins, 12.0f) << "only the upgrade statics are reset";
    // The reset leaves coins alone, so the test clears them by hand to keep 12 from leaking into
    // later tests.
    UpgradeStation::coins = 0.0f;
}

}  // namespace
