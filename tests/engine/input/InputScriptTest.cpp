/*
 * Exercises the input script, a text with one JSON object per line that replays keys, gamepad
 * controls, touches and typed text. Parse and Load give either a script or an error text.
 * InjectUpTo then hands over the entries that are due by a frame number, and the fixture's Step
 * runs the input update that processes them. The tests therefore alternate the two calls and look
 * at the devices after each Step.
 */
#include "engine/input/InputScript.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace eng;

// Injection works on the static InputSystem, so each test needs the fixture's reset to start
// without devices or events left by another.
class InputScriptTest : public inputtest::InputFixture {};

TEST_F(InputScriptTest, ReadsEveryKindOfLine) {
    std::string error;
    auto script = InputScript::Parse(R"({"frame":30,"key":"w","down":true}
{"frame":40,"gamepad":"leftStick","x":0,"y":1}

{"frame":41,"gamepad":"buttonSouth","down":true}
{"frame":42,"gamepad":"rightTrigger","value":0.5}
{"frame":43,"gamepad":"leftTrigger","down":true}
{"frame":44,"gamepad":"dpad/up","down":false}
{"frame":50,"touch":0,"phase":"began","x":100,"y":600}
{"frame":90,"gamepad":"disconnect"})",
                                     "script", &error);
    ASSERT_TRUE(script.has_value()) << error;
    const auto& e = script->entries();
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0].kind, InputScript::Kind::Key);
    EXPECT_EQ(e[0].key, Key::W);
    EXPECT_TRUE(e[0].down);
    EXPECT_EQ(e[1].kind, InputScript::Kind::GamepadStick);
    EXPECT_EQ(e[1].y, 1.0f);
    EXPECT_EQ(e[2].kind, InputScript::Kind::GamepadButton);
    EXPECT_EQ(e[2].control, static_cast<int>(GamepadButton::South));
    EXPECT_EQ(e[2].line, 4);
    EXPECT_EQ(e[3].value, 0.5f);
    // This trigger was written with "down":true and no value, which reads as fully pulled, 1.
    EXPECT_EQ(e[4].value, 1.0f);
    // For a button entry, control holds a GamepadButton number, so the path dpad/up arrives here
    // as DpadUp.
    EXPECT_EQ(e[5].control, static_cast<int>(GamepadButton::DpadUp));
    EXPECT_EQ(e[6].kind, InputScript::Kind::Touch);
    EXPECT_EQ(e[6].phase, TouchPhase::Began);
    EXPECT_EQ(e[7].kind, InputScript::Kind::GamepadDisconnect);
}

TEST_F(InputScriptTest, BadLinesAreAllReportedWithTheirLineNumbers) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Every row breaks the format in its own way. Stick axes accept -1 to 1 but triggers only 0 to
    // 1, a trigger needs a value or "down", and a line must name exactly one kind of input. The
    // "dwon" row also lacks "down", yet the unknown field has to be the message right after the
    // line number, since that is what leads to the typo.
    const Case cases[] = {
        {R"({"frame":1,"key":"ww","down":true})", "unknown key \"ww\""},
        {R"({"key":"w","down":true})", "missing \"frame\""},
        {R"({"frame":-1,"key":"w","down":true})", "\"frame\" must be a whole number"},
        {R"({"frame":1.5,"key":"w","down":true})", "\"frame\" must be a whole number"},
        {R"({"frame":1,"key":"w"})", "missing \"down\""},
        {R"({"frame":1,"key":"w","down":"yes"})", "\"down\" must be true or false"},
        {R"({"frame":1,"key":"w","dwon":true})", "unknown field \"dwon\""},
        {R"({"frame":1})", "needs exactly one of"},
        {R"({"frame":1,"key":"w","touch":0,"down":true})", "needs exactly one of"},
        {R"({"frame":1,"gamepad":"leftStick","x":2,"y":0})", "\"x\" is 2, outside -1..1"},
        {R"({"frame":1,"gamepad":"rightTrigger","value":1.5})", "\"value\" is 1.5, outside 0..1"},
        {R"({"frame":1,"gamepad":"rightTrigger"})", "a trigger needs \"value\" or \"down\""},
        {R"({"frame":1,"gamepad":"leftStick/x","down":true})", "unknown gamepad control"},
        {R"({"frame":1,"gamepad":"buttonZ","down":true})", "unknown gamepad control"},
        {R"({"frame":1,"touch":-2,"phase":"began","x":0,"y":0})", "\"touch\" must be a whole number"},
        {R"({"frame":1,"touch":0,"phase":"pressed","x":0,"y":0})", "unknown touch phase"},
        {R"({"frame":1,"touch":0,"phase":"began","x":0})", "missing \"y\""},
        {R"([1,2])", "expected a JSON object"},
        {R"({"frame":1,)", "not a JSON object"},
        {R"({"frame":1,"text":5})", "\"text\" must be a string"},
        {R"({"frame":1,"text":"a","down":true})", "unknown field \"down\""},
        {R"({"frame":1,"text":"a","key":"w","down":true})", "needs exactly one of"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string text = std::string("{\"frame\":0,\"key\":\"a\",\"down\":true}\n") + c.line;
        EXPECT_FALSE(InputScript::Parse(text, "s.jsonl", &error).has_value()) << c.line;
        EXPECT_NE(error.find(std::string("s.jsonl:2: ") + c.message), std::string::npos) << error;
    }
    std::string error;
    // Parsing goes on after a bad line, so a single error text names both lines.
    EXPECT_FALSE(InputScript::Parse("{\"frame\":1}\n{\"frame\":2}\n", "x", &error));
    EXPECT_NE(error.find("x:1:"), std::string::npos);
    EXPECT_NE(error.find("x:2:"), std::string::npos);
}

// Typed text reaches the input system's text of the update after its frame, in file order.
TEST_F(InputScriptTest, TypedTextArrivesWithTheNextUpdate) {
    std::string error;
    auto script = InputScript::Parse(R"({"frame":1,"text":"me@"}
{"frame":1,"text":"ex\u00e9.org"}
{"frame":3,"text":"!"})",
                                     "s", &error);
    ASSERT_TRUE(script.has_value()) << error;
    EXPECT_EQ(script->entries()[0].kind, InputScript::Kind::Text);
    EXPECT_EQ(script->InjectUpTo(1), 2);
    EXPECT_EQ(InputSystem::textThisUpdate(), "");
    Step();
    // Both pieces of frame 1 are joined into one text. It lasts for this update only: the next
    // Step, with nothing injected, leaves the text empty again.
    EXPECT_EQ(InputSystem::textThisUpdate(), "me@ex\xC3\xA9.org");
    Step();
    EXPECT_EQ(InputSystem::textThisUpdate(), "");
    EXPECT_EQ(script->InjectUpTo(3), 1);
    Step();
    EXPECT_EQ(InputSystem::textThisUpdate(), "!");
}

// Text input is asked of the platform while at least one user wants it.
TEST_F(InputScriptTest, TextInputIsOnWhileAnyoneAsksForIt) {
    std::vector<bool> calls;
    // The handler hears of changes, not of requests. Two begins need two ends, so the first end
    // leaves text input active, and five calls produce just one true and one false.
    InputSystem::SetTextInputHandler([&](bool on) { calls.push_back(on); });
    InputSystem::BeginTextInput();
    InputSystem::BeginTextInput();
    InputSystem::EndTextInput();
    EXPECT_TRUE(InputSystem::textInputActive());
    InputSystem::EndTextInput();
    InputSystem::EndTextInput();  // one end too many is harmless
    EXPECT_FALSE(InputSystem::textInputActive());
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(InputScriptTest, LoadReportsAMissingFile) {
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.jsonl", &error).has_value());
    EXPECT_NE(error.find("cannot read input script /nonexistent/script.jsonl"), std::string::npos);

    const auto dir = std::filesystem::temp_directory_path() / "skimmer-input-script-test";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "ok.jsonl").string();
    // The line ends in CR LF, so a script saved with Windows line ends has to load as well.
    std::ofstream(path) << "{\"frame\":3,\"key\":\"space\",\"down\":true}\r\n";
    auto script = InputScript::Load(path, &error);
    ASSERT_TRUE(script.has_value()) << error;
    EXPECT_EQ(script->entries().size(), 1u);
    std::filesystem::remove_all(dir);
}

TEST_F(InputScriptTest, InjectsEachEntryOnceWhenItsFrameComes) {
    auto* keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
    std::string error;
    // The lines are not in frame order: "w" of frame 2 stands before "a" of frame 1, yet
    // InjectUpTo(1) must pick out the second line alone.
    auto script = InputScript::Parse(R"({"frame":2,"key":"w","down":true}
{"frame":1,"key":"a","down":true}
{"frame":2,"key":"a","down":false}
{"frame":5,"key":"w","down":false})",
                                     "s", &error);
    ASSERT_TRUE(script.has_value()) << error;
    EXPECT_EQ(script->InjectUpTo(0), 0);
    EXPECT_EQ(script->InjectUpTo(1), 1);
    Step();
    EXPECT_TRUE(keyboard->IsPressed(Key::A));
    // The return value counts what this call injected. Both entries of frame 2 go out together,
    // and asking for frame 2 again finds them used up and gives 0.
    EXPECT_EQ(script->InjectUpTo(2), 2);
    EXPECT_EQ(script->InjectUpTo(2), 0);
    Step();
    EXPECT_TRUE(keyboard->IsPressed(Key::W));
    EXPECT_FALSE(keyboard->IsPressed(Key::A));
    EXPECT_EQ(script->InjectUpTo(10), 1);  // a late frame takes what it missed
    EXPECT_EQ(script->remaining(), 0u);
    Step();
    EXPECT_FALSE(keyboard->IsPressed(Key::W));
}

TEST_F(InputScriptTest, GamepadLinesDriveOneScriptGamepadUntilItDisconnects) {
    std::string error;
    auto script = InputScript::Parse(R"({"frame":1,"gamepad":"leftStick","x":-0.5,"y":1}
{"frame":1,"gamepad":"rightTrigger","value":1}
{"frame":1,"gamepad":"buttonSouth","down":true}
{"frame":2,"gamepad":"buttonEast","down":true}
{"frame":3,"gamepad":"disconnect"})",
                                     "s", &error);
    ASSERT_TRUE(script.has_value()) << error;
    script->InjectUpTo(1);
    Step();
    // The test adds no gamepad itself. The script creates one for its first gamepad line and
    // reuses it, so three lines of frame 1 still leave a single pad.
    ASSERT_EQ(InputSystem::gamepads().size(), 1u);
    Gamepad* pad = InputSystem::gamepads()[0];
    EXPECT_EQ(pad->name(), InputScript::kGamepadName);
    GamepadState s = pad->current();
    EXPECT_EQ(s.leftStickX, -0.5f);
    EXPECT_EQ(s.leftStickY, 1.0f);
    EXPECT_EQ(s.rightTrigger, 1.0f);
    EXPECT_TRUE(s.IsPressed(GamepadButton::South));
    script->InjectUpTo(2);
    Step();
    // s is a copy of the state, so it has to be fetched again to show what the second Step
    // changed.
    s = pad->current();
    EXPECT_TRUE(s.IsPressed(GamepadButton::South));  // buttons change one at a time
    EXPECT_TRUE(s.IsPressed(GamepadButton::East));
    EXPECT_EQ(s.rightTrigger, 1.0f);
    script->InjectUpTo(3);
    // A disconnect takes effect at injection: no Step stands between the call and this check.
    EXPECT_TRUE(InputSystem::gamepads().empty());
}

TEST_F(InputScriptTest, TouchLinesReachTheTouchscreen) {
    std::string error;
    auto script = InputScript::Parse(R"({"frame":0,"touch":2,"phase":"began","x":100,"y":600}
{"frame":1,"touch":2,"phase":"moved","x":110,"y":590}
{"frame":2,"touch":2,"phase":"ended","x":110,"y":590})",
                                     "s", &error);
    ASSERT_TRUE(script.has_value()) << error;
    script->InjectUpTo(0);
    Step();
    Touchscreen* screen = InputSystem::touchscreen();
    // As with the gamepad, no touchscreen was added by the test, so the injected touch line has to
    // bring one into being.
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->FindTouch(2), nullptr);
    EXPECT_EQ(screen->FindTouch(2)->positionY, 600.0f);
    script->InjectUpTo(1);
    Step();
    EXPECT_EQ(screen->FindTouch(2)->phase, TouchPhase::Moved);
    // A touch is found by the id its lines carry, here 2, and not by its place in a list. After it
    // ends it can still be found in the update that ended it, which is what lets a reader see the
    // Ended phase.
    script->InjectUpTo(2);
    Step();
    EXPECT_EQ(screen->FindTouch(2)->phase, TouchPhase::Ended);
}

TEST_F(InputScriptTest, TheShippedScriptsAreValid) {
    // The macro has to point at the source root, as content/scripts is looked up below it. The
    // scan covers this folder alone, not its subfolders.
    const std::filesystem::path folder = std::filesystem::path(SKIMMER_SOURCE_DIR) / "content" / "scripts";
    int checked = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".jsonl") continue;
        std::string error;
        EXPECT_TRUE(InputScript::Load(file.path().string(), &error).has_value()) << error;
        ++checked;
    }
    // Without this check, a folder holding no .jsonl file would pass with nothing tested.
    EXPECT_GT(checked, 0);
}

}  // namespace
