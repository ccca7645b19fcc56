/*
 * Checks the game's input actions from the JSON asset through to the values and callbacks the game
 * sees. A table of expected bindings is compared with the loaded asset, broken assets must be
 * refused with the right error, and queued keyboard and gamepad states must come out as thrust and
 * rotation. The fixture adds one keyboard and one pad and enables the actions. Queued input takes
 * effect only when Step runs, so each test queues first, steps, and then reads.
 */
#include "input/InputActions.h"

#include "engine/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace eng;

// One expected binding. The index counts within its action, not within the whole map. A composite
// row carries the composite's type as its path and is followed by its negative and positive parts,
// which hold the real control paths.
struct Row {
    const char* action;
    int index;
    const char* name;
    const char* path;
    bool composite;
    bool part;
};

// Every binding of "Player", in asset order.
const Row kRows[] = {
    {"Thrust", 0, "KeyboardWASD", "1DAxis", true, false},
    {"Thrust", 1, "negative", "<Keyboard>/s", false, true},
    {"Thrust", 2, "positive", "<Keyboard>/w", false, true},
    {"Thrust", 3, "KeyboardArrows", "1DAxis", true, false},
    {"Thrust", 4, "negative", "<Keyboard>/downArrow", false, true},
    {"Thrust", 5, "positive", "<Keyboard>/upArrow", false, true},
    {"Thrust", 6, "Controller", "1DAxis", true, false},
    {"Thrust", 7, "negative", "<Gamepad>/leftShoulder", false, true},
    {"Thrust", 8, "positive", "<Gamepad>/rightShoulder", false, true},
    {"Thrust", 9, "Controller1", "1DAxis", true, false},
    {"Thrust", 10, "negative", "<Gamepad>/leftTrigger", false, true},
    {"Thrust", 11, "positive", "<Gamepad>/rightTrigger", false, true},
    {"Thrust", 12, "Controller3", "1DAxis", true, false},
    {"Thrust", 13, "negative", "<Gamepad>/dpad/down", false, true},
    {"Thrust", 14, "positive", "<Gamepad>/dpad/up", false, true},
    {"Upgrade", 0, "", "<Keyboard>/e", false, false},
    {"Upgrade", 1, "", "<Gamepad>/buttonSouth", false, false},
    {"Rotate", 0, "KeyboardWASD", "1DAxis", true, false},
    {"Rotate", 1, "negative", "<Keyboard>/a", false, true},
    {"Rotate", 2, "positive", "<Keyboard>/d", false, true},
    {"Rotate", 3, "KeyboardArrows", "1DAxis", true, false},
    {"Rotate", 4, "negative", "<Keyboard>/leftArrow", false, true},
    {"Rotate", 5, "positive", "<Keyboard>/rightArrow", false, true},
    {"Rotate", 6, "Controller", "1DAxis", true, false},
    {"Rotate", 7, "negative", "<Gamepad>/rightStick/left", false, true},
    {"Rotate", 8, "positive", "<Gamepad>/rightStick/right", false, true},
    {"Rotate", 9, "Controller1", "1DAxis", true, false},
    {"Rotate", 10, "negative", "<Gamepad>/leftStick/left", false, true},
    {"Rotate", 11, "positive", "<Gamepad>/leftStick/right", false, true},
    {"Rotate", 12, "Controller3", "1DAxis", true, false},
    {"Rotate", 13, "negative", "<Gamepad>/dpad/left", false, true},
    {"Rotate", 14, "positive", "<Gamepad>/dpad/right", false, true},
    {"Spray", 0, "", "<Keyboard>/space", false, false},
    {"Magnet", 0, "", "<Keyboard>/f", false, false},
    {"Pause", 0, "", "<Keyboard>/escape", false, false},
    {"Pause", 1, "", "<Keyboard>/p", false, false},
    {"Pause", 2, "", "<Gamepad>/start", false, false},
    {"DismissKey", 0, "", "<Keyboard>/backspace", false, false},
    {"DismissKey", 1, "", "<Gamepad>/buttonEast", false, false},
    {"Spray", 1, "", "<Gamepad>/buttonNorth", false, false},
    {"Magnet", 1, "", "<Gamepad>/buttonWest", false, false},
};

class InputActionsTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
        pad = InputSystem::AddDevice<Gamepad>("Pad");
        actions = std::make_unique<InputActions>();
        // Actions report values and callbacks only while enabled, so the tests that read input
        // depend on this call.
        actions->Enable();
    }
    void TearDown() override {
        // Releases the actions before the base class takes down the input system they are bound
        // to.
        actions.reset();
        InputFixture::TearDown();
    }
    std::unique_ptr<InputActions> actions;
    Keyboard* keyboard = nullptr;
    Gamepad* pad = nullptr;
};

TEST_F(InputActionsTest, TheAssetHoldsAll41BindingsInAssetOrder) {
    const auto all = actions->bindings();
    // An assertion that stops the test, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(all.size(), std::size(kRows));
    for (size_t i = 0; i < all.size(); ++i) {
        const Row& r = kRows[i];
        EXPECT_EQ(all[i].action, r.action) << i;
        EXPECT_EQ(all[i].name, r.name) << i;
        EXPECT_EQ(all[i].path, r.path) << i;
        EXPECT_EQ(all[i].isComposite, r.composite) << i;
        EXPECT_EQ(all[i].isPartOfComposite, r.part) << i;
        EXPECT_EQ(all[i].groups, "");
        EXPECT_EQ(all[i].interactions, "");
        EXPECT_EQ(all[i].processors, "");
    }
}

TEST_F(InputActionsTest, BindingIndicesCountWithinEachAction) {
    for (const Row& r : kRows) {
        InputAction* a = actions->FindAction(r.action, true);
        // An action's bindings need not be adjacent in the asset. Spray's index 1 is the gamepad
        // binding, which stands seven rows after its index 0 in the table.
        EXPECT_EQ(a->bindings()[r.index].path, r.path) << r.action << " " << r.index;
    }
    auto player = actions->Player();
    EXPECT_EQ(player.Thrust().bindings().size(), 15u);
    EXPECT_EQ(player.Rotate().bindings().size(), 15u);
    EXPECT_EQ(player.Upgrade().bindings().size(), 2u);
    EXPECT_EQ(player.Spray().bindings().size(), 2u);
    EXPECT_EQ(player.Magnet().bindings().size(), 2u);
    EXPECT_EQ(player.Pause().bindings().size(), 3u);
    EXPECT_EQ(player.DismissKey().bindings().size(), 2u);
}

TEST_F(InputActionsTest, ActionsAndIds) {
    EXPECT_EQ(actions->asset()->name(), "Input Actions");
    EXPECT_TRUE(actions->controlSchemes().empty());
    // The order of actions differs from that of the bindings: Rotate is second here, while its
    // bindings come after those of Upgrade.
    const std::vector<std::string> order = {"Thrust", "Rotate", "Upgrade",   "Spray",
                                            "Magnet", "Pause",  "DismissKey"};
    const auto list = actions->actions();
    ASSERT_EQ(list.size(), order.size());
    std::set<std::string> ids{actions->Player().Get().id()};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->name(), order[i]);
        EXPECT_EQ(list[i]->type(), InputActionType::Button);
        EXPECT_FALSE(list[i]->initialStateCheck());
        // Only the first three, Thrust, Rotate and Upgrade, leave the control type open.
        EXPECT_EQ(list[i]->expectedControlType(), i < 3 ? "" : "Button") << order[i];
        ids.insert(list[i]->id());
    }
    // Map, action and binding ids all go into one set, where duplicates collapse. A size of 1 + 7
    // + 41 = 49 therefore proves that no two are equal, even across kinds.
    for (const auto& b : actions->bindings()) ids.insert(b.id);
    EXPECT_EQ(ids.size(), 1u + 7u + 41u);  // every id unique
    EXPECT_EQ(ids.count(""), 0u);
    EXPECT_TRUE(actions->Contains(&actions->Player().Spray()));
    // The wrapper returned by Player() must refer to the asset's own map and not to a copy, so the
    // addresses are compared.
    EXPECT_EQ(&static_cast<InputActionMap&>(actions->Player()), actions->asset()->FindActionMap("Player"));
}

TEST_F(InputActionsTest, AMissingMapOrActionFailsTheConstruction) {
    // Valid JSON that lacks a needed map or action gives invalid_argument, while text that does
    // not parse gives InputActionAssetError.
    EXPECT_THROW(InputActions(R"({"maps": [{"name": "Other"}]})"), std::invalid_argument);
    std::string withoutDismiss = InputActions::AssetText();
    const size_t at = withoutDismiss.find("\"DismissKey\"");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of the name with both quotes. The JSON stays well formed, so only the
    // lookup of the action can fail.
    withoutDismiss.replace(at, 12, "\"Dismiss\"");
    EXPECT_THROW(InputActions{withoutDismiss}, std::invalid_argument);
    EXPECT_THROW(InputActions("{"), InputActionAssetError);
}

TEST_F(InputActionsTest, TheAssetFileIsReadWithAClearErrorForEachFault) {
    // The shipped file builds the actions.
    EXPECT_EQ(InputActions::AssetPath().filename(), "InputActions.json");
    EXPECT_NO_THROW(InputActions::ReadAsset(InputActions::AssetPath()));
    EXPECT_EQ(InputActions::AssetText(), InputActions::ReadAsset(InputActions::AssetPath()));

    const std::filesystem::path folder = std::filesystem::path(SKIMMER_TEST_TMP) / "InputActionsTest";
    // Succeeds as well when the folder is left from an earlier run.
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* reason;
    };
    const Case cases[] = {
        {"missing.json", nullptr, "is missing or cannot be read"},
        {"empty.json", "", "not valid JSON"},
        {"broken.json", "{\"maps\": [", "not valid JSON"},
        {"array.json", "[]", "expected an object"},
        {"no-player.json", R"({"name": "A", "maps": [{"name": "Other", "actions": []}]})", "Player"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = folder / c.name;
        // Clears what an earlier run left, above all for the case that needs the file to be
        // absent. Removing a file that does not exist is not an error.
        std::filesystem::remove(path);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // ReadAsset opens the file. The empty string still creates a file, unlike the null
        // pointer.
        if (c.text) std::ofstream(path) << c.text;
        try {
            InputActions::ReadAsset(path);
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const InputActionAssetError& e) {
            const std::string message = e.what();
            // The message has to name the file as well as the reason, so that a broken asset can
            // be found from the error alone.
            EXPECT_NE(message.find(path.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
        }
    }
}

TEST_F(InputActionsTest, KeyboardAndGamepadDriveThrustAndRotate) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        GamepadState pad;
        float thrust;
        float rotate;
    };
    // Builds a pad state in place, starting from one with nothing pressed, so that a row states
    // only what differs.
    auto padWith = [](auto set) {
        GamepadState s;
        set(s);
        return s;
    };
    const Case cases[] = {
        {"w", {Key::W}, {}, 1.0f, 0.0f},
        {"s", {Key::S}, {}, -1.0f, 0.0f},
        {"w+s", {Key::W, Key::S}, {}, 0.0f, 0.0f},
        {"up arrow, a", {Key::UpArrow, Key::A}, {}, 1.0f, -1.0f},
        {"down arrow, right arrow", {Key::DownArrow, Key::RightArrow}, {}, -1.0f, 1.0f},
        {"right shoulder",
         {},
         padWith([](GamepadState& s) { s.SetButton(GamepadButton::RightShoulder, true); }),
         1.0f,
         0.0f},
        {"left trigger", {}, padWith([](GamepadState& s) { s.leftTrigger = 1.0f; }), -1.0f, 0.0f},
        {"dpad up+right",
         {},
         padWith([](GamepadState& s) {
             s.SetButton(GamepadButton::DpadUp, true);
             s.SetButton(GamepadButton::DpadRight, true);
         }),
         1.0f,
         1.0f},
        {"left stick x", {}, padWith([](GamepadState& s) { s.leftStickX = -0.6f; }), 0.0f, -0.6f},
        {"right stick x", {}, padWith([](GamepadState& s) { s.rightStickX = 0.7f; }), 0.0f, 0.7f},
    };
    for (const Case& c : cases) {
        // Both devices get a complete state in each round, which also releases whatever the
        // previous case held down.
        std::vector<uint8_t> keys(Keyboard::kStateSize, 0);
        for (Key k : c.keys) Keyboard::SetKey(keys, k, true);
        InputSystem::QueueStateEvent(*keyboard, keys.data(), keys.size());
        InputSystem::QueueStateEvent(*pad, c.pad);
        Step();
        auto player = actions->Player();
        EXPECT_FLOAT_EQ(player.Thrust().ReadValue<float>(), c.thrust) << c.what;
        EXPECT_FLOAT_EQ(player.Rotate().ReadValue<float>(), c.rotate) << c.what;
    }
}

// Writes down each callback as the action's name and phase, so a test can compare the whole
// sequence including its order.
class Recorder : public InputActions::IPlayerActions {
public:
    void OnThrust(const InputActions::CallbackContext& c) override { Add("Thrust", c); }
    void OnRotate(const InputActions::CallbackContext& c) override { Add("Rotate", c); }
    void OnUpgrade(const InputActions::CallbackContext& c) override { Add("Upgrade", c); }
    void OnSpray(const InputActions::CallbackContext& c) override { Add("Spray", c); }
    void OnMagnet(const InputActions::CallbackContext& c) override { Add("Magnet", c); }
    void OnPause(const InputActions::CallbackContext& c) override { Add("Pause", c); }
    void OnDismissKey(const InputActions::CallbackContext& c) override { Add("DismissKey", c); }
    std::vector<std::string> calls;

private:
    // Exactly one text is chosen per call, and a context in none of the three phases shows up as a
    // question mark in the comparison.
    void Add(const char* action, const InputActions::CallbackContext& c) {
        const char* phase = c.started()     ? "started"
                            : c.performed() ? "performed"
                            : c.canceled()  ? "canceled"
                                            : "?";
        calls.push_back(std::string(action) + " " + phase);
    }
};

TEST_F(InputActionsTest, CallbackInterfacesHearTheirActions) {
    Recorder a, b;
    auto player = actions->Player();
    player.AddCallbacks(&a);
    player.AddCallbacks(&a);  // already there: no second subscription
    player.AddCallbacks(nullptr);
    InputSystem::QueueKey(*keyboard, Key::F, true);
    // Press and release are queued for the same step, and both must still be processed in order.
    // That gives three calls, where a second subscription would give six.
    InputSystem::QueueKey(*keyboard, Key::F, false);
    Step();
    EXPECT_EQ(a.calls, (std::vector<std::string>{"Magnet started", "Magnet performed", "Magnet canceled"}));

    // SetCallbacks replaces every listener, so the press below must leave the first recorder at
    // its three calls.
    player.SetCallbacks(&b);  // a leaves, b joins
    InputSystem::QueueGamepadButton(*pad, static_cast<int>(GamepadButton::Start), true);
    Step();
    EXPECT_EQ(a.calls.size(), 3u);
    // The button is still held, so no canceled call has come yet.
    EXPECT_EQ(b.calls, (std::vector<std::string>{"Pause started", "Pause performed"}));

    player.RemoveCallbacks(&a);  // not listed: nothing happens
    player.RemoveCallbacks(&b);
    // The release would add a canceled call to the second recorder if it were still subscribed.
    InputSystem::QueueGamepadButton(*pad, static_cast<int>(GamepadButton::Start), false);
    Step();
    EXPECT_EQ(b.calls.size(), 2u);
    player.SetCallbacks(nullptr);
    // Setting null removes all listeners and adds none, which is seen here directly on the event
    // of one action.
    EXPECT_EQ(player.Pause().canceled.size(), 0u);
}

TEST_F(InputActionsTest, PlayerMapEnablesAndDisables) {
    auto player = actions->Player();
    player.Disable();
    EXPECT_FALSE(player.enabled());
    // Disabling the map reaches its actions too, so a single call silences all of the player's
    // input.
    EXPECT_FALSE(player.Thrust().enabled());
    player.Enable();
    EXPECT_TRUE(player.enabled());
    // After this the fixture's TearDown still destroys the object, so destruction has to work on
    // disposed actions.
    actions->Dispose();
    EXPECT_EQ(actions->asset(), nullptr);
}

}  // namespace
