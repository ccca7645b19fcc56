/*
 * Drives a small action asset with queued keyboard and gamepad events and checks the values,
 * phases, press and release edges, callbacks, overrides and masks that result. The fixture loads
 * the asset, adds one device of each kind and enables all actions. A test then queues events and
 * calls Step() to have them processed. Disabling an action, removing a device or removing an
 * override shows its effect at once, without a further Step(). Handlers stay registered until they
 * are removed or the asset is destroyed in TearDown, which comes after the locals of the test body
 * are gone.
 */
#include "engine/input/InputAction.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace eng;

// The order matters, because tests address bindings by their index within an action. For Axis, 0
// to 2 are the keyboard composite and its parts and 3 to 5 the trigger composite, so 2 is the W
// key and 4 the left trigger. The groups on Fire serve the binding mask test.
constexpr const char* kAsset = R"({
  "name": "Test Actions",
  "maps": [{
    "name": "Test", "id": "map-1",
    "actions": [
      {"name": "Axis", "type": "Button", "id": "a-1"},
      {"name": "Fire", "type": "Button", "id": "a-2", "expectedControlType": "Button"},
      {"name": "Steer", "type": "Button", "id": "a-3"}
    ],
    "bindings": [
      {"name": "Keys", "id": "b-1", "path": "1DAxis", "action": "Axis", "isComposite": true},
      {"name": "negative", "id": "b-2", "path": "<Keyboard>/s", "action": "Axis", "isPartOfComposite": true},
      {"name": "positive", "id": "b-3", "path": "<Keyboard>/w", "action": "Axis", "isPartOfComposite": true},
      {"name": "Triggers", "id": "b-4", "path": "1DAxis", "action": "Axis", "isComposite": true},
      {"name": "negative", "id": "b-5", "path": "<Gamepad>/leftTrigger", "action": "Axis", "isPartOfComposite": true},
      {"name": "positive", "id": "b-6", "path": "<Gamepad>/rightTrigger", "action": "Axis", "isPartOfComposite": true},
      {"name": "", "id": "b-7", "path": "<Keyboard>/space", "action": "Fire", "groups": "Keyboard"},
      {"name": "", "id": "b-8", "path": "<Gamepad>/buttonNorth", "action": "Fire", "groups": "Gamepad"},
      {"name": "Stick", "id": "b-9", "path": "1DAxis", "action": "Steer", "isComposite": true},
      {"name": "negative", "id": "b-10", "path": "<Gamepad>/leftStick/left", "action": "Steer", "isPartOfComposite": true},
      {"name": "positive", "id": "b-11", "path": "<Gamepad>/leftStick/right", "action": "Steer", "isPartOfComposite": true}
    ]
  }],
  "controlSchemes": []
})";

class InputActionTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        asset = InputActionAsset::FromJson(kAsset);
        keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
        pad = InputSystem::AddDevice<Gamepad>("Pad");
        axis = asset->FindAction("Axis", true);
        fire = asset->FindAction("Fire", true);
        steer = asset->FindAction("Steer", true);
        // Actions start out disabled after loading, and without this call the queued input would
        // not reach them.
        asset->Enable();
    }
    void TearDown() override {
        // The asset goes before the base fixture is torn down, because destroying it can still
        // cancel held actions and run their handlers.
        asset.reset();
        InputFixture::TearDown();
    }

    int canceledCount = 0;
    int performedCount = 0;
    // This method hides the enum of the same name, hence eng::Key in the parameter list. Calls
    // such as Key(Key::S, true) still compile, because the lookup of a name in front of :: ignores
    // functions.
    void Key(eng::Key key, bool down) { InputSystem::QueueKey(*keyboard, key, down); }
    // The offset is a byte position in the gamepad state, so only that one float changes and the
    // rest of the pad keeps its values. Like Key, this only queues the event; Step() has to
    // follow.
    void Trigger(size_t offset, float value) { InputSystem::QueueDeltaStateEvent(*pad, offset, value); }

    std::unique_ptr<InputActionAsset> asset;
    Keyboard* keyboard = nullptr;
    Gamepad* pad = nullptr;
    // These point into the asset and are valid only until TearDown resets it.
    InputAction* axis = nullptr;
    InputAction* fire = nullptr;
    InputAction* steer = nullptr;
};

TEST_F(InputActionTest, OneDimensionalAxisFromOneSideBothOrNone) {
    struct Case {
        bool negative, positive;
        float expected;
    };
    // The result is the positive side minus the negative side, so with both keys held it is 1 - 1
    // = 0. Both keys are queued in each round, so nothing stays held from the round before.
    const Case cases[] = {
        {false, false, 0.0f}, {true, false, -1.0f}, {false, true, 1.0f}, {true, true, 0.0f}};
    for (const Case& c : cases) {
        Key(Key::S, c.negative);
        Key(Key::W, c.positive);
        Step();
        EXPECT_EQ(axis->ReadValue<float>(), c.expected) << c.negative << c.positive;
    }
}

TEST_F(InputActionTest, MostActuatedBindingWins) {
    Trigger(GamepadState::kRightTriggerOffset, 0.3f);
    Step();
    EXPECT_FLOAT_EQ(axis->ReadValue<float>(), 0.3f);
    EXPECT_EQ(axis->activeControl(), "<Gamepad>/rightTrigger");
    Key(Key::S, true);  // full reverse beats a light forward on the other composite
    Step();
    EXPECT_EQ(axis->ReadValue<float>(), -1.0f);
    // The active control is the part that supplied the value, not the composite it belongs to.
    EXPECT_EQ(axis->activeControl(), "<Keyboard>/s");
    Key(Key::S, false);
    Step();
    // The trigger was never let go, so its 0.3 takes over again without a new gamepad event.
    EXPECT_FLOAT_EQ(axis->ReadValue<float>(), 0.3f);

    // The event writes both stick floats, x and y. An x of 0.4 moves the right half and reads as
    // +0.4, while -0.8 moves the left half, the negative part, and reads as -0.8.
    float stick[2] = {0.4f, 0.0f};
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftStickOffset, stick, sizeof stick);
    Step();
    EXPECT_FLOAT_EQ(steer->ReadValue<float>(), 0.4f);
    stick[0] = -0.8f;
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftStickOffset, stick, sizeof stick);
    Step();
    EXPECT_FLOAT_EQ(steer->ReadValue<float>(), -0.8f);
}

TEST_F(InputActionTest, AllGamepadsFeedTheGamepadBindings) {
    // The path <Gamepad>/buttonNorth names a kind of device and not one pad, so a pad added after
    // the asset was enabled counts too.
    auto* second = InputSystem::AddDevice<Gamepad>("Second");
    InputSystem::QueueGamepadButton(*second, static_cast<int>(GamepadButton::North), true);
    Step();
    EXPECT_TRUE(fire->IsPressed());
    InputSystem::RemoveDevice(*second);  // its held button lets go with it
    EXPECT_FALSE(fire->IsPressed());
    EXPECT_TRUE(fire->WasReleasedThisFrame());
}

TEST_F(InputActionTest, PressAndReleaseInOneUpdateBothCount) {
    Key(Key::Space, true);
    Key(Key::Space, false);
    Step();
    // The events are taken one after the other, so a tap that is over before the update ends still
    // leaves both edges and a performed mark, although the final state is not pressed.
    EXPECT_TRUE(fire->WasPressedThisFrame());
    EXPECT_TRUE(fire->WasReleasedThisFrame());
    EXPECT_TRUE(fire->WasPerformedThisFrame());
    EXPECT_FALSE(fire->IsPressed());
    // An update without any events is enough to clear the edges.
    Step();
    EXPECT_FALSE(fire->WasPressedThisFrame());
    EXPECT_FALSE(fire->WasReleasedThisFrame());
}

TEST_F(InputActionTest, EdgesLastOneUpdate) {
    Key(Key::Space, true);
    Step();
    EXPECT_TRUE(fire->WasPressedThisFrame());
    EXPECT_TRUE(fire->IsPressed());
    // The key is still held here: the edge is gone after one update, while IsPressed goes on until
    // the release.
    Step();
    EXPECT_FALSE(fire->WasPressedThisFrame());
    EXPECT_TRUE(fire->IsPressed());
    Key(Key::Space, false);
    Step();
    EXPECT_TRUE(fire->WasReleasedThisFrame());
    EXPECT_FALSE(fire->IsPressed());
}

TEST_F(InputActionTest, PressPointAndReleasePointOfAnAnalogControl) {
    std::vector<std::string> log;
    auto record = [&](const char* what) {
        // The label is captured by value, since the parameter is gone once record returns; the log
        // outlives the steps and is captured by reference. Values are logged in tenths, so 0.5
        // appears as 5.
        return [&log, what](const InputAction::CallbackContext& c) {
            log.push_back(std::string(what) + ":" +
                          std::to_string(static_cast<int>(c.ReadValue<float>() * 10)));
        };
    };
    axis->started.Add(record("started"));
    axis->performed.Add(record("performed"));
    axis->canceled.Add(record("canceled"));
    const struct {
        float trigger;
        bool pressed;
    } steps[] = {{0.3f, false}, {0.5f, true}, {0.4f, true}, {0.3f, false},
                 {0.0f, false}, {0.9f, true}, {0.0f, false}};
    // The release point lies below the press point: 0.5 presses, 0.4 still holds and 0.3 lets go.
    // This keeps a trigger that hovers near the press point from flickering.
    for (const auto& s : steps) {
        Trigger(GamepadState::kRightTriggerOffset, s.trigger);
        Step();
        EXPECT_EQ(axis->IsPressed(), s.pressed) << s.trigger;
    }
    // The first 0.3 only starts the action and the later 0.3 cancels it. No new start follows
    // until the trigger has been back at 0. The jump to 0.9 then starts and performs in the same
    // update.
    EXPECT_EQ(log, (std::vector<std::string>{"started:3", "performed:5", "canceled:3", "started:9",
                                             "performed:9", "canceled:0"}));
}

TEST_F(InputActionTest, StartedWithoutPressCancelsAtRest) {
    std::vector<InputActionPhase> phases;
    // The loop runs over pointers so that the handlers are added to the action's own events and
    // not to copies.
    for (auto* e : {&axis->started, &axis->performed, &axis->canceled}) {
        e->Add([&](const InputAction::CallbackContext& c) { phases.push_back(c.phase); });
    }
    // The left trigger is the negative part, so the start depends on how far the control is moved
    // and not on the sign of the value. 0.2 is too little to press, and therefore performed is
    // missing from the phases below.
    Trigger(GamepadState::kLeftTriggerOffset, 0.2f);
    Step();
    EXPECT_EQ(axis->phase(), InputActionPhase::Started);
    Trigger(GamepadState::kLeftTriggerOffset, 0.0f);
    Step();
    EXPECT_EQ(axis->phase(), InputActionPhase::Waiting);
    EXPECT_EQ(phases, (std::vector<InputActionPhase>{InputActionPhase::Started, InputActionPhase::Canceled}));
}

TEST_F(InputActionTest, DisabledActionsReadNothingAndCancelWhatRuns) {
    // The counters live in the fixture: the space bar is still held when the asset goes in TearDown, and
    // that cancels the action once more, after the test body's locals are gone.
    int& canceled = canceledCount;
    int& performed = performedCount;
    fire->canceled.Add([&](const InputAction::CallbackContext&) { ++canceled; });
    fire->performed.Add([&](const InputAction::CallbackContext&) { ++performed; });
    Key(Key::Space, true);
    Step();
    ASSERT_TRUE(fire->IsPressed());
    // Disabling raises canceled itself and marks the release straight away, with no Step() in
    // between.
    fire->Disable();
    EXPECT_EQ(canceled, 1);
    EXPECT_FALSE(fire->IsPressed());
    EXPECT_TRUE(fire->WasReleasedThisFrame());
    EXPECT_EQ(fire->phase(), InputActionPhase::Disabled);
    // This release and new press arrive while the action is disabled, so performed stays at 1. The
    // key ends up held, which the part after Enable() depends on.
    Key(Key::Space, false);
    Key(Key::Space, true);
    Step();
    EXPECT_EQ(performed, 1);
    EXPECT_FALSE(fire->WasPressedThisFrame());
    EXPECT_EQ(fire->ReadValue<float>(), 0.0f);
    fire->Enable();
    // Enabling does not look at keys that are already down, so the action waits even though the
    // space bar is held.
    EXPECT_EQ(fire->phase(), InputActionPhase::Waiting);
    Key(Key::A, true);  // the next keyboard event lets the action see the held space bar
    Step();
    EXPECT_TRUE(fire->IsPressed());
    EXPECT_EQ(performed, 2);
}

TEST_F(InputActionTest, MapAndAssetEnableAndDisableTheirActions) {
    InputActionMap* map = asset->FindActionMap("Test", true);
    map->Disable();
    EXPECT_FALSE(map->enabled());
    // Test is the only map, so once it is disabled nothing in the asset is enabled any more.
    EXPECT_FALSE(asset->enabled());
    EXPECT_FALSE(axis->enabled());
    asset->Enable();
    EXPECT_TRUE(map->enabled());
    EXPECT_TRUE(steer->enabled());
}

TEST_F(InputActionTest, OverridesReplaceThePathUntilRemoved) {
    EXPECT_EQ(fire->bindings()[0].effectivePath(), "<Keyboard>/space");
    fire->ApplyBindingOverride(0, "<Keyboard>/q");
    // An override is kept beside the original path and does not replace it, which is what makes it
    // possible to remove it later.
    EXPECT_EQ(fire->bindings()[0].path, "<Keyboard>/space");
    EXPECT_EQ(fire->bindings()[0].overridePath, "<Keyboard>/q");
    EXPECT_EQ(fire->bindings()[0].effectivePath(), "<Keyboard>/q");
    EXPECT_EQ(fire->GetBindingDisplayString(0), "Q");
    // The space bar stays down from here on. It is ignored while the override is in place and
    // counts again once the override is removed.
    Key(Key::Space, true);
    Step();
    EXPECT_FALSE(fire->IsPressed());
    Key(Key::Q, true);
    Step();
    EXPECT_TRUE(fire->IsPressed());
    fire->RemoveBindingOverride(0);  // the held Q no longer counts
    EXPECT_EQ(fire->bindings()[0].effectivePath(), "<Keyboard>/space");
    EXPECT_TRUE(fire->IsPressed());  // ... but the space bar is still down
    Key(Key::Space, false);
    Step();
    EXPECT_FALSE(fire->IsPressed());
    // Fire has two bindings, 0 and 1, so 2 is the first index past the end.
    EXPECT_THROW(fire->ApplyBindingOverride(2, "<Keyboard>/q"), std::out_of_range);
    EXPECT_THROW(fire->ApplyBindingOverride(-1, "<Keyboard>/q"), std::out_of_range);
}

TEST_F(InputActionTest, ACompositePartCanBeOverridden) {
    // Index 2 is the positive part of the keyboard composite. The negative part keeps its S key.
    axis->ApplyBindingOverride(2, "<Keyboard>/upArrow");
    Key(Key::UpArrow, true);
    Step();
    EXPECT_EQ(axis->ReadValue<float>(), 1.0f);
    axis->RemoveAllBindingOverrides();
    // The up arrow is still held, but it is no longer bound and W is not down, so the value drops
    // to 0 at once.
    EXPECT_EQ(axis->ReadValue<float>(), 0.0f);
    EXPECT_EQ(axis->bindings()[2].effectivePath(), "<Keyboard>/w");
}

TEST_F(InputActionTest, DisplayStrings) {
    // A composite is shown as its parts joined by a slash, whereas index 4 is a single part and
    // shows only its own control.
    EXPECT_EQ(axis->GetBindingDisplayString(0), "S/W");
    EXPECT_EQ(axis->GetBindingDisplayString(4), "Left Trigger");
    EXPECT_EQ(fire->GetBindingDisplayString(1), "Button North");
    EXPECT_THROW(fire->GetBindingDisplayString(2), std::out_of_range);
    EXPECT_THROW(fire->GetBindingDisplayString(-1), std::out_of_range);
}

TEST_F(InputActionTest, HandlersCanBeRemovedByTokenOrOwnerEvenWhileRaised) {
    int a = 0, b = 0;
    // Only the address of this variable matters, as the key under which the handler is registered
    // and later removed.
    const int owner = 0;
    int tokenA = 0;
    // The token is known only after Add returns, so the handler captures the variable by reference
    // and reads it when it runs.
    tokenA = fire->performed.Add([&](const InputAction::CallbackContext&) {
        ++a;
        fire->performed.Remove(tokenA);
    });
    fire->performed.Add([&](const InputAction::CallbackContext&) { ++b; }, &owner);
    Key(Key::Space, true);
    Key(Key::Space, false);
    Key(Key::Space, true);
    // Two presses in one update perform the action twice. The first handler removes itself during
    // the first run and so counts 1, while the second handler is not skipped and counts 2.
    Step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(fire->performed.RemoveOwner(&owner), 1);
    EXPECT_EQ(fire->performed.size(), 0u);
}

TEST_F(InputActionTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    Log::SetQuiet(true);
    int errors = 0;
    const int token =
        Log::AddListener([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    int after = 0;
    // The throwing handler is added first, so the count of 1 below shows that the handlers after
    // it still get their turn.
    fire->performed.Add([](const InputAction::CallbackContext&) { throw std::runtime_error("boom"); });
    fire->performed.Add([&](const InputAction::CallbackContext&) { ++after; });
    Key(Key::Space, true);
    Step();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(errors, 1);
    // The listener refers to the local error counter and has to go before the test returns.
    Log::RemoveListener(token);
    Log::SetQuiet(false);
}

TEST_F(InputActionTest, AHandlerMayDisableItsActionDuringStarted) {
    int performed = 0;
    // A key press normally raises started and then performed within the same update. After the
    // first handler has disabled the action, the second event must not follow.
    fire->started.Add([&](const InputAction::CallbackContext&) { fire->Disable(); });
    fire->performed.Add([&](const InputAction::CallbackContext&) { ++performed; });
    Key(Key::Space, true);
    Step();
    EXPECT_EQ(performed, 0);
    EXPECT_EQ(fire->phase(), InputActionPhase::Disabled);
}

TEST_F(InputActionTest, DeviceAndBindingMasksLimitWhatFeedsTheActions) {
    auto* other = InputSystem::AddDevice<Gamepad>("Other");
    // The list names the devices that may feed the actions. The pad called Other is not on it, so
    // its button is ignored.
    asset->setDevices(std::vector<InputDevice*>{pad, keyboard});
    InputSystem::QueueGamepadButton(*other, static_cast<int>(GamepadButton::North), true);
    Step();
    EXPECT_FALSE(fire->IsPressed());
    asset->setDevices(std::nullopt);
    InputBinding keyboardOnly;
    keyboardOnly.groups = "Keyboard";
    // The mask leaves only the bindings in the Keyboard group, which for Fire is the space bar.
    // The device limit has already been lifted, so it is the mask alone that keeps the North
    // button out.
    asset->setBindingMask(keyboardOnly);
    InputSystem::QueueGamepadButton(*pad, static_cast<int>(GamepadButton::North), true);
    Step();
    EXPECT_FALSE(fire->IsPressed());
    Key(Key::Space, true);
    Step();
    EXPECT_TRUE(fire->IsPressed());
}

}  // namespace
