/*
 * Checks how InputManager shares one set of input actions between scenes, names their bindings on
 * screen and lets the player rebind them. The UI is replaced by hooks that record texts and
 * selection clears, so a test can read what the player would see. A typical test makes a manager,
 * runs a frame to refresh the names, starts a rebinding, queues input and runs enough frames for
 * it to finish. Much of the state is static, so the base fixture has to reset it around each test.
 */
#include "input/InputManager.h"

#include "engine/input/InputSystem.h"
#include "InputGameTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace eng;

class InputManagerTest : public inputtest::GameInputFixture {
protected:
    // The base set-up comes first because it clears the hooks and resets the input system, which
    // would undo the lines below.
    void SetUp() override {
        GameInputFixture::SetUp();
        // Texts are kept by object name, so two objects with the same name share one entry and the
        // last write wins.
        InputManager::uiHooks.setText = [this](GameObject& object, const std::string& text) {
            texts[object.name] = text;
            return true;
        };
        InputManager::uiHooks.clearSelection = [this] { ++selectionClears; };
        pad = InputSystem::AddDevice<Gamepad>("Pad");
    }

    // The two HUD objects are optional; the use key text and the controller glyph are checked
    // through them.
    InputManager* MakeManager(bool withHud = true) {
        GameObject* go = GameObject::Create("InputManager");
        auto* manager = go->AddComponent<InputManager>();
        if (withHud) {
            manager->useKeyText = GameObject::Create("UseKeyText");
            manager->useKeyController = GameObject::Create("UseKeyController");
        }
        return manager;
    }
    void MakeOptionTexts() {
        for (const char* name : {"SprayingText", "SprayingTextReal", "MagnetText"}) GameObject::Create(name);
    }
    // Needs a manager to have been made first, as the shared actions are null until then.
    InputActions::PlayerActions Player() { return InputManager::inputActions->Player(); }
    void Press(GamepadButton button, bool down) {
        InputSystem::QueueGamepadButton(*pad, static_cast<int>(button), down);
    }

    Gamepad* pad = nullptr;
    std::map<std::string, std::string> texts;
    int selectionClears = 0;
};

TEST_F(InputManagerTest, TheFirstManagerCreatesTheSharedActionsOnce) {
    EXPECT_EQ(InputManager::inputActions, nullptr);
    MakeManager();
    // The actions exist as soon as the component is added, before a frame has run.
    ASSERT_NE(InputManager::inputActions, nullptr);
    EXPECT_EQ(LogCount("CREATING"), 1);
    EXPECT_TRUE(Player().enabled());
    InputActions* shared = InputManager::inputActions;
    // The override marks the shared actions, so the second manager can be shown to keep them
    // rather than build equal ones.
    Player().Upgrade().ApplyBindingOverride(0, "<Keyboard>/q");

    // A later scene's manager keeps the actions and their overrides and logs nothing.
    MakeManager();
    EXPECT_EQ(InputManager::inputActions, shared);
    EXPECT_EQ(LogCount("CREATING"), 1);
    EXPECT_EQ(Player().Upgrade().bindings()[0].effectivePath(), "<Keyboard>/q");
}

TEST_F(InputManagerTest, TheFirstFrameRefreshesNamesAndLabels) {
    auto* manager = MakeManager();
    // The flag is false before the first frame, yet the names are filled in after it, so a caller
    // needn't ask for the first refresh.
    EXPECT_FALSE(manager->updateCurrentSelected);
    Frame();
    EXPECT_FALSE(manager->updateCurrentSelected);
    EXPECT_EQ(manager->currentControllerABXYUpgradeSelected, "Button South");
    EXPECT_EQ(manager->currentControllerABXYCannonSelected, "Button North");
    EXPECT_EQ(manager->currentControllerABXYMagnetSelected, "Button West");
    EXPECT_EQ(texts["UseKeyText"], "E");
    EXPECT_EQ(InputManager::translatedUpgrading, "Upgrading");
    EXPECT_EQ(InputManager::translatedSpraying, "Spraying");
    EXPECT_EQ(InputManager::translatedMagnet, "Magnet");
}

TEST_F(InputManagerTest, LabelsComeFromTheOptionsTable) {
    std::vector<std::string> lookups;
    // Without this hook the labels are the plain English words checked in the test above. The
    // recorded lookups show that one frame asks for each label once, in this order.
    InputManager::uiHooks.localize = [&](const std::string& table, const std::string& entry) {
        lookups.push_back(table + "/" + entry);
        return "<" + entry + ">";
    };
    MakeManager();
    Frame();
    EXPECT_EQ(lookups, (std::vector<std::string>{"Options/upgrading", "Options/spraying", "Options/magnet"}));
    EXPECT_EQ(InputManager::translatedSpraying, "<spraying>");
}

TEST_F(InputManagerTest, UseKeyTextHidesKeyNamesLongerThanOneLetter) {
    auto* manager = MakeManager();
    Frame();
    EXPECT_EQ(texts["UseKeyText"], "E");
    // The key's name becomes Space, which is five letters where the HUD text takes one, so three
    // dots stand in for it.
    Player().Upgrade().ApplyBindingOverride(0, "<Keyboard>/space");
    // Setting the flag asks the next frame to read the bindings again.
    manager->updateCurrentSelected = true;
    Frame();
    EXPECT_EQ(texts["UseKeyText"], "...");
}

TEST_F(InputManagerTest, GetUseKeyFollowsUsedKeyboardLast) {
    auto* manager = MakeManager();
    // No frame has run yet, so the key name must be right even before the first refresh.
    EXPECT_EQ(manager->GetUseKey(), "Button South");
    InputManager::usedKeyboardLast = true;
    EXPECT_EQ(manager->GetUseKey(), "E");
}

TEST_F(InputManagerTest, SetInputKeyTextsWritesThePresentOptionTexts) {
    MakeManager();
    Frame();
    InputManager::SetInputKeyTexts();  // a scene without the option texts
    // Uses count, because reading with square brackets would insert an empty entry and spoil later
    // checks.
    EXPECT_EQ(texts.count("SprayingText"), 0u);
    GameObject::Create("SprayingTextReal");
    InputManager::SetInputKeyTexts();
    // The keyboard wasn't used last, so the gamepad's name is shown. Text objects that the scene
    // lacks are skipped without stopping the others.
    EXPECT_EQ(texts["SprayingTextReal"], "Spraying:        Button North");
    EXPECT_EQ(texts.count("MagnetText"), 0u);
    MakeOptionTexts();
    InputManager::usedKeyboardLast = true;
    InputManager::SetInputKeyTexts();
    // The object names mislead: SprayingText carries the upgrade label, and SprayingTextReal
    // carries the spray label.
    EXPECT_EQ(texts["SprayingText"], "Upgrading:        E");
    EXPECT_EQ(texts["SprayingTextReal"], "Spraying:        Space");
    EXPECT_EQ(texts["MagnetText"], "Magnet:        F");
}

TEST_F(InputManagerTest, WhileARebindingWaitsItsActionGivesNothing) {
    auto* manager = MakeManager();
    MakeOptionTexts();
    // Holds the spray key first, so the test can show that starting a rebinding drops a press
    // already under way.
    Key(Key::Space, true);
    Frame();
    ASSERT_TRUE(Player().Spray().IsPressed());
    manager->StartRebinding(InputManager::kSprayButton);
    EXPECT_TRUE(InputManager::isRebinding);
    EXPECT_EQ(selectionClears, 1);
    EXPECT_EQ(texts["SprayingTextReal"], "Spraying:        ...");
    EXPECT_FALSE(Player().Spray().enabled());
    EXPECT_TRUE(manager->updateCurrentSelected);
    // No frame has run since StartRebinding, so disabling the action clears its pressed state at
    // once.
    EXPECT_FALSE(Player().Spray().IsPressed());
    // Input that no rebinding takes (a stick) still does not reach the action.
    InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftStickOffset, 1.0f);
    Frame();
    EXPECT_EQ(Player().Spray().ReadValue<float>(), 0.0f);
    EXPECT_FALSE(Player().Spray().WasPressedThisFrame());
    // The stick did arrive, as Rotate reads it; only the action being rebound is cut off.
    EXPECT_FLOAT_EQ(Player().Rotate().ReadValue<float>(), 1.0f);
    EXPECT_EQ(manager->currentControllerABXYCannonSelected, "Button North");  // refreshed, old binding
    EXPECT_TRUE(InputManager::isRebinding);
}

TEST_F(InputManagerTest, CompletionRestoresTheActionAndShowsTheNewName) {
    auto* manager = MakeManager();
    MakeOptionTexts();
    Frame();
    manager->StartRebinding(InputManager::kUpgradeButton);
    Press(GamepadButton::West, true);
    Frame();
    EXPECT_TRUE(InputManager::isRebinding);  // waits 0.1 s for a better match
    // Six frames are 0.12 s, just past the wait.
    Frame(6);
    EXPECT_FALSE(InputManager::isRebinding);
    EXPECT_EQ(manager->rebindingOperation, nullptr);
    EXPECT_TRUE(Player().Upgrade().enabled());
    // Binding 1 is the gamepad's and binding 0 the keyboard's. A rebinding changes just the one
    // for the device used last.
    EXPECT_EQ(Player().Upgrade().bindings()[1].overridePath, "<Gamepad>/buttonWest");
    EXPECT_EQ(Player().Upgrade().bindings()[0].overridePath, "");
    EXPECT_EQ(texts["SprayingText"], "Upgrading:        Button West");
    EXPECT_FALSE(manager->useKeyController->activeSelf());                     // the old glyph is hidden
    EXPECT_EQ(manager->currentControllerABXYUpgradeSelected, "Button South");  // until the next refresh
    manager->updateCurrentSelected = true;
    Frame();
    EXPECT_EQ(manager->currentControllerABXYUpgradeSelected, "Button West");

    // The action works with the new button, and the old one no longer does.
    Press(GamepadButton::West, false);
    Frame();
    Press(GamepadButton::West, true);
    Frame();
    EXPECT_TRUE(Player().Upgrade().WasPressedThisFrame());
    // South goes down in the same frame as West goes up, so the action would stay pressed if South
    // still drove it.
    Press(GamepadButton::South, true);
    Press(GamepadButton::West, false);
    Frame();
    EXPECT_FALSE(Player().Upgrade().IsPressed());
}

TEST_F(InputManagerTest, KeyboardRebindingUsesBindingZero) {
    auto* manager = MakeManager();
    MakeOptionTexts();
    InputManager::usedKeyboardLast = true;
    Frame();
    manager->StartRebinding(InputManager::kMagnetButton);
    Key(Key::G, true);
    // One frame takes the key in and six more cover the 0.1 s wait.
    Frame(7);
    EXPECT_EQ(Player().Magnet().bindings()[0].overridePath, "<Keyboard>/g");
    EXPECT_EQ(texts["MagnetText"], "Magnet:        G");
    // The glyph belongs to the use key on the controller, and neither changed here.
    EXPECT_TRUE(manager->useKeyController->activeSelf());
}

TEST_F(InputManagerTest, EscapeCancelsARebinding) {
    auto* manager = MakeManager();
    MakeOptionTexts();
    Frame();
    manager->StartRebinding(InputManager::kSprayButton);
    Key(Key::Escape, true);
    Frame();
    // Cancelling takes effect in the frame that sees the key, without the wait that a match has.
    EXPECT_FALSE(InputManager::isRebinding);
    EXPECT_EQ(manager->rebindingOperation, nullptr);
    EXPECT_TRUE(Player().Spray().enabled());
    EXPECT_EQ(Player().Spray().bindings()[1].overridePath, "");
    EXPECT_EQ(texts["SprayingTextReal"], "Spraying:        Button North");
    EXPECT_FALSE(Player().Pause().WasPressedThisFrame());  // the cancelling key does not also pause
}

TEST_F(InputManagerTest, ARebindingTimesOutAfterTenSeconds) {
    auto* manager = MakeManager();
    MakeOptionTexts();
    Frame();
    manager->StartRebinding(InputManager::kMagnetButton);
    Frame(490);  // 9.8 s
    EXPECT_TRUE(InputManager::isRebinding);
    // Brings the total to 505 frames, or 10.1 s, past the limit of ten seconds.
    Frame(15);
    EXPECT_FALSE(InputManager::isRebinding);
    EXPECT_TRUE(Player().Magnet().enabled());
    EXPECT_EQ(Player().Magnet().bindings()[1].overridePath, "");
}

TEST_F(InputManagerTest, NeverTwoRebindingsAtOnce) {
    auto* manager = MakeManager();
    MakeOptionTexts();
    Frame();
    manager->StartRebinding(InputManager::kSprayButton);
    // Keeps hold of the first operation, so its state can still be asked after the manager has
    // moved on to the second.
    auto first = manager->rebindingOperation;
    manager->StartRebinding(InputManager::kSprayButton);  // the same button again: keeps waiting
    EXPECT_EQ(manager->rebindingOperation, first);
    manager->StartRebinding(InputManager::kMagnetButton);  // another one: the first gives up
    EXPECT_TRUE(first->canceled());
    EXPECT_TRUE(Player().Spray().enabled());
    EXPECT_FALSE(Player().Magnet().enabled());
    // Cancelling the first operation must not leave the flag false while the second is waiting.
    EXPECT_TRUE(InputManager::isRebinding);
    Press(GamepadButton::DpadLeft, true);
    Frame(7);
    EXPECT_EQ(Player().Magnet().bindings()[1].overridePath, "<Gamepad>/dpad/left");
    EXPECT_EQ(Player().Spray().bindings()[1].overridePath, "");
    EXPECT_FALSE(InputManager::isRebinding);
}

TEST_F(InputManagerTest, DisablingTheManagerCancelsItsRebinding) {
    auto* manager = MakeManager();
    Frame();
    manager->StartRebinding(InputManager::kUpgradeButton);
    // The cancel happens inside this call, with no frame needed, so the shared action isn't left
    // disabled.
    manager->SetEnabled(false);
    EXPECT_FALSE(InputManager::isRebinding);
    EXPECT_TRUE(Player().Upgrade().enabled());
}

TEST_F(InputManagerTest, BadButtonNumbersChangeNothing) {
    auto* manager = MakeManager();
    // No button has the number 3, so the call logs one error and starts nothing.
    manager->StartRebinding(3);
    EXPECT_FALSE(InputManager::isRebinding);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(InputManagerTest, LogBindingsListsEveryBinding) {
    MakeManager();
    Player().Upgrade().ApplyBindingOverride(1, "<Gamepad>/buttonWest");
    // Drops earlier lines such as CREATING, so that the listing is the first entry. It arrives as
    // one log line with line breaks inside.
    log.clear();
    InputManager::LogBindings(Player().Upgrade());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "=== BINDINGS for Player/Upgrade ===\n"
              "[0] path='<Keyboard>/e'  override=''  effective='E'  groups=''  isComposite=False  "
              "isPartOfComposite=False\n"
              "[1] path='<Gamepad>/buttonSouth'  override='<Gamepad>/buttonWest'  effective='Button West'  "
              "groups=''  isComposite=False  isPartOfComposite=False");
    log.clear();
    InputManager::LogBindings(Player().Thrust());
    // A composite is listed before its parts and is named after their keys. Only the start of the
    // listing is compared.
    EXPECT_NE(log[0].find("[0] path='1DAxis'  override=''  effective='S/W'  groups=''  isComposite=True  "
                          "isPartOfComposite=False\n[1] path='<Keyboard>/s'"),
              std::string::npos);
}

}  // namespace
