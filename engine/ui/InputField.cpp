/*
 * Edits one line of UTF-8 text in the field that holds the focus. One shared pointer names that
 * field: ActivateInputField sets it after ending the other field's editing, and EndEdit or
 * OnDestroy clears it. Update passes the input system's text through FilterTyped and Insert, then
 * acts on the editing keys; each edit ends in Changed, which updates the visuals before raising
 * onValueChanged. The caret is a byte offset, so edits step over whole UTF-8 sequences. LateUpdate
 * refreshes the label, placeholder and caret, which also drives the blink.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/text/Font.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {
namespace {

InputField*& Focused() {
    static InputField* focused = nullptr;
    return focused;
}

int& LastFocusedFrame() {
    static int frame = -1;
    return frame;
}

// Seconds a held editing key waits before it repeats, and between repeats (real time).
constexpr double kRepeatDelay = 0.5;
constexpr double kRepeatRate = 0.05;

enum HeldKey : unsigned { kBackspace = 1, kDelete = 2, kHome = 4, kEnd = 8 };

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Code points in `text` (continuation bytes are not counted).
size_t CodePoints(std::string_view text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

// The next UTF-8 sequence of `text` at `at`: its length in bytes (1 for a stray byte) and whether it is a
// well-formed sequence.
size_t SequenceLength(std::string_view text, size_t at, bool* valid) {
    const auto c = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length, and 0 marks a byte that cannot lead: 0xC3 >> 5 is
    // 6, so C3 A9 has two bytes. A sequence cut off by the end of the text counts as a stray byte.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = length > 0 && at + length <= text.size();
    for (size_t i = 1; ok && i < length; ++i) ok = IsContinuation(static_cast<unsigned char>(text[at + i]));
    if (valid) *valid = ok;
    return ok ? length : 1;
}

bool Allowed(std::string_view sequence, InputField::ContentType type) {
    if (sequence.size() == 1) {
        const auto c = static_cast<unsigned char>(sequence[0]);
        if (c < 0x20 || c == 0x7F) return false;  // control characters: line feeds, tabs, escapes
        if (type == InputField::ContentType::EmailAddress && c == ' ') return false;
        return true;
    }
    // U+0080..U+009F are control characters too; U+00A0 and U+2000..U+200B are spaces.
    const auto b0 = static_cast<unsigned char>(sequence[0]);
    const auto b1 = static_cast<unsigned char>(sequence[1]);
    if (b0 == 0xC2 && b1 < 0xA0) return false;
    if (type == InputField::ContentType::EmailAddress) {
        if (b0 == 0xC2 && b1 == 0xA0) return false;
        // E2 80 80 to E2 80 8B encode U+2000 to U+200B; a continuation byte is at least 80, so the
        // upper bound is enough.
        if (sequence.size() == 3 && b0 == 0xE2 && b1 == 0x80 &&
            static_cast<unsigned char>(sequence[2]) <= 0x8B)
            return false;
    }
    return true;
}

}  // namespace

// Copies the settings and text and puts the caret at the end. Focus, held keys, caret image and
// event handlers start fresh, so the copy is not in the middle of an edit.
InputField::InputField(const InputField& other)
    : Selectable(other),
      textComponent(other.textComponent),
      placeholder(other.placeholder),
      contentType(other.contentType),
      characterLimit(other.characterLimit),
      caretBlinkRate(other.caretBlinkRate),
      caretWidth(other.caretWidth),
      caretColor(other.caretColor),
      text_(other.text_),
      caret_(other.text_.size()) {}

InputField* InputField::focusedField() {
    return Focused();
}

int InputField::lastFocusedFrame() {
    return LastFocusedFrame();
}

// Drops malformed or disallowed sequences without counting them and stops at the first allowed one
// past the limit. With limit 3 and current length 2, a tab followed by "ab" yields "a".
std::string InputField::FilterTyped(std::string_view typed, ContentType type, size_t currentLength,
                                    int limit) {
    std::string kept;
    size_t length = currentLength;
    for (size_t at = 0; at < typed.size();) {
        bool valid = false;
        const size_t n = SequenceLength(typed, at, &valid);
        const std::string_view sequence = typed.substr(at, n);
        at += n;
        if (!valid || !Allowed(sequence, type)) continue;
        if (limit > 0 && length >= static_cast<size_t>(limit)) break;
        kept.append(sequence);
        ++length;
    }
    return kept;
}

void InputField::SetText(std::string_view value) {
    const std::string filtered = FilterTyped(value, contentType, 0, characterLimit);
    // Set before the comparison, so the caret goes to the end even when the text is unchanged and
    // onValueChanged is not raised.
    caret_ = filtered.size();
    if (filtered == text_) {
        UpdateVisuals();
        return;
    }
    text_ = filtered;
    Changed();
}

// The first half of each blink period is lit: at 0.85 blinks per second that is about 0.59 s of
// 1.18 s. Edits and caret moves reset blinkStart_, so the caret shows right after them.
bool InputField::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0.0f) return true;
    const double period = 1.0 / caretBlinkRate;
    const double phase = std::fmod(static_cast<double>(Time::unscaledTime()) - blinkStart_, period);
    return phase < period * 0.5;
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
    // The other field ends first, so its EndTextInput runs before this field's BeginTextInput.
    if (InputField* other = Focused(); other && other != this) other->DeactivateInputField();
    Select();
    focused_ = true;
    Focused() = this;
    LastFocusedFrame() = Time::frameCount();
    caret_ = text_.size();
    blinkStart_ = Time::unscaledTime();
    // Keys already held when editing starts do not act, nor repeat, until pressed again.
    heldKeys_ = ~0u;
    // The next Update replaces heldKeys_ with the keys really down, so from then on this infinite
    // time is what holds repeats back until a fresh press sets it.
    nextRepeat_ = std::numeric_limits<double>::infinity();
    InputSystem::BeginTextInput();
    UpdateVisuals();
}

void InputField::DeactivateInputField() {
    EndEdit(false);
}

// The focus state is cleared before the handlers run. A handler that moves the selection, and so
// comes back through OnDeselect, stops at the first check, and onEndEdit is raised once per edit.
void InputField::EndEdit(bool submitted) {
    if (!focused_) return;
    focused_ = false;
    if (Focused() == this) Focused() = nullptr;
    LastFocusedFrame() = Time::frameCount();
    InputSystem::EndTextInput();
    UpdateVisuals();
    // A copy: a handler may change the text or destroy the field.
    const std::string finished = text_;
    if (submitted) onSubmit(finished);
    onEndEdit(finished);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != 0) return;
    ActivateInputField();
}

void InputField::OnSubmit() {
    if (focused_) {
        EndEdit(true);
    } else {
        ActivateInputField();
    }
}

void InputField::OnCancel() {
    EndEdit(false);
}

void InputField::OnMove(AxisEventData& eventData) {
    if (!focused_) {
        Selectable::OnMove(eventData);
        return;
    }
    // While editing, left and right move the caret and up and down stay in the field.
    if (eventData.moveDir == MoveDirection::Left) MoveCaret(-1);
    if (eventData.moveDir == MoveDirection::Right) MoveCaret(1);
    eventData.used = true;
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    EndEdit(false);
}

void InputField::OnDisable() {
    EndEdit(false);
    Selectable::OnDisable();
}

// Gives up the focus and text input without raising onEndEdit or updating the visuals.
void InputField::OnDestroy() {
    if (focused_) {
        focused_ = false;
        InputSystem::EndTextInput();
    }
    if (Focused() == this) Focused() = nullptr;
}

// The limit covers the whole text in code points, so the existing ones are counted first: "héllo"
// is 6 bytes but 5 code points, and a limit of 6 admits one more.
void InputField::Insert(std::string_view typed) {
    const std::string kept = FilterTyped(typed, contentType, CodePoints(text_), characterLimit);
    if (kept.empty()) return;
    text_.insert(caret_, kept);
    caret_ += kept.size();
    Changed();
}

// Walks back from the caret to the lead byte of the previous sequence. With é in bytes 1 and 2 and
// the caret at 3, start goes from 2 to 1 and both bytes are erased.
void InputField::DeleteBackward() {
    if (caret_ == 0) return;
    size_t start = caret_ - 1;
    while (start > 0 && IsContinuation(static_cast<unsigned char>(text_[start]))) --start;
    text_.erase(start, caret_ - start);
    caret_ = start;
    Changed();
}

void InputField::DeleteForward() {
    if (caret_ >= text_.size()) return;
    size_t end = caret_ + 1;
    while (end < text_.size() && IsContinuation(static_cast<unsigned char>(text_[end]))) ++end;
    text_.erase(caret_, end - caret_);
    Changed();
}

// Moves by one code point and stops at either end. The blink restarts even when the caret cannot
// move.
void InputField::MoveCaret(int direction) {
    if (direction < 0 && caret_ > 0) {
        --caret_;
        while (caret_ > 0 && IsContinuation(static_cast<unsigned char>(text_[caret_]))) --caret_;
    } else if (direction > 0 && caret_ < text_.size()) {
        ++caret_;
        while (caret_ < text_.size() && IsContinuation(static_cast<unsigned char>(text_[caret_]))) ++caret_;
    }
    blinkStart_ = Time::unscaledTime();
    UpdateVisuals();
}

void InputField::Changed() {
    blinkStart_ = Time::unscaledTime();
    UpdateVisuals();
    const std::string now = text_;
    onValueChanged(now);
}

void InputField::Update() {
    if (!focused_) return;
    LastFocusedFrame() = Time::frameCount();
    // Text goes in before the keys act, so a Backspace pressed in the same update removes the
    // character just typed.
    if (!InputSystem::textThisUpdate().empty()) Insert(InputSystem::textThisUpdate());

    const Keyboard* keyboard = InputSystem::keyboard();
    unsigned held = 0;
    if (keyboard) {
        if (keyboard->IsPressed(Key::Backspace)) held |= kBackspace;
        if (keyboard->IsPressed(Key::Delete)) held |= kDelete;
        if (keyboard->IsPressed(Key::Home)) held |= kHome;
        if (keyboard->IsPressed(Key::End)) held |= kEnd;
    }
    const double now = Time::unscaledTime();
    // Keys down now but not last time: with Backspace (1) held before and Home (4) added, 5 & ~1
    // leaves 4.
    const unsigned pressed = held & ~heldKeys_;
    bool repeat = false;
    if (pressed != 0) {
        // A new press acts at once and puts off repeats: pressed at 10.0 s, Backspace repeats from
        // 10.5 s, then about every 0.05 s. Home and End do not repeat.
        nextRepeat_ = now + kRepeatDelay;
    } else if ((held & (kBackspace | kDelete)) != 0 && (held & heldKeys_) == held && now >= nextRepeat_) {
        repeat = true;
        nextRepeat_ = now + kRepeatRate;
    }
    heldKeys_ = held;
    if ((pressed & kBackspace) != 0 || (repeat && (held & kBackspace) != 0)) DeleteBackward();
    if ((pressed & kDelete) != 0 || (repeat && (held & kDelete) != 0)) DeleteForward();
    if ((pressed & kHome) != 0) {
        caret_ = 0;
        UpdateVisuals();
    }
    if ((pressed & kEnd) != 0) {
        caret_ = text_.size();
        UpdateVisuals();
    }
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}

Image* InputField::Caret() {
    if (Image* image = caretImage_.get()) return image;
    TextLabel* label = textComponent.get();
    if (!label) return nullptr;
    GameObject* go = GameObject::Create("Caret", label->transform());
    auto* rect = go->AddComponent<RectTransform>();
    // Both anchors and the pivot sit at the middle of the label's left edge, so anchoredPosition.x
    // is the distance from that edge and sizeDelta is the caret's full size.
    rect->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f});
    auto* image = go->AddComponent<Image>();
    image->raycastTarget = false;
    caretImage_ = image;
    return image;
}

void InputField::UpdateVisuals() {
    TextLabel* label = textComponent.get();
    if (label && label->text != text_) label->text = text_;
    if (Graphic* hint = placeholder.get()) {
        const bool show = text_.empty();
        if (hint->gameObject()->activeSelf() != show) hint->gameObject()->SetActive(show);
    }
    const bool lit = caretVisible();
    // The caret is not created until it is first lit, but an existing one is still fetched so that
    // it can be hidden.
    Image* caret = lit || caretImage_.get() ? Caret() : nullptr;
    if (!caret) return;
    if (caret->gameObject()->activeSelf() != lit) caret->gameObject()->SetActive(lit);
    if (!lit || !label) return;
    // The caret stands after the text before it, on the text's line, where the label's alignment puts the
    // text in its rectangle.
    const std::shared_ptr<Font> font = label->activeFont();
    if (!font) return;
    ShapeOptions options;
    options.fontSize = label->fontSize;
    const float before = Measure(std::string_view(text_).substr(0, caret_), *font, options).x;
    const float whole = Measure(text_, *font, options).x;
    const float width = label->rectTransform() ? label->rectTransform()->size().x : 0.0f;
    float start = 0.0f;
    // With a label width of 200, text of 80 and 30 of it before the caret, centring starts at 60
    // and puts the caret at 90; right alignment starts at 120 and puts it at 150.
    switch (label->alignment) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            start = (width - whole) * 0.5f;
            break;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            start = width - whole;
            break;
        default:
            break;
    }
    auto* rect = caret->gameObject()->GetComponent<RectTransform>();
    rect->anchoredPosition = {start + before, 0.0f};
    rect->sizeDelta = {caretWidth, label->fontSize * 1.1f};
    caret->color = caretColor;
}

void InputField::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v.Field("textComponent", textComponent);
    v.Field("placeholder", placeholder);
    v.Field("contentType", contentType);
    v.Field("characterLimit", characterLimit);
    v.Field("caretBlinkRate", caretBlinkRate);
    v.Field("text", text_);
    // A shorter text could leave the caret past its end, where string insert and substr throw.
    caret_ = std::min(caret_, text_.size());
    bool focused = focused_;  // shown, never set from outside
    v.Field("isFocused", focused);
}

}  // namespace eng
