/*
 * Checks when coroutines owned by a behaviour start, resume and stop. StartRoutine runs a routine
 * at once up to its first wait, and later steps run inside RunFrames, in the frame and phase that
 * the awaited object asks for. Sequencer holds the sample routines and logs their progress in
 * steps, mostly with the frame number, so tests can read off the exact frame of a resume. Frames
 * count from 0, so "@4" means the fifth one.
 */
#include "engine/core/Routine.h"

#include "CoreTestSupport.h"
#include "engine/core/AsyncOperation.h"

#include <gmock/gmock.h>

using coretest::CoreTest;
using ::testing::ElementsAre;

namespace {

// Each routine here isolates one kind of wait or one way to end. The log and the counters are
// members, so they outlive the routine and can be read after it has stopped.
class Sequencer : public eng::Behaviour {
    ENG_COMPONENT(Sequencer)

    eng::Routine WaitSeconds(float s) {
        steps.push_back("start@" + std::to_string(eng::Time::frameCount()));
        co_await eng::Seconds(s);
        steps.push_back("resumed@" + std::to_string(eng::Time::frameCount()));
    }
    eng::Routine Inner() {
        steps.push_back("inner");
        co_await eng::NextFrame{};
        steps.push_back("inner done@" + std::to_string(eng::Time::frameCount()));
    }
    eng::Routine Outer() {
        steps.push_back("outer");
        // Awaiting a routine starts it on the spot, and the outer one goes on in the same frame in
        // which the inner one ends.
        co_await Inner();
        steps.push_back("outer done@" + std::to_string(eng::Time::frameCount()));
    }
    eng::Routine Forever() {
        while (true) {
            // Counted before the wait, so starting the routine already gives one tick.
            ++ticks;
            co_await eng::NextFrame{};
        }
    }
    eng::Routine DeactivateSelfMidStep() {
        steps.push_back("a");
        // Stops this routine from within its own step, so the coroutine must not be torn down
        // until that step has reached its wait.
        gameObject()->SetActive(false);
        steps.push_back("b");  // the running step goes on to its next wait
        co_await eng::NextFrame{};
        steps.push_back("never");
    }
    eng::Routine Throws() {
        steps.push_back("before");
        co_await eng::NextFrame{};
        throw std::runtime_error("routine failed");
    }
    eng::Routine WaitUntil() {
        co_await eng::Until([this] { return flag; });
        steps.push_back("until@" + std::to_string(eng::Time::frameCount()));
    }
    // The pointer is taken by value so that the coroutine keeps the operation alive across the
    // wait; a reference could outlive the caller's copy.
    eng::Routine WaitOperation(std::shared_ptr<eng::AsyncOperation> op) {
        co_await op;
        steps.push_back("op@" + std::to_string(eng::Time::frameCount()));
    }
    eng::Routine WaitEndOfFrame() {
        co_await eng::EndOfFrame{};
        // The LateUpdate count shows whether the resume came before or after that phase of the
        // same frame.
        steps.push_back("eof@" + std::to_string(eng::Time::frameCount()) +
                        " late=" + std::to_string(lateUpdates));
    }
    eng::Routine WaitFixed() {
        co_await eng::FixedStep{};
        steps.push_back(std::string("fixed inFixed=") + (eng::Time::inFixedTimeStep() ? "1" : "0"));
    }
    void LateUpdate() override { ++lateUpdates; }

    std::function<eng::Routine()> FindRoutine(std::string_view name) override {
        // Hands back a function that makes the routine rather than a running one, so each start by
        // name gets a fresh coroutine. Unknown names fall through to the base class.
        if (name == "Forever") return [this] { return Forever(); };
        return Behaviour::FindRoutine(name);
    }

    std::vector<std::string> steps;
    int ticks = 0;
    int lateUpdates = 0;
    bool flag = false;
};

// Starts a half-second wait on another behaviour from its first Update.
class Starter : public eng::Behaviour {
    ENG_COMPONENT(Starter)
    void Update() override {
        if (!done) target->StartRoutine(target->WaitSeconds(0.5f));
        // Set whether or not a wait was started, so the later Updates do not start further ones.
        done = true;
    }
    Sequencer* target = nullptr;
    bool done = false;
};

class RoutineTest : public CoreTest {
protected:
    Sequencer* Make() { return eng::GameObject::Create("S")->AddComponent<Sequencer>(); }
};

struct WaitCase {
    double frameTime;
    float wait;
    int resumeFrame;  // Time::frameCount of the frame that resumes the routine (started before frame 0)
};

TEST_F(RoutineTest, SecondsResumeInTheFirstFrameWhoseSummedTimeReachesTheWait) {
    const WaitCase cases[] = {
        {0.3, 0.5f, 1},    // 0.3, 0.6: the second frame
        {0.02, 0.1f, 4},   // five frames of 0.02 make 0.1 exactly
        {0.03, 0.1f, 3},   // 0.12 >= 0.1; the excess is dropped
        {0.02, 0.02f, 0},  // one frame
        {0.1, 0.05f, 0},   // shorter than a frame: the next frame
        {0.02, 0.0f, 0},   // a zero wait still waits for the next frame
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameTime << " s frames, wait " << c.wait);
        // Puts the frame count back to 0, on which the expected "start@0" and resume frames rely.
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(c.frameTime);
        Sequencer* s = Make();
        s->StartRoutine(s->WaitSeconds(c.wait));
        ASSERT_THAT(s->steps, ElementsAre("start@0"));  // ran at once up to its first wait
        // Ten frames go well past the latest expected resume, frame 4, so a second resume would
        // show up too.
        RunFrames(10);
        EXPECT_THAT(s->steps, ElementsAre("start@0", "resumed@" + std::to_string(c.resumeFrame)));
    }
}

TEST_F(RoutineTest, AWaitBegunInsideAFrameCountsFromTheNextFrame) {
    eng::PlayerLoop::SetFixedFrameTime(0.3);
    Sequencer* s = Make();
    RunFrames(1);
    // Started from Update of frame 1: frames 2 (0.3) and 3 (0.6) count.
    s->gameObject()->AddComponent<Starter>()->target = s;
    RunFrames(4);
    EXPECT_THAT(s->steps, ElementsAre("start@1", "resumed@3"));
}

TEST_F(RoutineTest, WaitsFollowTimeScale) {
    eng::PlayerLoop::SetFixedFrameTime(0.1);
    eng::Time::SetTimeScale(0.0f);
    Sequencer* s = Make();
    s->StartRoutine(s->WaitSeconds(0.1f));
    // At scale 0 five frames add nothing to the wait. At scale 2 a single frame of 0.1 s adds 0.2,
    // which is past the 0.1 asked for.
    RunFrames(5);
    EXPECT_EQ(s->steps.size(), 1u);
    eng::Time::SetTimeScale(2.0f);
    RunFrames(1);
    EXPECT_EQ(s->steps.size(), 2u);
}

TEST_F(RoutineTest, NestedRoutinesRunAtOnceAndTheParentContinuesAfterThem) {
    Sequencer* s = Make();
    s->StartRoutine(s->Outer());
    EXPECT_THAT(s->steps, ElementsAre("outer", "inner"));
    RunFrames(2);
    EXPECT_THAT(s->steps, ElementsAre("outer", "inner", "inner done@0", "outer done@0"));
}

TEST_F(RoutineTest, OwnerDeactivationStopsTheRoutineAfterTheRunningStep) {
    Sequencer* s = Make();
    auto handle = s->StartRoutine(s->DeactivateSelfMidStep());
    EXPECT_THAT(s->steps, ElementsAre("a", "b"));
    // The routine is over by the time StartRoutine returns, and activating the object again does
    // not bring it back.
    EXPECT_FALSE(handle.IsRunning());
    s->gameObject()->SetActive(true);
    RunFrames(3);
    EXPECT_THAT(s->steps, ElementsAre("a", "b"));
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutinesButDisablingDoesNot) {
    Sequencer* s = Make();
    s->StartRoutine(s->Forever());
    RunFrames(2);
    // One tick from the start and one from each of the two frames. The frame spent disabled adds
    // the fourth, whereas switching the object off and on ends the routine and leaves the count at
    // 4.
    EXPECT_EQ(s->ticks, 3);
    s->SetEnabled(false);
    RunFrames(1);
    EXPECT_EQ(s->ticks, 4);
    s->gameObject()->SetActive(false);
    s->gameObject()->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(s->ticks, 4);
    auto handle = s->StartRoutine("Forever");
    EXPECT_TRUE(handle.IsRunning());
    s->StopRoutine(handle);
    EXPECT_FALSE(handle.IsRunning());
    // Leaves a routine waiting while its owner is destroyed; the second frame runs with the owner
    // gone.
    s->StartRoutine("Forever");
    eng::Object::Destroy(s->gameObject());
    RunFrames(2);
    EXPECT_EQ(eng::GameObject::Find("S"), nullptr);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectOrByAnUnknownNameLogsAnError) {
    Sequencer* s = Make();
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->StartRoutine(s->Forever()).valid());
    s->gameObject()->SetActive(true);
    EXPECT_FALSE(s->StartRoutine("Nothing").valid());
    EXPECT_EQ(errors.size(), 2u);
    // Calling Forever() creates the coroutine without entering its body. Had the refused start run
    // even the first step, ticks would be 1.
    EXPECT_EQ(s->ticks, 0);
}

TEST_F(RoutineTest, AThrowingRoutineIsLoggedAndEnds) {
    Sequencer* s = Make();
    auto handle = s->StartRoutine(s->Throws());
    RunFrames(3);
    // The exception is caught and its text logged once. Three frames give a single entry, so the
    // ended routine is not resumed again.
    EXPECT_THAT(errors, ElementsAre("routine failed"));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, UntilAsyncEndOfFrameAndFixedStep) {
    Sequencer* s = Make();
    s->flag = true;
    s->StartRoutine(s->WaitUntil());  // already true: continues at once
    EXPECT_THAT(s->steps, ElementsAre("until@0"));
    s->flag = false;
    // The condition is false in frames 0 and 1 and is set between frames, so the routine goes on
    // in frame 2.
    s->StartRoutine(s->WaitUntil());
    RunFrames(2);
    s->flag = true;
    RunFrames(1);
    EXPECT_THAT(s->steps, ElementsAre("until@0", "until@2"));

    s->steps.clear();
    auto op = std::make_shared<eng::AsyncOperation>();
    s->StartRoutine(s->WaitOperation(op));
    RunFrames(1);
    // Completing the operation does not resume the waiter by itself. Frame 3 has passed, so the
    // resume comes in frame 4.
    op->Complete();
    RunFrames(1);
    EXPECT_THAT(s->steps, ElementsAre("op@4"));

    s->steps.clear();
    s->StartRoutine(s->WaitEndOfFrame());
    s->StartRoutine(s->WaitFixed());
    const int lateBefore = s->lateUpdates;
    RunFrames(1);
    // The waits finish in loop order, not in the order they were started: the fixed step comes
    // first, and the end of the frame follows this frame's LateUpdate, hence one more than before.
    EXPECT_THAT(s->steps, ElementsAre("fixed inFixed=1", "eof@5 late=" + std::to_string(lateBefore + 1)));
}

}  // namespace
