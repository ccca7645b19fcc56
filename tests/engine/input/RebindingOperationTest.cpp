/*
 * Drives an interactive rebinding of an action with queued device events and simulated time, then
 * checks what happened to the binding and which callback ran. The fixture builds a small asset and
 * four devices, and Begin starts an operation whose callbacks write to counters and a path in the
 * fixture. A test queues an event, calls Step to process it and move time on, and reads the
 * result. The action has to be disabled before Start, and the callbacks set in Begin enable it
 * again.
 */
#include "engine/input/RebindingOperation.h"

#include "engine/input/InputActionAsset.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace eng;

// Bindings are indexed per action, in this order: Spray has 0 for space and 1 for the gamepad
// button, while Move has 0 for the composite itself and 1 and 2 for its parts. The tests pass
// these numbers, so inserting or reordering bindings changes what they rebind.
constexpr const char* kAsset = R"({"name": "T", "maps": [{"name": "Player",
  "actions": [{"name": "Spray", "type": "Button", "expectedControlType": "Button"},
              {"name": "Pause", "type": "Button"},
              {"name": "Move", "type": "Button"}],
  "bindings": [{"path": "<Keyboard>/space", "action": "Spray"}, {"path": "<Gamepad>/buttonNorth", "action": "Spray"},
               {"path": "<Keyboard>/escape", "action": "Pause"},
               {"path": "1DAxis", "action": "Move", "isComposite": true},
               {"name": "negative", "path": "<Keyboard>/s", "action": "Move", "isPartOfComposite": true},
               {"name": "positive", "path": "<Keyboard>/w", "action": "Move", "isPartOfComposite": true}]}]})";

class RebindingOperationTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        asset = InputActionAsset::FromJson(kAsset);
        keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
        mouse = InputSystem::AddDevice<Mouse>("Mouse");
        screen = InputSystem::AddDevice<Touchscreen>("Touch");
        pad = InputSystem::AddDevice<Gamepad>("Pad");
        spray = asset->FindAction("Spray", true);
        pause = asset->FindAction("Pause", true);
        // Spray starts enabled, so a test that does not go through Begin has to disable it before
        // calling Start.
        asset->Enable();
    }
    void TearDown() override {
        // The asset goes while the base fixture is still set up. In the test that has already
        // reset it, this second reset does nothing.
        asset.reset();
        InputFixture::TearDown();
    }

    // The way the options menu runs it: the action is off while the operation waits.
    std::shared_ptr<RebindingOperation> Begin(int binding) {
        // Start throws std::logic_error while the action is enabled, so this has to come first.
        spray->Disable();
        auto op = spray->PerformInteractiveRebinding(binding);
        op->OnMatchWaitForAnother(0.1)
            .WithTimeout(10.0)
            .WithCancelingThrough("<Keyboard>/escape")
            .WithCancelingThrough("<Gamepad>/select")
            .OnComplete([this](RebindingOperation& o) {
                // Reading the path here, and not after Step, shows whether the override was in
                // place before the callback ran.
                completedPath = o.action()->bindings()[o.bindingIndex()].effectivePath();
                ++completions;
                o.action()->Enable();
            })
            .OnCancel([this](RebindingOperation& o) {
                ++cancels;
                o.action()->Enable();
            })
            .Start();
        return op;
    }

    // Owns the actions: spray and pause point into it and dangle once it is reset.
    std::unique_ptr<InputActionAsset> asset;
    Keyboard* keyboard = nullptr;
    Mouse* mouse = nullptr;
    Touchscreen* screen = nullptr;
    Gamepad* pad = nullptr;
    InputAction* spray = nullptr;
    InputAction* pause = nullptr;
    std::string completedPath;
    int completions = 0;
    int cancels = 0;
};

TEST_F(RebindingOperationTest, CompletesAfterTheWaitWithTheOverrideAlreadyApplied) {
    auto op = Begin(0);
    EXPECT_TRUE(op->waiting());
    InputSystem::QueueKey(*keyboard, Key::Q, true);
    Step();
    EXPECT_EQ(completions, 0);  // waits 0.1 s for a better match
    EXPECT_EQ(op->candidates(), std::vector<std::string>{"<Keyboard>/q"});
    Step(0.05);
    EXPECT_EQ(completions, 0);
    // 0.05 + 0.06 = 0.11 s, just past the 0.1 s wait.
    Step(0.06);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedPath, "<Keyboard>/q");  // seen from inside the callback
    EXPECT_TRUE(op->completed());
    EXPECT_EQ(op->selectedControlPath(), "<Keyboard>/q");
    EXPECT_EQ(spray->bindings()[0].overridePath, "<Keyboard>/q");
    EXPECT_EQ(spray->bindings()[0].path, "<Keyboard>/space");
    // The action works with the new key.
    InputSystem::QueueKey(*keyboard, Key::Q, false);
    Step();
    // Q was still down from the rebinding. It needed a frame of being released, because
    // WasPressedThisFrame reports a new press and not a held key.
    InputSystem::QueueKey(*keyboard, Key::Q, true);
    Step();
    EXPECT_TRUE(spray->WasPressedThisFrame());
}

TEST_F(RebindingOperationTest, GamepadButtonsTriggersAndDpadGiveGenericPaths) {
    struct Case {
        int button;
        const char* path;
    };
    const Case cases[] = {{static_cast<int>(GamepadButton::West), "<Gamepad>/buttonWest"},
                          {static_cast<int>(GamepadButton::RightTrigger), "<Gamepad>/rightTrigger"},
                          {static_cast<int>(GamepadButton::DpadLeft), "<Gamepad>/dpad/left"}};
    for (const Case& c : cases) {
        // The counter lives in the fixture and would otherwise carry over from the previous case.
        completions = 0;
        auto op = Begin(1);
        InputSystem::QueueGamepadButton(*pad, c.button, true);
        Step();
        Step(0.2);
        EXPECT_EQ(completions, 1) << c.path;
        EXPECT_EQ(spray->bindings()[1].overridePath, c.path);
        // Released before the next round, so that the old button is not still held when a new
        // operation starts listening.
        InputSystem::QueueGamepadButton(*pad, c.button, false);
        Step();
    }
}

TEST_F(RebindingOperationTest, PointerTouchAndSticksAreNeverTaken) {
    auto op = Begin(1);
    MouseState m;
    m.buttons = 1;
    InputSystem::QueueMouse(*mouse, m);
    InputSystem::QueueTouch(*screen, {0, static_cast<int>(TouchPhase::Began), 10, 10});
    const float stick[2] = {1.0f, 1.0f};
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftStickOffset, stick, sizeof stick);
    Step();
    // Ten times the match wait but far below the 10 s timeout: had one of the three inputs been
    // accepted, the operation would have completed by now.
    Step(1.0);
    EXPECT_TRUE(op->waiting());
    EXPECT_TRUE(op->candidates().empty());
    EXPECT_EQ(completions, 0);
    op->Cancel();
}

// Pause is bound to escape and is enabled, so the same key press would trigger it if the operation
// let the event through.
TEST_F(RebindingOperationTest, EscapeCancelsWithoutReachingOtherActions) {
    auto op = Begin(0);
    InputSystem::QueueKey(*keyboard, Key::Escape, true);
    Step();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(op->canceled());
    EXPECT_TRUE(spray->enabled());
    EXPECT_EQ(spray->bindings()[0].overridePath, "");
    EXPECT_FALSE(pause->WasPressedThisFrame());  // the cancelling key does not also pause
}

// Select is the second path given to WithCancelingThrough in Begin. Together with the escape test
// this shows that repeated calls add paths and do not replace the earlier one.
TEST_F(RebindingOperationTest, GamepadSelectCancels) {
    auto op = Begin(1);
    InputSystem::QueueGamepadButton(*pad, static_cast<int>(GamepadButton::Select), true);
    Step();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(spray->bindings()[1].overridePath, "");
}

TEST_F(RebindingOperationTest, TimesOutWithoutInput) {
    auto op = Begin(0);
    Step(5.0);
    EXPECT_TRUE(op->waiting());
    // 5.0 + 4.99 = 9.99 s, still inside the 10 s limit; the next 0.02 s brings it to 10.01 s and
    // cancels.
    Step(4.99);
    EXPECT_TRUE(op->waiting());
    Step(0.02);
    EXPECT_TRUE(op->canceled());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(spray->enabled());
}

TEST_F(RebindingOperationTest, AnotherMatchDuringTheWaitRestartsItAndTheStrongerWins) {
    auto op = Begin(1);
    // A partial pull is enough to become a candidate. The full pull of the other trigger comes
    // later but has the larger value, so it is the one chosen.
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftTriggerOffset, 0.6f);
    Step();
    Step(0.05);
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kRightTriggerOffset, 1.0f);
    Step();
    Step(0.05);                 // 0.14 s after the first match, 0.07 s after the second
    EXPECT_EQ(completions, 0);  // the second match restarted the wait
    // About 0.12 s after the second match, so the restarted wait has now run out.
    Step(0.05);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(spray->bindings()[1].overridePath, "<Gamepad>/rightTrigger");
}

TEST_F(RebindingOperationTest, ZeroWaitCompletesAtTheFirstMatch) {
    // Begin is not used because it sets a 0.1 s wait; without OnMatchWaitForAnother the operation
    // completes in the same Step that sees the key.
    spray->Disable();
    auto op = spray->PerformInteractiveRebinding(0);
    int done = 0;
    op->OnComplete([&](RebindingOperation&) { ++done; }).Start();
    InputSystem::QueueKey(*keyboard, Key::K, true);
    Step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(spray->bindings()[0].overridePath, "<Keyboard>/k");
}

TEST_F(RebindingOperationTest, StartRefusesBadSetUps) {
    auto enabledOp = spray->PerformInteractiveRebinding(0);
    EXPECT_THROW(enabledOp->Start(), std::logic_error);  // the action is still enabled
    spray->Disable();
    // Spray has bindings 0 and 1, so 2 is one past the end. The index is accepted when the
    // operation is made or at least not reported outside this expression, which covers both calls.
    EXPECT_THROW(spray->PerformInteractiveRebinding(2)->Start(), std::out_of_range);
    InputAction* move = asset->FindAction("Move", true);
    move->Disable();
    // Binding 0 of Move is the composite, which has no control of its own to replace.
    EXPECT_THROW(move->PerformInteractiveRebinding(0)->Start(), std::invalid_argument);
    EXPECT_NO_THROW(move->PerformInteractiveRebinding(1)->Start());  // a part may be rebound
    auto op = spray->PerformInteractiveRebinding(0);
    op->Start();
    // The operation is already waiting, and a second Start is refused instead of restarting it.
    EXPECT_THROW(op->Start(), std::logic_error);
    op->Dispose();
}

TEST_F(RebindingOperationTest, DisposeFromInsideTheCallbackIsSafe) {
    spray->Disable();
    std::shared_ptr<RebindingOperation> held = spray->PerformInteractiveRebinding(0);
    // The lambda captures held by reference. A copy would make the operation own a reference to
    // itself through its callback, and the reset below would then not drop the last outside one.
    held->OnComplete([&](RebindingOperation& o) {
        o.Dispose();
        held.reset();  // the last outside reference goes while the callback runs
    });
    held->Start();
    InputSystem::QueueKey(*keyboard, Key::J, true);
    Step();
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(spray->bindings()[0].overridePath, "<Keyboard>/j");
}

TEST_F(RebindingOperationTest, DisposeCancelsAWaitingOperation) {
    auto op = Begin(0);
    // The cancel callback runs inside Dispose, before any Step. The key and the full second that
    // follow show that the operation no longer listens.
    op->Dispose();
    EXPECT_EQ(cancels, 1);
    InputSystem::QueueKey(*keyboard, Key::Q, true);
    Step();
    Step(1.0);
    EXPECT_EQ(completions, 0);
}

TEST_F(RebindingOperationTest, DestroyingTheActionCancels) {
    spray->Disable();
    auto op = spray->PerformInteractiveRebinding(0);
    int canceledCalls = 0;
    // Begin is not used here because its cancel callback calls o.action()->Enable(), and action()
    // is null once the action is being destroyed.
    op->OnCancel([&](RebindingOperation& o) {
        ++canceledCalls;
        EXPECT_EQ(o.action(), nullptr);
    });
    op->Start();
    // Destroys the action while op is still held, so the operation has to drop its pointer and
    // cancel during this call.
    asset.reset();
    EXPECT_EQ(canceledCalls, 1);
    EXPECT_TRUE(op->canceled());
}

}  // namespace
