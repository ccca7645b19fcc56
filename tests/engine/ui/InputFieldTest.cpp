#include "engine/ui/InputField.h"

#include "UiTestSupport.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// A field of 300 x 40 pixels in the middle of the 800 x 600 canvas, with its text and placeholder labels,
// run through whole frames with the input system installed (keys and typed text arrive as in the game).
class InputFieldTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        InputSystem::Reset();
        PlayerLoop::SetFixedFrameTime(0.1);
        std::string error;
        ASSERT_TRUE(InputSystem::Install("", &error)) << error;
        InputSystem::SetTextInputHandler([this](bool on) { textInputCalls.push_back(on); });
        system = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        RectTransform* rt = MakeRect("Field");
        rt->sizeDelta = {300.0f, 40.0f};
        rt->gameObject()->AddComponent<Image>();
        field = rt->gameObject()->AddComponent<InputField>();
        RectTransform* text = MakeRect("Text", rt);
        text->SetAnchors({0, 0}, {1, 1}, {0.5f, 0.5f});
        text->sizeDelta = {0, 0};
        label = text->gameObject()->AddComponent<TextLabel>();
        label->alignment = TextAnchor::MiddleLeft;
        label->fontSize = 20.0f;
        field->textComponent = label;
        RectTransform* hint = MakeRect("Placeholder", rt);
        placeholder = hint->gameObject()->AddComponent<TextLabel>();
        placeholder->text = "type here";
        field->placeholder = placeholder;
        field->onValueChanged += [this](const std::string& t) { changes.push_back(t); };
        field->onSubmit += [this](const std::string& t) { submitted.push_back(t); };
        field->onEndEdit += [this](const std::string& t) { ended.push_back(t); };
    }
    void TearDown() override {
        InputSystem::Uninstall();
        InputSystem::Reset();
        PlayerLoop::SetFixedFrameTime(0.0);
        UiTest::TearDown();
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) PlayerLoop::RunFrame();
    }
    void Tap(float x, float y) {
        for (PointerEvent::Type type : {PointerEvent::Type::Down, PointerEvent::Type::Up}) {
            PointerEvent e;
            e.type = type;
            e.pointerId = 0;
            e.isTouch = true;
            e.x = x;
            e.y = y;
            system->ProcessPointerEvent(e);
        }
    }
    void SetKey(eng::Key key, bool down) {
        InputSystem::QueueKey(*InputSystem::keyboard(), key, down);
        Frames();
    }
    void Press(eng::Key key) {
        SetKey(key, true);
        SetKey(key, false);
    }
    void Type(const std::string& text) {
        InputSystem::QueueText(text);
        Frames();
    }
    void Focus() {
        Tap(400, 300);
        Frames();
        ASSERT_TRUE(field->isFocused());
    }

    EventSystem* system = nullptr;
    InputField* field = nullptr;
    TextLabel* label = nullptr;
    TextLabel* placeholder = nullptr;
    std::vector<bool> textInputCalls;
    std::vector<std::string> changes, submitted, ended;
};

// A tap gives the field the keyboard: typed text shows in its label with the caret after it, the placeholder
// goes, and Enter hands the text on and ends editing (the platform's text input going off again).
TEST_F(InputFieldTest, ATapFocusesTypedTextShowsAndEnterSubmits) {
    Frames();
    EXPECT_FALSE(field->isFocused());
    Type("ignored");  // nobody is typing into the field yet
    EXPECT_EQ(field->text(), "");
    Focus();
    EXPECT_EQ(InputField::focusedField(), field);
    EXPECT_EQ(textInputCalls, std::vector<bool>{true});
    EXPECT_TRUE(placeholder->gameObject()->activeSelf());

    Type("me@");
    Type("example.org");
    EXPECT_EQ(field->text(), "me@example.org");
    EXPECT_EQ(label->text, "me@example.org");
    EXPECT_FALSE(placeholder->gameObject()->activeSelf());
    EXPECT_EQ(changes, (std::vector<std::string>{"me@", "me@example.org"}));
    EXPECT_TRUE(field->caretVisible());
    GameObject* caret = label->transform()->GetChild(0)->gameObject();
    EXPECT_TRUE(caret->activeSelf());
    // The caret stands after the text, inside the label's rectangle.
    const float caretX = caret->GetComponent<RectTransform>()->anchoredPosition.x;
    EXPECT_GT(caretX, 50.0f);
    EXPECT_LT(caretX, 300.0f);

    Press(Key::Enter);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(InputField::focusedField(), nullptr);
    EXPECT_EQ(submitted, std::vector<std::string>{"me@example.org"});
    EXPECT_EQ(ended, std::vector<std::string>{"me@example.org"});
    EXPECT_EQ(textInputCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(InputSystem::textInputActive());
    EXPECT_FALSE(caret->activeSelf());
}

// The editing keys, each step from the state the one before left.
TEST_F(InputFieldTest, EditingKeysMoveTheCaretAndDeleteWholeCharacters) {
    Focus();
    Type("abc");
    struct Step {
        const char* what;
        std::vector<eng::Key> keys;
        const char* typed;
        const char* text;
        size_t caret;
    } steps[] = {
        {"left twice", {Key::LeftArrow, Key::LeftArrow}, "", "abc", 1},
        {"backspace", {Key::Backspace}, "", "bc", 0},
        {"backspace at the start", {Key::Backspace}, "", "bc", 0},
        {"delete", {Key::Delete}, "", "c", 0},
        {"type at the caret", {}, "x", "xc", 1},
        {"end, then type", {Key::End}, "\xC3\xA9", "xc\xC3\xA9", 4},  // "é", two bytes
        {"backspace takes both bytes", {Key::Backspace}, "", "xc", 2},
        {"home, left stays", {Key::Home, Key::LeftArrow}, "", "xc", 0},
        {"right past the end stays", {Key::RightArrow, Key::RightArrow, Key::RightArrow}, "", "xc", 2},
        {"up and down stay in the field", {Key::UpArrow, Key::DownArrow}, "", "xc", 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (eng::Key key : step.keys) Press(key);
        if (*step.typed) Type(step.typed);
        EXPECT_EQ(field->text(), step.text);
        EXPECT_EQ(field->caretPosition(), step.caret);
        EXPECT_TRUE(field->isFocused());
    }
    EXPECT_EQ(system->currentSelectedGameObject(), field->gameObject());
}

// Backspace held down deletes once, waits, then repeats every frame.
TEST_F(InputFieldTest, AHeldBackspaceRepeatsAfterADelay) {
    Focus();
    Type("abcdefghij");
    SetKey(Key::Backspace, true);
    EXPECT_EQ(field->text(), "abcdefghi");
    Frames(4);  // 0.4 s: still within the delay
    EXPECT_EQ(field->text(), "abcdefghi");
    Frames(3);
    EXPECT_LT(field->text().size(), 9u);
    const size_t left = field->text().size();
    SetKey(Key::Backspace, false);
    Frames(3);
    EXPECT_EQ(field->text().size(), left);

    // A Backspace already held when editing starts neither deletes nor repeats.
    Press(Key::Escape);
    SetKey(Key::Backspace, true);
    field->ActivateInputField();
    Frames(10);
    EXPECT_EQ(field->text().size(), left);
}

// Escape and a selection moving elsewhere end editing without handing the text on; a field that is not
// interactable cannot be focused.
TEST_F(InputFieldTest, EscapeOrLeavingTheFieldEndsEditingWithoutSubmitting) {
    Focus();
    Type("half");
    Press(Key::Escape);
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(ended, std::vector<std::string>{"half"});
    EXPECT_EQ(field->text(), "half");
    EXPECT_GE(InputField::lastFocusedFrame(), Time::frameCount() - 2);

    Focus();
    RectTransform* other = MakeRect("Other");
    other->gameObject()->AddComponent<Button>();
    system->SetSelectedGameObject(other->gameObject());
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_FALSE(InputSystem::textInputActive());

    field->interactable = false;
    Tap(400, 300);
    Frames();
    EXPECT_FALSE(field->isFocused());
}

// A submit press on the selected field opens it for typing, so keyboard and gamepad players reach it too;
// with nothing selected the first press selects the event system's first object.
TEST_F(InputFieldTest, SubmitOnTheSelectedFieldStartsEditing) {
    system->firstSelectedGameObject = field->gameObject();
    Frames();
    Press(Key::Enter);
    EXPECT_EQ(system->currentSelectedGameObject(), field->gameObject());
    EXPECT_FALSE(field->isFocused());
    Press(Key::Enter);
    EXPECT_TRUE(field->isFocused());
    // The Enter that opened the field does not also submit it.
    EXPECT_TRUE(submitted.empty());
    Type("x");
    Press(Key::Enter);
    EXPECT_EQ(submitted, std::vector<std::string>{"x"});
}

// Removing the focused field gives the platform's text input back.
TEST_F(InputFieldTest, DisablingTheFocusedFieldEndsEditing) {
    Focus();
    field->gameObject()->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(InputField::focusedField(), nullptr);
    EXPECT_FALSE(InputSystem::textInputActive());
    EXPECT_EQ(ended.size(), 1u);
}

// What typed text keeps per content type and limit.
TEST(InputFieldFilterTest, TypedTextKeepsOnlyWhatTheFieldAllows) {
    using Type = InputField::ContentType;
    struct Case {
        const char* typed;
        Type type;
        size_t current;
        int limit;
        const char* kept;
    } cases[] = {
        {"plain text", Type::Standard, 0, 0, "plain text"},
        {"a\nb\tc\x01\x7F"
         "d",
         Type::Standard, 0, 0, "abcd"},
        {"x@y.z&ListID=1", Type::EmailAddress, 0, 0, "x@y.z&ListID=1"},
        {" me @ex.org ", Type::EmailAddress, 0, 0, "me@ex.org"},
        {"a\xC2\xA0"
         "b\xE2\x80\x8B"
         "c",
         Type::EmailAddress, 0, 0, "abc"},  // no-break and zero-width space
        {"a\xC2\xA0"
         "b",
         Type::Standard, 0, 0,
         "a\xC2\xA0"
         "b"},
        {"\xC2\x85"
         "x",
         Type::Standard, 0, 0, "x"},  // U+0085, a control character
        {"\xFF"
         "a\xC3",
         Type::Standard, 0, 0, "a"},  // broken UTF-8
        {"\xC3\xA9\xC3\xA9\xC3\xA9", Type::Standard, 1, 3,
         "\xC3\xA9\xC3\xA9"},  // the limit counts characters
        {"abc", Type::Standard, 5, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(InputField::FilterTyped(c.typed, c.type, c.current, c.limit), c.kept);
    }
}

}  // namespace
