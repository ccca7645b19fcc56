/*
 * Checks what one pass of the player loop does: the order of its phases, the number of fixed
 * steps, the clock values and the quit and shutdown callbacks. Phase callbacks and Recorder
 * components write into the same Calls() list, so their interleaving can be compared as one
 * sequence. Frame time and time scale are set before RunFrames, which makes the expected step
 * counts and times exact.
 */
#include "engine/core/PlayerLoop.h"

#include "CoreTestSupport.h"

#include <gmock/gmock.h>

using coretest::Calls;
using coretest::CoreTest;
using coretest::Recorder;
using ::testing::ElementsAre;

namespace {

class PlayerLoopTest : public CoreTest {};

TEST_F(PlayerLoopTest, PhasesRunInLoopOrder) {
    eng::GameObject::Create("R")->AddComponent<Recorder>("R");
    // The phases are registered out of order on purpose, so the expected sequence can only come
    // from the loop and not from the order of registration.
    for (auto [phase, name] :
         {std::pair{eng::LoopPhase::Render, "Render"}, std::pair{eng::LoopPhase::EarlyUpdate, "EarlyUpdate"},
          std::pair{eng::LoopPhase::EndOfFrame, "EndOfFrame"},
          std::pair{eng::LoopPhase::PostLateUpdate, "PostLateUpdate"},
          std::pair{eng::LoopPhase::PhysicsStep, "PhysicsStep"},
          std::pair{eng::LoopPhase::PreLateUpdate, "PreLateUpdate"},
          std::pair{eng::LoopPhase::AfterPhysicsStep, "AfterPhysicsStep"}}) {
        eng::PlayerLoop::AddCallback(phase, [name = std::string(name)] { Calls().push_back(name); });
    }
    // The last argument orders callbacks within a phase, lower first: -10 runs before the default
    // and 10 after it, whatever the order of registration.
    const int late = eng::PlayerLoop::AddCallback(
        eng::LoopPhase::Render, [] { Calls().push_back("present"); }, 10);
    eng::PlayerLoop::AddCallback(
        eng::LoopPhase::Render, [] { Calls().push_back("clear"); }, -10);
    Calls().clear();
    RunFrames(1);
    EXPECT_THAT(Calls(), ElementsAre("EarlyUpdate", "R.Start", "R.FixedUpdate", "PhysicsStep",
                                     "AfterPhysicsStep", "R.Update", "PreLateUpdate", "R.LateUpdate",
                                     "PostLateUpdate", "clear", "Render", "present", "EndOfFrame"));
    eng::PlayerLoop::RemoveCallback(late);
    Calls().clear();
    RunFrames(1);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "present"), 0);
}

struct FixedStepCase {
    double frameTime;
    float timeScale;
    int frames;
    int fixedSteps;
};

TEST_F(PlayerLoopTest, FixedStepsFollowScaledTime) {
    // Steps are the scaled time divided by 0.02, rounded down: 4 frames of 0.05 s give 0.2 / 0.02
    // = 10, and one clamped frame gives 0.333 / 0.02 = 16.7, so 16.
    const FixedStepCase cases[] = {
        {0.02, 1.0f, 10, 10}, {0.01, 1.0f, 10, 5}, {0.05, 1.0f, 4, 10},
        {0.02, 3.0f, 10, 30}, {0.02, 0.0f, 10, 0}, {1.0, 1.0f, 1, 16},  // clamped to 1/3 s
    };
    for (const FixedStepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameTime << " x" << c.timeScale);
        // Comes before the settings, so each case counts from a fresh clock.
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(c.frameTime);
        eng::Time::SetTimeScale(c.timeScale);
        int steps = 0;
        eng::PlayerLoop::AddCallback(eng::LoopPhase::PhysicsStep, [&] { ++steps; });
        RunFrames(c.frames);
        EXPECT_EQ(steps, c.fixedSteps);
    }
}

TEST_F(PlayerLoopTest, TimeAdvancesScaledAndUnscaled) {
    eng::PlayerLoop::SetFixedFrameTime(0.5);
    eng::Time::SetTimeScale(2.0f);
    RunFrames(2);
    EXPECT_EQ(eng::Time::frameCount(), 2);
    // Unscaled time takes the full 0.5 s of both frames; the 1/3 s clamp affects only the scaled
    // values, 2/3 per frame and 4/3 in sum.
    EXPECT_FLOAT_EQ(eng::Time::unscaledTime(), 1.0f);
    EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 1.0f / 3.0f * 2.0f);  // clamped, then scaled
    EXPECT_FLOAT_EQ(eng::Time::time(), 4.0f / 3.0f);
    // Bad values do not get through: a negative scale becomes 0 and a zero fixed step leaves 0.02
    // in place. The two calls together log one error.
    eng::Time::SetTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
    eng::Time::SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime(), 0.02f);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PlayerLoopTest, ApplicationQuitReachesActiveBehaviours) {
    eng::GameObject::Create("A")->AddComponent<Recorder>("A");
    eng::GameObject* off = eng::GameObject::Create("B");
    off->AddComponent<Recorder>("B");
    off->SetActive(false);
    RunFrames(1);
    Calls().clear();
    eng::PlayerLoop::SendApplicationQuit();
    EXPECT_THAT(Calls(), ElementsAre("A.OnApplicationQuit"));
    eng::PlayerLoop::Shutdown();
    // The list still holds the quit entry. B has no OnDisable here because SetActive(false) sent
    // it before the clear.
    EXPECT_THAT(Calls(), ElementsAre("A.OnApplicationQuit", "A.OnDisable", "A.OnDestroy", "B.OnDestroy"));
}

}  // namespace
