#pragma once
// A text entry of one line or several. Selecting it (a press, or select()) starts editing; while
// editing it takes the window's typed text and keys every frame, in the order they came.
//
// - Typed and pasted characters go in at the caret in place of the selection, each as far as
//   the character limit and the validation allow: the script's validation callback when one is
//   set, else the content type. Control characters never go in; line breaks only in a field
//   whose line type takes them (typed Return there, or pasted text), and not in number fields.
// - Left and Right move the caret by a character (with Control by a word), Up and Down by a line
//   (at the first or last line: to the start or the end), Home and End to the ends of the line
//   (with Control of the text); with Shift they extend the selection from its anchor. Backspace
//   and Delete remove the selection or the character (with Control the word) beside the caret.
//   Select all, copy, cut and paste use the clipboard (a password is never copied).
// - A press puts the caret at the character nearest the pointer, a drag selects from there, a
//   second press within kDoublePressSeconds selects the word under the pointer.
// - Return ends editing, except in a multi-line field that takes line breaks; Escape ends it
//   and puts back the text it started with; losing the selection ends it too.
//
// Positions are counted in characters (code points), so a caret never splits one. The label
// shows the text (stars for passwords, markup never interpreted; text that does not fit scrolls
// to keep the caret in view, and a pointer dragged past its edges scrolls it on), the
// placeholder shows while the text is empty, and a "Caret" object made beside the label draws
// the blinking caret or the selection while editing.
#include "engine/input/Key.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class InputFieldCaret;

class InputField : public Selectable,
                   public InitializePotentialDragHandler,
                   public DragHandler,
                   public UpdateSelectedHandler {
    QM_COMPONENT(InputField)
public:
    enum class ContentType {
        Standard = 0,
        IntegerNumber = 1,
        DecimalNumber = 2,
        Alphanumeric = 3,
        Password = 4
    };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
    static constexpr double kDoublePressSeconds = 0.3;

    const std::string& text() const { return text_; }
    // Cuts to the limit and drops what the content type and line type refuse; tells
    // value-changed listeners. The caret and selection stay where they were, within the text.
    void setText(const std::string& text) { set(text, true); }
    void setTextWithoutNotify(const std::string& text) { set(text, false); }

    int characterLimit() const { return characterLimit_; }  // 0: none
    void setCharacterLimit(int n);
    ContentType contentType() const { return contentType_; }
    void setContentType(ContentType t);
    LineType lineType() const { return lineType_; }
    // A single line drops the line breaks of the text.
    void setLineType(LineType t);
    bool multiLine() const { return lineType_ != LineType::SingleLine; }

    // Decides each character a user adds: called with the text it would join (the selection it
    // replaces taken out), the character position it would take there and the character; returns
    // the character to add instead, or 0 to refuse it. When set, the content type no longer
    // decides what is typed (text set in code still follows the content type).
    std::function<char32_t(const std::string& text, int charIndex, char32_t addedChar)> onValidateInput;

    // The caret (the selection's moving end) and the selection's anchor, in characters. Setting
    // the caret position collapses the selection there.
    int caretPosition() const { return static_cast<int>(caret_); }
    void setCaretPosition(int position);
    int selectionAnchorPosition() const { return static_cast<int>(anchor_); }
    void setSelectionAnchorPosition(int position);
    int selectionFocusPosition() const { return static_cast<int>(caret_); }
    void setSelectionFocusPosition(int position);
    std::string selectedText() const;
    void selectAll();

    ObjectRef<Text> textComponent;
    ObjectRef<Graphic> placeholder;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    // Blinks per second (0: the caret stays lit), width in pixels, and the colours of the caret
    // and the selection.
    float caretBlinkRate = 0.85f;
    int caretWidth = 1;
    Color caretColor{0.196f, 0.196f, 0.196f, 1};
    Color selectionColor{0.659f, 0.808f, 1.0f, 0.753f};

    bool isFocused() const { return focused_; }
    void activateInputField();
    void deactivateInputField();
    // Whether the caret is drawn now (editing, no selection, in the lit half of a blink).
    bool caretVisible() const;
    // The object that draws the caret and selection, made when editing first starts.
    InputFieldCaret* caret() const;

    void onPointerDown(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;
    void onUpdateSelected(BaseEventData& e) override;

    // Whether character c may go in at position `at` of `text` under a content type.
    static bool accepts(ContentType type, std::u32string_view text, size_t at, char32_t c);

protected:
    void start() override { updateLabel(); }
    void lateUpdate() override;
    unsigned frameHooks() const override { return HookLateUpdate; }
    void onDisable() override;

private:
    friend class InputFieldCaret;
    void set(std::string_view text, bool notify);
    void commit(std::u32string chars, bool notify);
    // Replaces the selection with what `typed` may add; false when nothing went in.
    bool insert(std::u32string_view typed);
    // The character that goes in for c at `at` of `text`, or 0.
    char32_t validate(const std::u32string& text, size_t at, char32_t c) const;
    bool deleteSelection();
    void pressKey(Key key, unsigned modifiers);
    // Moves the caret; with `extend` the anchor stays.
    void moveCaret(size_t to, bool extend);
    // The stretch of the text the label shows: all of it, but text that does not fit shows the
    // part around the caret (from the start when not editing): the columns of one line, or the
    // lines of several from a line's start.
    void fitWindow();
    void fitColumns(float width);
    void fitLines(float height);
    // How the whole text is measured: as the label lays it out, without truncation.
    TextGenerationSettings measureSettings(const Text& label, const Rect& r) const;
    // The whole text laid out in lines as the label would (several lines only); null without
    // a label or font.
    const TextGenerator* allLines() const;
    std::string labelText() const;
    void updateLabel();
    void caretChanged();
    void ensureCaret();
    std::u32string shownChars() const;
    // The label's layout of what it shows as it stands now (places in it count from the
    // window's start); null without a label or font.
    const TextGenerator* layout();
    size_t characterAt(Vector2 screenPoint);
    size_t nearestOnLine(const TextGenerator& g, int line, float x) const;
    size_t lineStart(size_t at);
    size_t lineEnd(size_t at);
    size_t wordStart(size_t at) const;
    size_t wordEnd(size_t at) const;
    // The caret's and selection's quads, in the label's local space.
    void populateCaret(VertexHelper& vh);

    std::string text_;
    std::u32string chars_;
    std::string originalText_;  // when editing started, for Escape
    size_t caret_ = 0, anchor_ = 0;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    bool focused_ = false;
    double blinkStart_ = 0;
    bool caretShown_ = false;  // caretVisible() as last drawn
    double lastPress_ = -1;
    ObjectRef<InputFieldCaret> caretObject_;
    size_t drawStart_ = 0, drawEnd_ = 0;
    TextGenerator layout_, measure_;
    TextGenerationSettings measuredSettings_;
    bool measured_ = false;
    std::string laidOutText_;
    TextGenerationSettings laidOutSettings_;
};

// Draws its input field's caret or selection; stands beside the field's label, over the same
// rectangle. Takes no hits.
class InputFieldCaret : public Graphic {
    QM_COMPONENT(InputFieldCaret)
public:
    InputFieldCaret() { setRaycastTarget(false); }
    ObjectRef<InputField> field;

protected:
    void onPopulateMesh(VertexHelper& vh) override;
};

}  // namespace engine
