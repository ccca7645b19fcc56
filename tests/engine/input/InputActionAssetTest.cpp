/*
 * Loads action assets from JSON text and checks the maps, actions and bindings that come out, the
 * lookups on them, the errors for malformed text and the warnings for odd bindings. A binding
 * names its action in the text, and after loading each action lists its own bindings, counted from
 * 0. Lookups hand out plain pointers to objects that belong to one loaded asset, so loading the
 * same text twice gives distinct actions. Text with a broken structure throws, while a binding
 * that merely makes no sense is logged and loading goes on.
 */
#include "engine/input/InputActionAsset.h"

#include "engine/core/Log.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace eng;

// Move has a composite followed by its two parts, and Jump has two plain bindings, which makes 5
// bindings in all. The Menu map leaves out most optional fields, and ids appear both with and
// without braces. Several tests rely on this exact order and these counts.
constexpr const char* kAsset = R"({
  "name": "Input Actions",
  "maps": [
    {"name": "Player", "id": "{11111111-0000-0000-0000-000000000001}",
     "actions": [
       {"name": "Move", "type": "Button", "id": "a1", "expectedControlType": "", "processors": "",
        "interactions": "", "initialStateCheck": false},
       {"name": "Jump", "type": "Button", "id": "a2", "expectedControlType": "Button", "processors": "",
        "interactions": "", "initialStateCheck": false}
     ],
     "bindings": [
       {"name": "WASD", "id": "b1", "path": "1DAxis", "interactions": "", "processors": "", "groups": "",
        "action": "Move", "isComposite": true, "isPartOfComposite": false},
       {"name": "negative", "id": "b2", "path": "<Keyboard>/s", "interactions": "", "processors": "", "groups": "",
        "action": "Move", "isComposite": false, "isPartOfComposite": true},
       {"name": "positive", "id": "b3", "path": "<Keyboard>/w", "interactions": "", "processors": "", "groups": "",
        "action": "Move", "isComposite": false, "isPartOfComposite": true},
       {"name": "", "id": "b4", "path": "<Keyboard>/space", "interactions": "", "processors": "", "groups": "KBM",
        "action": "Jump", "isComposite": false, "isPartOfComposite": false},
       {"name": "", "id": "b5", "path": "<Gamepad>/buttonSouth", "interactions": "", "processors": "", "groups": "Pad",
        "action": "Jump", "isComposite": false, "isPartOfComposite": false}
     ]},
    {"name": "Menu", "id": "m2", "actions": [{"name": "Back", "type": "Value", "id": "a3"}], "bindings": []}
  ],
  "controlSchemes": []
})";

class InputActionAssetTest : public inputtest::InputFixture {};

TEST_F(InputActionAssetTest, ReadsMapsActionsAndBindingsInOrder) {
    auto asset = InputActionAsset::FromJson(kAsset);
    EXPECT_EQ(asset->name(), "Input Actions");
    ASSERT_EQ(asset->actionMaps().size(), 2u);
    InputActionMap* player = asset->actionMaps()[0];
    EXPECT_EQ(player->name(), "Player");
    EXPECT_EQ(player->id(), "{11111111-0000-0000-0000-000000000001}");
    ASSERT_EQ(player->actions().size(), 2u);
    InputAction* move = player->actions()[0];
    EXPECT_EQ(move->name(), "Move");
    EXPECT_EQ(move->type(), InputActionType::Button);
    EXPECT_EQ(move->expectedControlType(), "");
    EXPECT_EQ(player->actions()[1]->expectedControlType(), "Button");
    EXPECT_FALSE(move->initialStateCheck());
    // The composite itself counts as a binding, so Move has three: the composite at 0, the
    // negative part at 1 and the positive part at 2.
    ASSERT_EQ(move->bindings().size(), 3u);
    EXPECT_TRUE(move->bindings()[0].isComposite);
    EXPECT_EQ(move->bindings()[0].path, "1DAxis");
    EXPECT_EQ(move->bindings()[1].name, "negative");
    EXPECT_TRUE(move->bindings()[2].isPartOfComposite);
    EXPECT_EQ(asset->bindings().size(), 5u);
    EXPECT_EQ(asset->actions().size(), 3u);
    // Back sits in the second map, so a bare name is searched for across all maps.
    EXPECT_EQ(asset->FindAction("Back")->type(), InputActionType::Value);
    EXPECT_TRUE(asset->controlSchemes().empty());
    EXPECT_FALSE(asset->enabled());
}

TEST_F(InputActionAssetTest, BindingIndicesCountWithinTheirOwnAction) {
    // Bindings of two actions interleaved: each action's indices still run 0, 1, 2 in asset order.
    auto asset =
        InputActionAsset::FromJson(R"({"maps": [{"name": "M", "actions": [{"name": "A"}, {"name": "B"}],
      "bindings": [{"path": "<Keyboard>/a", "action": "A"}, {"path": "<Keyboard>/b", "action": "B"},
                   {"path": "<Keyboard>/c", "action": "A"}, {"path": "<Keyboard>/d", "action": "B"}]}]})");
    InputAction* a = asset->FindAction("A", true);
    InputAction* b = asset->FindAction("B", true);
    EXPECT_EQ(a->bindings()[1].path, "<Keyboard>/c");
    EXPECT_EQ(b->bindings()[0].path, "<Keyboard>/b");
    // The map's order is A, B, A, B, so B's second binding is at position 3. B has no third
    // binding, and that gives -1 rather than an exception.
    EXPECT_EQ(b->BindingIndexInMap(1), 3);
    EXPECT_EQ(b->BindingIndexInMap(2), -1);
}

TEST_F(InputActionAssetTest, LookupsByNameIdOrMapPath) {
    auto asset = InputActionAsset::FromJson(kAsset);
    InputAction* jump = asset->FindAction("Player/Jump");
    ASSERT_NE(jump, nullptr);
    // Names match without regard to case. Two lines further down, an id stored as a2 is also found
    // when the caller wraps it in braces.
    EXPECT_EQ(asset->FindAction("jump"), jump);
    EXPECT_EQ(asset->FindAction("a2"), jump);
    EXPECT_EQ(asset->FindActionMap("Player")->FindAction("{a2}"), jump);
    EXPECT_EQ(asset->FindActionMap("m2"), asset->actionMaps()[1]);
    EXPECT_TRUE(asset->Contains(jump));
    // The map part of the path limits the search: Jump exists, but in Player and not in Menu.
    EXPECT_EQ(asset->FindAction("Menu/Jump"), nullptr);
    EXPECT_EQ(asset->FindAction("Nope"), nullptr);
    EXPECT_EQ(asset->FindActionMap("Nope"), nullptr);
    // Passing true turns a failed lookup from a null result into an exception, for the asset and
    // for a single map alike.
    EXPECT_THROW(asset->FindAction("Nope", true), std::invalid_argument);
    EXPECT_THROW(asset->FindActionMap("Nope", true), std::invalid_argument);
    EXPECT_THROW(asset->FindActionMap("Player")->FindAction("Nope", true), std::invalid_argument);

    auto other = InputActionAsset::FromJson(kAsset);
    // Contains goes by the object and not by its name or id, which are equal in both assets.
    EXPECT_FALSE(asset->Contains(other->FindAction("Jump")));
    EXPECT_FALSE(asset->Contains(nullptr));
}

TEST_F(InputActionAssetTest, FindBindingReturnsTheIndexInItsAction) {
    auto asset = InputActionAsset::FromJson(kAsset);
    InputAction* action = nullptr;
    InputBinding mask;
    mask.path = "<Gamepad>/buttonSouth";
    // The index counts within Jump, where the gamepad binding is the second one. In the whole map
    // it would be 4.
    EXPECT_EQ(asset->FindBinding(mask, action), 1);
    EXPECT_EQ(action, asset->FindAction("Jump"));
    // The mask is emptied first, so that the gamepad path from the search above doesn't also have
    // to match.
    mask = {};
    mask.groups = "KBM";
    EXPECT_EQ(asset->FindBinding(mask, action), 0);
    mask = {};
    mask.path = "<Keyboard>/w";
    // Parts of a composite can be found as well: the W key is the third binding of Move.
    EXPECT_EQ(asset->FindBinding(mask, action), 2);
    EXPECT_EQ(action, asset->FindAction("Move"));
    mask.path = "<Keyboard>/x";
    EXPECT_EQ(asset->FindBinding(mask, action), -1);
    // A failed search overwrites the output with null, so the Move pointer from the search before
    // does not linger.
    EXPECT_EQ(action, nullptr);
}

TEST_F(InputActionAssetTest, MalformedTextFailsWithAMessageNamingTheField) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each text is paired with a fragment that the error message must contain. Positions in
    // messages count from 0, so maps[0].actions[0] is the first action of the first map.
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {"[]", "expected an object"},
        {R"({"name": "x"})", "missing \"maps\""},
        {R"({"maps": {}})", "maps: expected an array"},
        {R"({"maps": [{"actions": []}]})", "maps[0]: missing \"name\""},
        {R"({"maps": [{"name": "M", "actions": [{"type": "Button"}]}]})",
         "maps[0].actions[0]: missing \"name\""},
        {R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Trigger"}]}]})",
         "unknown action type"},
        {R"({"maps": [{"name": "M", "actions": [{"name": "A"}, {"name": "A"}]}]})", "appears twice"},
        {R"({"maps": [{"name": "M", "bindings": [{"path": 3}]}]})",
         "maps[0].bindings[0].path: expected a string"},
        {R"({"maps": [{"name": "M", "bindings": [{"isComposite": "yes"}]}]})", "expected true or false"},
        {R"({"maps": [{"name": "M"}, {"name": "M"}]})", "appears twice"},
        {R"({"maps": [], "controlSchemes": [3]})", "controlSchemes[0]"},
    };
    for (const Case& c : cases) {
        try {
            InputActionAsset::FromJson(c.json);
            // Without this line a text that is wrongly accepted would pass unnoticed, because the
            // check on the message runs only in the catch block.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const InputActionAssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST_F(InputActionAssetTest, OddBindingsAreKeptButWarnedAbout) {
    Log::SetQuiet(true);
    int warnings = 0;
    // The comparison adds 1 for a warning and 0 for other levels. The listener holds a reference
    // to the local counter, so it has to be removed before the test returns.
    const int token =
        Log::AddListener([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
    auto asset =
        InputActionAsset::FromJson(R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Button"}],
      "bindings": [{"path": "<Keyboard>/a", "action": "Missing"},
                   {"name": "negative", "path": "<Keyboard>/b", "action": "A", "isPartOfComposite": true},
                   {"path": "2DVector", "action": "A", "isComposite": true},
                   {"path": "<Keyboard>/nokey", "action": "A"}]}]})");
    EXPECT_EQ(warnings, 3);  // unknown action, orphan part, unsupported composite
    InputAction* a = asset->FindAction("A", true);
    // The binding to the action Missing belongs to no action. The orphan part, the unsupported
    // composite and the unknown key all stay with A, which makes three.
    EXPECT_EQ(a->bindings().size(), 3u);
    auto* keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
    // A freshly loaded asset is disabled, so the action has to be switched on before it takes any
    // input.
    a->Enable();
    InputSystem::QueueKey(*keyboard, Key::B, true);
    Step();  // resolving the unknown key path warns once
    EXPECT_EQ(warnings, 4);
    Log::RemoveListener(token);
    Log::SetQuiet(false);
}

}  // namespace
