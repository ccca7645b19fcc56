/*
 * Drives the static InputSystem and checks what devices, listeners and pointer events show after
 * each update. Input passes through a queue: a Queue call checks an event and stores it, and the
 * next update, run by the fixture's Step, shows it to the event listeners and then writes it to
 * the device. A gamepad therefore has two views, the processed state and the state with waiting
 * events included, and it matters which one a call builds on.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Log.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace eng;

// Step moves the fixture's clock by 0.02 before it updates, so time in these tests is exact and
// never depends on the real clock.
class InputSystemTest : public inputtest::InputFixture {};

TEST_F(InputSystemTest, DevicesAreListedInOrderAndReportAddAndRemove) {
    std::vector<std::string> changes;
    // Each change becomes one string, "+" for added and "-" for removed, so the last check covers
    // order and number together. The refused second removal must leave no second "Pad-".
    InputSystem::AddDeviceChangeListener([&](InputDevice& d, InputDeviceChange c) {
        changes.push_back(d.name() + (c == InputDeviceChange::Added     ? "+"
                                      : c == InputDeviceChange::Removed ? "-"
                                                                        : "?"));
    });
    auto* keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    auto* screen = InputSystem::AddDevice<Touchscreen>("Touch");
    ASSERT_EQ(InputSystem::devices().size(), 3u);
    EXPECT_EQ(InputSystem::devices()[0], keyboard);
    EXPECT_EQ(InputSystem::devices()[1], pad);
    EXPECT_EQ(InputSystem::devices()[2], screen);
    EXPECT_NE(keyboard->deviceId(), pad->deviceId());
    EXPECT_EQ(InputSystem::GetDeviceById(pad->deviceId()), pad);
    EXPECT_EQ(InputSystem::keyboard(), keyboard);
    EXPECT_EQ(InputSystem::gamepads(), std::vector<Gamepad*>{pad});
    EXPECT_FALSE(pad->native());

    EXPECT_TRUE(InputSystem::RemoveDevice(*pad));
    // The removed pad is still read here and below. Removal takes a device out of the lists and
    // the id lookup, but the object itself is not gone yet.
    EXPECT_FALSE(pad->added());
    EXPECT_FALSE(InputSystem::RemoveDevice(*pad));  // a second removal reports nothing
    EXPECT_EQ(InputSystem::GetDeviceById(pad->deviceId()), nullptr);
    EXPECT_EQ(changes, (std::vector<std::string>{"Keyboard+", "Pad+", "Touch+", "Pad-"}));
}

TEST_F(InputSystemTest, QueuedEventsReachDevicesOnlyAtUpdate) {
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    GamepadState state;
    state.leftStickX = 0.5f;
    state.SetButton(GamepadButton::South, true);
    ASSERT_TRUE(InputSystem::QueueStateEvent(*pad, state));
    // current() holds only what an update has processed, while queued() already includes the
    // waiting event.
    EXPECT_EQ(pad->current().leftStickX, 0.0f);
    EXPECT_EQ(pad->queued().leftStickX, 0.5f);
    EXPECT_EQ(InputSystem::queuedEventCount(), 1u);
    Step();
    EXPECT_EQ(pad->current().leftStickX, 0.5f);
    EXPECT_TRUE(pad->IsPressed(GamepadButton::South));
    EXPECT_EQ(InputSystem::queuedEventCount(), 0u);
}

TEST_F(InputSystemTest, RawEventStreamTellsFullFromDeltaStateEvents) {
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    std::vector<InputEventType> seen;
    std::vector<float> valueBefore;
    InputSystem::AddEventListener([&](const InputEvent& e, InputDevice& d) {
        EXPECT_EQ(&d, pad);
        seen.push_back(e.type);
        valueBefore.push_back(pad->current().rightTrigger);  // listeners run before the state is written
    });
    InputSystem::QueueStateEvent(*pad, GamepadState{});
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kRightTriggerOffset, 0.75f);
    Step();
    EXPECT_EQ(seen, (std::vector<InputEventType>{InputEventType::State, InputEventType::DeltaState}));
    // Both readings are 0: the second call is the one announcing 0.75, and it still finds the old
    // value.
    EXPECT_EQ(valueBefore, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(pad->current().rightTrigger, 0.75f);
}

TEST_F(InputSystemTest, ButtonDeltaKeepsTheRestOfTheState) {
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kRightTriggerOffset, 1.0f);
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftStickOffset, -0.5f);
    // 4 and 7 are bit positions in the buttons word. 4 goes down and up again while 7 stays down,
    // which leaves 1 << 7. Each call builds on the queued state. Starting from the processed one,
    // the press of 7 would wipe out the press of 4 and the trigger and stick values queued before
    // it.
    ASSERT_TRUE(InputSystem::QueueGamepadButton(*pad, 4, true));
    ASSERT_TRUE(InputSystem::QueueGamepadButton(*pad, 7, true));
    ASSERT_TRUE(InputSystem::QueueGamepadButton(*pad, 4, false));
    Step();
    const GamepadState s = pad->current();
    EXPECT_EQ(s.buttons, 1u << 7);
    EXPECT_EQ(s.rightTrigger, 1.0f);
    EXPECT_EQ(s.leftStickX, -0.5f);
    // Number 32 is not a bit of the buttons word but the left trigger, and pressing it sets the
    // trigger to its full 1. The word itself stays at 1 << 7.
    ASSERT_TRUE(InputSystem::QueueGamepadButton(*pad, 32, true));
    Step();
    EXPECT_EQ(pad->current().leftTrigger, 1.0f);
    EXPECT_EQ(pad->current().buttons, 1u << 7);
}

TEST_F(InputSystemTest, BadEventsAreRejectedWithAnError) {
    // Errors still reach the listener while the log is quiet, which the count below relies on.
    // Quiet mode and listener outlive the test unless undone, hence the two calls at its end.
    Log::SetQuiet(true);
    std::vector<std::string> errors;
    const int token = Log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    auto* screen = InputSystem::AddDevice<Touchscreen>("Touch");
    const float f = 1.0f;
    EXPECT_FALSE(InputSystem::QueueStateEvent(*pad, &f, sizeof f));             // wrong size
    // Four bytes written at offset 26 would end at byte 30, beyond the gamepad state.
    EXPECT_FALSE(InputSystem::QueueDeltaStateEvent(*pad, 26, &f, sizeof f));    // past the end
    EXPECT_FALSE(InputSystem::QueueDeltaStateEvent(*screen, 0, &f, sizeof f));  // touches are whole
    EXPECT_FALSE(InputSystem::QueueGamepadButton(*pad, 40, true));              // no such button
    EXPECT_FALSE(InputSystem::QueueTouch(*screen, TouchState{-1, 1, 0, 0}));    // negative id
    InputSystem::RemoveDevice(*pad);
    EXPECT_FALSE(InputSystem::QueueStateEvent(*pad, GamepadState{}));  // removed device
    // A rejected event must not take a place in the queue, and each of the six refused calls logs
    // exactly one error.
    EXPECT_EQ(InputSystem::queuedEventCount(), 0u);
    EXPECT_EQ(errors.size(), 6u);
    Log::RemoveListener(token);
    Log::SetQuiet(false);
}

TEST_F(InputSystemTest, EventsOfARemovedDeviceAreDropped) {
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    int events = 0;
    InputSystem::AddEventListener([&](const InputEvent&, InputDevice&) { ++events; });
    // The pad is still present here, so the event is accepted. It is dropped later, at the update,
    // before any listener hears of it.
    InputSystem::QueueGamepadButton(*pad, 6, true);
    InputSystem::RemoveDevice(*pad);
    Step();
    EXPECT_EQ(events, 0);
}

TEST_F(InputSystemTest, EventsQueuedWhileProcessingWaitForTheNextUpdate) {
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    int events = 0;
    InputSystem::AddEventListener([&](const InputEvent&, InputDevice& d) {
        // If new events joined the running update, a listener that answers input with input could
        // keep that update going without end. Here the first event queues button 5, East, which
        // stays unpressed until the second Step.
        if (++events == 1) InputSystem::QueueGamepadButton(static_cast<Gamepad&>(d), 5, true);
    });
    InputSystem::QueueGamepadButton(*pad, 6, true);
    Step();
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(pad->IsPressed(GamepadButton::East));
    Step();
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(pad->IsPressed(GamepadButton::East));
}

TEST_F(InputSystemTest, ListenersMayRemoveThemselvesWhileCalled) {
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    int calls = 0;
    int token = 0;
    // The token is captured by reference because its value is known only after AddEventListener
    // has returned.
    token = InputSystem::AddEventListener([&](const InputEvent&, InputDevice&) {
        ++calls;
        InputSystem::RemoveEventListener(token);
    });
    InputSystem::QueueGamepadButton(*pad, 6, true);
    // This second event belongs to the same update, so removal has to work at once and not from
    // the next update on.
    InputSystem::QueueGamepadButton(*pad, 6, false);
    Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(InputSystemTest, EventsAreStampedWithInputTime) {
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    now = 3.5;
    // Without a time the event takes the clock at the moment of queuing, 3.5, and not the 3.52 to
    // which Step moves it. A given time is kept as it is, and 1.25 does not move ahead of 3.5:
    // events are handled in the order they were queued.
    InputSystem::QueueGamepadButton(*pad, 6, true);
    InputSystem::QueueGamepadButton(*pad, 6, false, 1.25);
    std::vector<double> times;
    InputSystem::AddEventListener([&](const InputEvent& e, InputDevice&) { times.push_back(e.time); });
    Step();
    EXPECT_EQ(times, (std::vector<double>{3.5, 1.25}));
    // This is the stamp of the event processed last, not the latest time seen, so it can go
    // backwards.
    EXPECT_EQ(pad->lastUpdateTime(), 1.25);
}

TEST_F(InputSystemTest, TouchesBeginMoveAndLeaveAfterTheirUpdate) {
    auto* screen = InputSystem::AddDevice<Touchscreen>("Touch");
    // The braces hold touch id, phase, x and y.
    InputSystem::QueueTouch(*screen, {0, static_cast<int>(TouchPhase::Began), 100, 600});
    InputSystem::QueueTouch(*screen, {3, static_cast<int>(TouchPhase::Began), 10, 20});
    Step();
    ASSERT_EQ(screen->touches().size(), 2u);
    EXPECT_EQ(screen->touches()[0].phase, TouchPhase::Began);
    // With two touches down, the screen's own position control follows the first one, id 0, at x
    // 100.
    EXPECT_EQ(screen->ReadControl(static_cast<int>(TouchControl::PositionX)), 100.0f);
    Step();
    // An update that brings no event for a touch turns Began into Stationary, so Began is seen for
    // one update only.
    EXPECT_EQ(screen->FindTouch(0)->phase, TouchPhase::Stationary);
    InputSystem::QueueTouch(*screen, {0, static_cast<int>(TouchPhase::Moved), 120, 580});
    InputSystem::QueueTouch(*screen, {3, static_cast<int>(TouchPhase::Ended), 10, 20});
    Step();
    EXPECT_EQ(screen->FindTouch(0)->positionX, 120.0f);
    // The start position stays where the touch began while the position moves on to 120, so the
    // distance dragged can be worked out as 20.
    EXPECT_EQ(screen->FindTouch(0)->startPositionX, 100.0f);
    EXPECT_EQ(screen->FindTouch(3)->phase, TouchPhase::Ended);
    Step();
    // The touch was kept for the update that ended it, and the next update takes it out. Touch 0
    // is still down and stays.
    EXPECT_EQ(screen->FindTouch(3), nullptr);
    EXPECT_EQ(screen->touches().size(), 1u);
}

TEST_F(InputSystemTest, PointerEventsOfAnUpdateKeepTheirOrder) {
    auto* screen = InputSystem::AddDevice<Touchscreen>("Touch");
    auto* mouse = InputSystem::AddDevice<Mouse>("Mouse");
    // A tap that begins and ends inside one update is still seen as a down and an up.
    InputSystem::QueueTouch(*screen, {1, static_cast<int>(TouchPhase::Began), 5, 6});
    InputSystem::QueueTouch(*screen, {1, static_cast<int>(TouchPhase::Ended), 5, 6});
    MouseState m;
    m.positionX = 40;
    m.positionY = 50;
    InputSystem::QueueMouse(*mouse, m);
    // m keeps its position and gains button bit 0, so this event differs from the last in the
    // button alone and gives a Down without another Move.
    m.buttons = 1;
    InputSystem::QueueMouse(*mouse, m);
    Step();
    const auto& events = InputSystem::pointerEventsThisUpdate();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, PointerEvent::Type::Down);
    EXPECT_TRUE(events[0].isTouch);
    EXPECT_EQ(events[0].pointerId, 1);
    EXPECT_EQ(events[1].type, PointerEvent::Type::Up);
    EXPECT_EQ(events[2].type, PointerEvent::Type::Move);
    EXPECT_EQ(events[2].pointerId, PointerEvent::kMousePointerId);
    EXPECT_EQ(events[3].type, PointerEvent::Type::Down);
    EXPECT_EQ(events[3].x, 40.0f);
    // The mouse starts at 0, so the update as a whole moved it by 40. The next Step clears the
    // delta and the pointer events, but the button stays pressed because it is state and lasts
    // until a release arrives.
    EXPECT_EQ(mouse->deltaX(), 40.0f);
    Step();
    EXPECT_TRUE(InputSystem::pointerEventsThisUpdate().empty());
    EXPECT_EQ(mouse->deltaX(), 0.0f);
    EXPECT_TRUE(mouse->IsButtonPressed(0));
}

TEST_F(InputSystemTest, KeysAreQueuedAgainstTheQueuedState) {
    auto* keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
    InputSystem::QueueKey(*keyboard, Key::W, true);
    InputSystem::QueueKey(*keyboard, Key::A, true);  // must not lose W although W is not processed yet
    Step();
    EXPECT_TRUE(keyboard->IsPressed(Key::W));
    EXPECT_TRUE(keyboard->IsPressed(Key::A));
    EXPECT_EQ(keyboard->ReadControl(static_cast<int>(KeyboardControl::AnyShift)), 0.0f);
    // AnyShift is worked out from the shift keys: the right one alone is enough to raise it from 0
    // to 1.
    InputSystem::QueueKey(*keyboard, Key::RightShift, true);
    Step();
    EXPECT_EQ(keyboard->ReadControl(static_cast<int>(KeyboardControl::AnyShift)), 1.0f);
}

TEST_F(InputSystemTest, ResetLeavesAnEmptySystem) {
    // What follows leaves traces for Reset to clear: a device, a processed event and an update
    // mode other than the default.
    auto* pad = InputSystem::AddDevice<Gamepad>("Pad");
    InputSystem::QueueGamepadButton(*pad, 6, true);
    InputSystem::settings()->updateMode = InputSettings::UpdateMode::ProcessEventsManually;
    Step();
    InputSystem::Reset();
    EXPECT_TRUE(InputSystem::devices().empty());
    // A pointer kept from before the reset can still tell that its device is no longer part of the
    // system.
    EXPECT_FALSE(pad->added());
    EXPECT_EQ(InputSystem::updateCount(), 0u);
    // Settings go back to their defaults too. Otherwise a test that switches to manual mode would
    // carry it into the next one.
    EXPECT_EQ(InputSystem::settings()->updateMode, InputSettings::UpdateMode::ProcessEventsInDynamicUpdate);
}

}  // namespace
