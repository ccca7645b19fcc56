#pragma once
// InputField: a one-line text field. A click on it, or a submit press while it is selected, gives it the
// keyboard focus: typed text (the input system's text of each update, so also an on-screen keyboard's) goes
// in at the caret, Backspace and Delete remove a character, Left / Right (keys, d-pad) move the caret and
// Home / End jump to either end. Enter (or the gamepad's submit button) raises onSubmit and ends editing;
// Escape (or cancel) and a selection moving elsewhere end editing without submitting. onEndEdit follows
// every end of editing. The text is shown by `textComponent`, the `placeholder` while there is none, and a
// blinking caret while focused (a thin Image it places itself, a child of the text's object).

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <string_view>

namespace eng {

class Graphic;
class Image;
class TextLabel;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public ICancelHandler {
    ENG_COMPONENT(InputField)

    enum class ContentType {
        Standard,      // any text but control characters
        EmailAddress,  // no white space either
    };

    Ref<TextLabel> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    // Longest text in characters (code points); 0 for no limit.
    int characterLimit = 0;
    // Blinks per second of the caret (real time); 0 keeps it lit.
    float caretBlinkRate = 0.85f;
    // Canvas units.
    float caretWidth = 2.0f;
    Color caretColor{0.1f, 0.1f, 0.1f, 1.0f};

    // Every change of the text while editing; the text as it is now.
    Event<const std::string&> onValueChanged;
    // Enter (or submit) while editing: the finished text.
    Event<const std::string&> onSubmit;
    // Editing ended, submitted or not.
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Replaces the text (filtered and cut to the limit like typed text); the caret goes to its end. Raises
    // onValueChanged when the text changed.
    void SetText(std::string_view value);
    // The caret as a byte offset into text(), always at a character boundary.
    size_t caretPosition() const { return caret_; }
    bool isFocused() const { return focused_; }
    // Whether the caret is drawn this frame.
    bool caretVisible() const;

    void ActivateInputField();
    void DeactivateInputField();

    // The field that has the keyboard focus, or null.
    static InputField* focusedField();
    // The last frame (Time::frameCount) in which any field had the focus, -1 before any did. Keys that end
    // editing (Escape) are still held in the frame after; other key readers use this to leave them alone.
    static int lastFocusedFrame();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit() override;
    void OnCancel() override;
    void OnMove(AxisEventData& eventData) override;
    void OnDeselect() override;

    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

    InputField() = default;
    InputField(const InputField& other);

    // What the field keeps of typed text: `typed` with the characters its content type does not allow taken
    // out, and cut so that `current` plus the result holds at most `limit` code points (0: no limit).
    static std::string FilterTyped(std::string_view typed, ContentType type, size_t currentLength, int limit);

private:
    void Insert(std::string_view typed);
    void DeleteBackward();
    void DeleteForward();
    void MoveCaret(int direction);
    void Changed();
    void EndEdit(bool submitted);
    void UpdateVisuals();
    Image* Caret();

    std::string text_;
    size_t caret_ = 0;
    bool focused_ = false;
    double blinkStart_ = 0.0;
    // Keys held last frame, for their press edges and repeats (Backspace, Delete, Home, End).
    unsigned heldKeys_ = 0;
    double nextRepeat_ = 0.0;
    Ref<Image> caretImage_;
};

}  // namespace eng
