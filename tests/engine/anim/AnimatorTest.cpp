/*
 * Drives one small state machine through playing, ending, transitions, bad input, disabling and
 * cloning. The fixture gives a fresh object its own controller and records the names sent by
 * stateEnded. Most tests advance the animator directly through Steps, so their timing depends on
 * the dt they pass and not on the player loop. The one that installs the animator system runs
 * whole frames instead.
 */
#include "engine/anim/Animator.h"

#include "AnimTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace eng;

namespace {

// A button-like machine: "Create" pops the object's scale from 0 to 1 in 0.5 s, then rests in "Idle";
// "Hover" is reached by the "hover" trigger and loops; "Spin" turns a child and ends without an exit.
std::shared_ptr<AnimatorController> MakeController() {
    auto c = std::make_shared<AnimatorController>("Button");
    c->defaultState = "Idle";
    c->AddState("Idle", 1.0f, {}, /*loop=*/true);
    c->AddState("Create", 0.5f, "Idle")
        .Channel("", AnimatedProperty::LocalScaleX, AnimationCurve::Linear(0, 0, 0.5f, 1))
        .Channel("", AnimatedProperty::LocalScaleY, AnimationCurve::Linear(0, 0, 0.5f, 1));
    c->AddState("Hover", 0.25f, {}, true)
        .Channel("", AnimatedProperty::LocalPositionY, AnimationCurve::Linear(0, 0, 0.25f, 1));
    c->AddState("Spin", 1.0f)
        .Channel("Arm", AnimatedProperty::LocalEulerZ, AnimationCurve::Linear(0, 0, 1, 90));
    AnimatorState& pop = c->AddState("pop-down", 1.0f, "Idle");
    // The value of this parameter multiplies the state's rate, so its default of 1 below lets the
    // state run in its plain 1 s.
    pop.speedParameter = "speed";
    c->AddParameter("speed", AnimatorParameterType::Float, 1.0f);
    c->AddParameter("hover", AnimatorParameterType::Trigger);
    c->AddParameter("selected", AnimatorParameterType::Bool);
    // The empty source name lets this transition start from whichever state is current; here it is
    // taken from "Idle".
    c->AddTransition({"", "Hover", {{AnimatorConditionMode::If, "hover", 0.0f}}});
    // Both conditions must hold together. With the defaults, selected is false but speed is 1, so
    // "Hover" stays until speed rises above 5.
    c->AddTransition({"Hover",
                      "Idle",
                      {{AnimatorConditionMode::IfNot, "selected", 0.0f},
                       {AnimatorConditionMode::Greater, "speed", 5.0f}}});
    return c;
}

class AnimatorTest : public animtest::AnimTest {
protected:
    void SetUp() override {
        // The base SetUp resets the player loop, so it has to run before the objects are made. The
        // child must be named "Arm", because the channel in "Spin" finds its target by that name.
        AnimTest::SetUp();
        go = GameObject::Create("Button");
        GameObject::Create("Arm", go->transform());
        animator = go->AddComponent<Animator>();
        animator->runtimeAnimatorController = MakeController();
        animator->stateEnded += [this](const std::string& state) { ended.push_back(state); };
    }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) animator->Step(dt);
    }
    std::string State() const { return animator->GetCurrentAnimatorStateInfo(0).name; }

    GameObject* go = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> ended;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPlayJumpsAtOnce) {
    EXPECT_TRUE(animator->hasController());
    EXPECT_EQ(State(), "Idle");
    animator->Play("Create");
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Create"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, AStateRunsItsLengthThenExitsToIdleOnce) {
    animator->Play("Create");
    // Ten steps are 0.2 s of a 0.5 s state, so normalized time and the linear scale curve both
    // read 0.4. The fifteen steps further down bring the total to 0.5 s and trigger the exit.
    Steps(10, 0.02f);
    EXPECT_EQ(State(), "Create");
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-5f);
    EXPECT_NEAR(go->transform()->localScale().x, 0.4f, 1e-5f);
    Steps(15, 0.02f);
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(ended, (std::vector<std::string>{"Create"}));
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.0f);  // the last frame was written before leaving
    EXPECT_FLOAT_EQ(go->transform()->localScale().z, 1.0f);  // channels write only their component
    // Two more seconds take the looping "Idle" past its 1 s length twice, and a loop coming round
    // must not count as an end.
    Steps(100, 0.02f);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(AnimatorTest, PlayRestartsTheCurrentState) {
    animator->Play("Create");
    Steps(20, 0.02f);
    animator->Play("Create");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    // 24 steps are 0.48 s, just short of the end. Without the restart the 0.4 s already played
    // would have carried the state past 0.5 s.
    Steps(24, 0.02f);
    EXPECT_EQ(State(), "Create");
}

TEST_F(AnimatorTest, AStateWithoutExitHoldsItsLastFrameAndKeepsCounting) {
    animator->Play("Spin");
    // 1.5 s in a 1 s state: normalized time goes on to 1.5 while the curve stays at its last value
    // of 90 degrees. The end is reported once, although the steps go on beyond it.
    Steps(30, 0.05f);
    EXPECT_EQ(State(), "Spin");
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);
    EXPECT_NEAR(go->transform()->Find("Arm")->localEulerAngles().z, 90.0f, 1e-3f);
    EXPECT_EQ(ended, (std::vector<std::string>{"Spin"}));
}

TEST_F(AnimatorTest, SpeedParameterAndAnimatorSpeedScaleTheState) {
    animator->SetFloat("speed", 2.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 2.0f);
    animator->Play("pop-down");
    // 5 steps of 0.1 s at speed 2 make up the full 1 s of the state.
    Steps(5, 0.1f);
    EXPECT_EQ(State(), "Idle");

    animator->SetFloat("speed", 1.0f);
    animator->speed = 0.5f;
    animator->Play("pop-down");
    // The parameter and the animator's own speed multiply: 1 × 0.5 turns a step into 0.05 s, so 19
    // steps reach 0.95 s and the twentieth completes the state.
    Steps(19, 0.1f);
    EXPECT_EQ(State(), "pop-down");
    Steps(1, 0.1f);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, TriggersFireTransitionsAndAreUsedUp) {
    animator->SetTrigger("hover");
    animator->Step(0.01f);
    EXPECT_EQ(State(), "Hover");
    EXPECT_FALSE(animator->GetBool("hover"));
    // 0.5 s is two rounds of the 0.25 s loop.
    Steps(10, 0.05f);
    EXPECT_EQ(State(), "Hover");  // looping: never ends by itself
    EXPECT_TRUE(ended.empty());
    animator->SetFloat("speed", 6.0f);
    animator->SetBool("selected", true);
    // Speed 6 now meets its condition, but selected blocks the other one, so the transition has to
    // wait until selected is cleared.
    animator->Step(0.01f);
    EXPECT_EQ(State(), "Hover");
    animator->SetBool("selected", false);
    animator->Step(0.01f);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, BadNamesAndLayersAreReportedAndChangeNothing) {
    animator->Play("Nowhere");
    animator->Play("Create", 1);
    animator->SetFloat("missing", 1.0f);
    animator->SetBool("speed", true);  // a float, not a bool
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(animator->GetFloat("missing"), 0.0f);
    // One warning for each of the five bad calls above, counting the GetFloat of a missing name,
    // which falls back to 0.
    EXPECT_EQ(warnings.size(), 5u);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(2).name, "");
    EXPECT_EQ(errors.size(), 1u);

    Animator* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    EXPECT_FALSE(bare->hasController());
    EXPECT_EQ(bare->GetCurrentAnimatorStateInfo(0).name, "");
    // Stepping without a controller must simply return.
    bare->Step(0.1f);
}

TEST_F(AnimatorTest, InstalledAnimatorsStepWhileEnabledAndResetWhenEnabledAgain) {
    Animator::Install();
    animator->Play("Create");
    RunFrames(10);
    EXPECT_EQ(State(), "Create");
    animator->SetEnabled(false);
    // 30 frames are 0.6 s, enough to finish "Create" if the disabled animator were still being
    // stepped.
    RunFrames(30);
    EXPECT_EQ(State(), "Create");  // disabled animators do not advance
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4f);
    animator->SetEnabled(true);
    EXPECT_EQ(State(), "Idle");  // back to the default state

    animator->keepAnimatorStateOnDisable = true;
    animator->Play("Create");
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(State(), "Create");
    // 25 frames of 0.02 s are the whole 0.5 s, so the kept state carries on to its normal exit.
    RunFrames(25);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, ClonesShareTheControllerButNotTheState) {
    animator->Play("Create");
    animator->Step(0.2f);
    GameObject* copy = Object::Instantiate(go);
    Animator* other = copy->GetComponent<Animator>();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->runtimeAnimatorController, animator->runtimeAnimatorController);
    EXPECT_EQ(other->GetCurrentAnimatorStateInfo(0).name, "Idle");
    other->Play("Spin");
    // This runs past the 1 s end of "Spin" on the clone; a copied handler would have added that
    // name to ended.
    other->Step(2.0f);
    EXPECT_TRUE(ended == std::vector<std::string>{});  // handlers stay with the original
}

}  // namespace
