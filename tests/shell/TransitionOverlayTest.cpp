/*
 * Drives the static fade state of TransitionOverlay through simulated frames of 0.02 s and checks
 * the position, the vignette and the start and finish events. The fixture resets that static state
 * before and after each test, because it would otherwise carry over from one test to the next.
 * MakeOverlay builds the object, Frames advances time, and two subscribed lambdas record the fade
 * direction of each event into starts and ends. Position 0 is fully covered and 1 is clear.
 * Expected frame counts come from a 1 s delay (50 frames) and a 1.7 s fade (85 frames).
 */
#include "shell/TransitionOverlay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "render/pipeline/volumes/Vignette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TransitionOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Log::SetQuiet(true);
        TransitionOverlay::ResetStatics();
        // The lambdas capture this, so the tokens are kept for TearDown to unsubscribe them before
        // the fixture is destroyed.
        started = TransitionOverlay::OnTransitionOverlayStartedWithFadeIn +=
            [this](bool fadeIn) { starts.push_back(fadeIn); };
        finished = TransitionOverlay::OnTransitionOverlayFinishedWithFadeIn +=
            [this](bool fadeIn) { ends.push_back(fadeIn); };
    }
    void TearDown() override {
        TransitionOverlay::OnTransitionOverlayStartedWithFadeIn -= started;
        TransitionOverlay::OnTransitionOverlayFinishedWithFadeIn -= finished;
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        TransitionOverlay::ResetStatics();
        eng::Log::SetQuiet(false);
    }

    // The overlay on a global volume whose profile carries a covering vignette.
    TransitionOverlay* MakeOverlay() {
        auto* go = eng::GameObject::Create("TransitionOverlay");
        auto* volume = go->AddComponent<eng::Volume>();
        profile = std::make_shared<eng::VolumeProfile>("Fade");
        // A plain pointer into the profile; the profile member keeps the vignette alive for as
        // long as the test looks at it.
        vignette = &profile->Add<vantrel::Vignette>();
        vignette->strength.Override(1.0f);
        volume->sharedProfile = profile;
        // Added last, so the volume already carries its profile when the overlay first runs.
        return go->AddComponent<TransitionOverlay>();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    std::shared_ptr<eng::VolumeProfile> profile;
    vantrel::Vignette* vignette = nullptr;
    std::vector<bool> starts, ends;
    eng::EventToken started = 0, finished = 0;
};

TEST_F(TransitionOverlayTest, TheVignetteStartFollowsACubicOfThePosition) {
    // The values fit (5t - 1) cubed: at t = 0.5 that is 1.5 cubed, or 3.375, and at t = 0.2 it is
    // exactly 0.
    const struct {
        float t, start;
    } cases[] = {{0.0f, -1.0f}, {0.1f, -0.125f}, {0.2f, 0.0f}, {0.3f, 0.125f}, {0.4f, 1.0f}, {0.5f, 3.375f}};
    for (const auto& c : cases) EXPECT_NEAR(TransitionOverlay::VignetteStartAt(c.t), c.start, 1e-5f) << c.t;
    // The parameter's own range caps it at 4 from about 0.52 on.
    vantrel::Vignette v;
    for (float t : {0.53f, 0.8f, 1.0f}) {
        v.start.Override(TransitionOverlay::VignetteStartAt(t));
        EXPECT_EQ(v.start.value(), 4.0f) << t;
    }
}

TEST_F(TransitionOverlayTest, TheSceneStartsCoveredAndFadesInASecondAfterTheOverlayIsEnabled) {
    EXPECT_TRUE(TransitionOverlay::IsBusyDoingTransition()) << "busy from program start";
    MakeOverlay();
    Frames(45);  // 0.9 s: still covered, nothing started
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(TransitionOverlay::_t, 0.0f);
    EXPECT_EQ(vignette->start.value(), -1.0f);
    EXPECT_TRUE(vignette->active);
    Frames(10);  // past 1 s: the fade-in has started
    ASSERT_EQ(starts, std::vector<bool>{true});
    EXPECT_TRUE(TransitionOverlay::_fadingIn);
    EXPECT_GT(TransitionOverlay::_t, 0.0f);
    // Each frame moves it by 0.02 / 1.7.
    const float before = TransitionOverlay::_t;
    Frames(10);
    EXPECT_NEAR(TransitionOverlay::_t - before, 10 * 0.02f / 1.7f, 1e-4f);
    EXPECT_NEAR(vignette->start.value(),
                std::min(4.0f, TransitionOverlay::VignetteStartAt(TransitionOverlay::_t)), 1e-4f);
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(TransitionOverlay::IsBusyDoingTransition());
    // 1.7 s after its start it is clear: finished once, no longer busy, the override off.
    Frames(80);
    EXPECT_EQ(TransitionOverlay::_t, 1.0f);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_FALSE(TransitionOverlay::IsBusyDoingTransition());
    EXPECT_FALSE(vignette->active);
    Frames(20);
    EXPECT_EQ(ends.size(), 1u) << "reported once";
}

TEST_F(TransitionOverlayTest, AFadeOutDuringAFadeInJumpsToClearThenCoversAndStaysBusy) {
    MakeOverlay();
    // 1.4 s in, about 0.4 s into the fade-in, so the position is near 0.24 when FadeOut interrupts
    // it.
    Frames(70);  // the fade-in runs
    ASSERT_EQ(starts, std::vector<bool>{true});
    ASSERT_LT(TransitionOverlay::_t, 1.0f);
    TransitionOverlay::FadeOut();
    EXPECT_EQ(starts, (std::vector<bool>{true, false}));
    EXPECT_EQ(TransitionOverlay::_t, 1.0f);
    Frames(1);
    EXPECT_LT(TransitionOverlay::_t, 1.0f);
    EXPECT_TRUE(vignette->active);
    Frames(84);  // 1.7 s in all
    // A small tolerance instead of exactly 0, as 85 float steps of 0.02 / 1.7 need not add up to
    // 1.
    EXPECT_LE(TransitionOverlay::_t, 0.001f);
    EXPECT_EQ(ends, std::vector<bool>{false}) << "the interrupted fade-in never reports";
    EXPECT_TRUE(TransitionOverlay::IsBusyDoingTransition()) << "covered stays busy";
    EXPECT_FALSE(TransitionOverlay::pendingFadeInCall);
    Frames(10);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(vignette->start.value(), -1.0f);
}

TEST_F(TransitionOverlayTest, ANewSceneKeepsTheCoveredScreenUntilItsOwnFadeIn) {
    // Set before the overlay exists, to imitate what an earlier scene leaves in the statics:
    // covered, mid-fade and with a call pending. Waking must clear the two flags but keep the
    // position, or the screen would flash clear.
    TransitionOverlay::_t = 0.0f;
    TransitionOverlay::_fadingIn = true;
    TransitionOverlay::pendingFadeInCall = true;
    MakeOverlay();
    EXPECT_EQ(TransitionOverlay::_t, 0.0f) << "the position survives the wake";
    EXPECT_FALSE(TransitionOverlay::_fadingIn);
    EXPECT_FALSE(TransitionOverlay::pendingFadeInCall);
    Frames(10);
    EXPECT_EQ(TransitionOverlay::_t, 0.0f);
    EXPECT_TRUE(ends.empty());
}

TEST_F(TransitionOverlayTest, WithoutAVignetteTheFadeStillRunsAndReports) {
    auto* go = eng::GameObject::Create("Bare");
    go->AddComponent<eng::Volume>();
    go->AddComponent<TransitionOverlay>();
    // 2.8 s covers the 1 s delay and the 1.7 s fade, which end near frame 135.
    Frames(50 + 90);
    EXPECT_EQ(starts, std::vector<bool>{true});
    EXPECT_EQ(ends, std::vector<bool>{true});
}

}  // namespace
