#include "engine/ui/UiFixture.h"

#include "engine/base/Log.h"
#include "engine/input/Clipboard.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <variant>

using engine::GameObject;
using engine::InputField;
using engine::Key;
using engine::Vector2;
using ::testing::ElementsAre;
using uitest::Screen;

namespace {

constexpr unsigned kShift = engine::ShiftModifier, kControl = engine::ControlModifier;

// A field of 300 x 100 at the screen's centre (400, 300), its label over all of it, upper left,
// in a monospaced font of 20 pixels.
struct Field {
    std::vector<std::string> changes, ends;  // outlive the screen, whose end may end an edit
    Screen s;
    InputField* field = nullptr;
    engine::Text* label = nullptr;

    explicit Field(InputField::LineType lineType = InputField::LineType::SingleLine) {
        GameObject* go = s.add("Field", {0, 0}, {300, 100});
        go->addComponent<engine::Image>();
        field = go->addComponent<InputField>();
        GameObject* text = s.add("Text", {0, 0}, {300, 100}, go);
        label = text->addComponent<engine::Text>();
        label->setFontPath("DejaVuSansMono.ttf");
        label->setFontSize(20);
        field->textComponent = label;
        field->setLineType(lineType);
        field->onValueChanged.addListener([this](std::string t) { changes.push_back(t); });
        field->onEndEdit.addListener([this](std::string t) { ends.push_back(t); });
        s.frame();
    }

    void focus() {
        field->select();
        s.frame();
    }
    struct K {
        Key key;
        unsigned modifiers = 0;
    };
    // Types and presses in this order within one frame.
    void input(std::initializer_list<std::variant<const char*, K>> steps) {
        for (const auto& step : steps) {
            if (const char* const* t = std::get_if<const char*>(&step))
                s.ui.input().typed(*t);
            else
                s.ui.input().keyPressed(std::get<K>(step).key, std::get<K>(step).modifiers);
        }
        s.frame();
    }
    // The screen point of the caret place before character i, halfway down its line (as drawn).
    Vector2 pointAt(int i) {
        const auto& g = label->cachedTextGenerator();
        const auto place = g.caretPlace(i);
        const auto& line = g.lines()[static_cast<size_t>(place.line)];
        return {400 + place.x, 300 + line.topY - static_cast<float>(line.height) / 2};
    }
    std::pair<int, int> selection() const { return {field->selectionAnchorPosition(), field->caretPosition()}; }
};

using K = Field::K;

}  // namespace

TEST(InputField, EditsAtTheCaretAndReplacesTheSelection) {
    struct Case {
        const char* name;
        std::initializer_list<std::variant<const char*, K>> steps;
        const char* text;
        int anchor, caret;
    } cases[] = {
        {"insert in the middle", {"héllo", K{Key::Left}, K{Key::Left}, "X"}, "hélXlo", 4, 4},
        {"typing and keys keep their order", {"ab", K{Key::Backspace}, "c"}, "ac", 2, 2},
        {"shift extends, typing replaces",
         {"hello world", K{Key::Left, kShift}, K{Key::Left, kShift}, "LD"},
         "hello worLD",
         11,
         11},
        {"shift+home then backspace", {"one two", K{Key::Home, kShift}, K{Key::Backspace}}, "", 0, 0},
        {"left collapses a selection to its start",
         {"abcd", K{Key::Left, kShift}, K{Key::Left, kShift}, K{Key::Left}},
         "abcd",
         2,
         2},
        {"delete before the caret's right", {"abcd", K{Key::Home}, K{Key::Right}, K{Key::Delete}}, "acd", 1, 1},
        {"control moves and deletes by words",
         {"one two three", K{Key::Left, kControl}, K{Key::Backspace, kControl}},
         "one three",
         4,
         4},
        {"control+delete removes the next word", {"one two", K{Key::Home}, K{Key::Delete, kControl}}, "two", 0, 0},
        {"a caret steps over a whole character", {"a😀b", K{Key::Left}, K{Key::Left}, K{Key::Backspace}}, "😀b", 0, 0},
        {"backspace removes the whole code point", {"añ😀", K{Key::Backspace}, K{Key::Backspace}}, "a", 1, 1},
        {"select all and type", {"abc", K{Key::SelectAll}, "z"}, "z", 1, 1},
        {"up and down reach the ends of one line", {"abc", K{Key::Up}, "<", K{Key::Down}, ">"}, "<abc>", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f;
        f.focus();
        f.input(c.steps);
        EXPECT_EQ(f.field->text(), c.text);
        EXPECT_EQ(f.selection(), std::make_pair(c.anchor, c.caret));
        EXPECT_EQ(f.label->text(), c.text);
    }
}

TEST(InputField, EscapePutsBackTheTextEditingStartedWithAndEnds) {
    Field f;
    f.field->setText("keep");
    f.field->activateInputField();  // from code: it becomes the selected object, which typing reaches
    f.s.frame();
    f.input({K{Key::Backspace}, "x"});
    EXPECT_EQ(f.field->text(), "keex");
    f.input({K{Key::Escape}, "ignored"});
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(f.field->text(), "keep");
    EXPECT_THAT(f.changes, ElementsAre("keep", "kee", "keex", "keep"));
    EXPECT_THAT(f.ends, ElementsAre("keep"));
}

TEST(InputField, TheValidationCallbackDecidesEachAddedCharacterWithinTheLimit) {
    Field f;
    std::vector<std::string> seen;
    f.field->onValidateInput = [&](const std::string& text, int at, char32_t c) -> char32_t {
        seen.push_back(text + "@" + std::to_string(at));
        if (c >= '0' && c <= '9') return 0;  // refused
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    };
    f.field->setContentType(InputField::ContentType::IntegerNumber);  // the callback takes its place
    f.field->setCharacterLimit(4);
    f.focus();
    f.input({"a1b"});
    EXPECT_EQ(f.field->text(), "AB");
    // Over a selection the callback sees the text without it; the limit counts without it too.
    f.input({K{Key::Left, kShift}, "cdef"});
    EXPECT_EQ(f.field->text(), "ACDE");
    EXPECT_THAT(seen, ElementsAre("@0", "A@1", "A@1", "A@1", "AC@2", "ACD@3"));

    // A refused character leaves the selection in place.
    f.input({K{Key::SelectAll}, "7"});
    EXPECT_EQ(f.field->text(), "ACDE");
    EXPECT_EQ(f.field->selectedText(), "ACDE");

    // An answer that is no character is refused with an error.
    f.field->onValidateInput = [](const std::string&, int, char32_t) -> char32_t { return 0xD800; };
    engine::LogCapture capture;
    f.input({K{Key::End}, K{Key::Backspace}, "q"});
    EXPECT_EQ(f.field->text(), "ACD");
    EXPECT_TRUE(capture.containsSubstring("the validation callback gave 55296"));
}

TEST(InputField, ContentTypesJudgeACharacterByWhereItGoes) {
    Field f;
    f.field->setContentType(InputField::ContentType::IntegerNumber);
    f.focus();
    f.input({"12", K{Key::Home}, "-", K{Key::Home}, "5", K{Key::End}, "-3"});
    EXPECT_EQ(f.field->text(), "-123");  // nothing before the sign, no sign after the start
    f.field->setContentType(InputField::ContentType::DecimalNumber);
    f.input({".5.", K{Key::Home}, K{Key::Right}, "."});
    EXPECT_EQ(f.field->text(), "-123.5");
}

TEST(InputField, CopyCutAndPasteGoThroughTheClipboard) {
    Field f;
    engine::Clipboard::setText("before");
    f.focus();
    f.input({"hello", K{Key::SelectAll}, K{Key::Copy}, K{Key::End}, K{Key::Paste}});
    EXPECT_EQ(f.field->text(), "hellohello");
    f.input({K{Key::Left, kShift | kControl}, K{Key::Cut}});
    EXPECT_EQ(f.field->text(), "");
    EXPECT_EQ(engine::Clipboard::text(), "hellohello");

    // One line takes pasted line breaks out; a field of several lines keeps them.
    engine::Clipboard::setText("a\r\nb\nc");
    f.input({K{Key::Paste}});
    EXPECT_EQ(f.field->text(), "abc");
    f.field->setLineType(InputField::LineType::MultiLineNewline);
    f.input({K{Key::Paste}});
    EXPECT_EQ(f.field->text(), "abca\nb\nc");

    // A password is never copied.
    engine::Clipboard::setText("kept");
    f.field->setContentType(InputField::ContentType::Password);
    f.input({K{Key::SelectAll}, K{Key::Copy}, K{Key::Cut}});
    EXPECT_EQ(engine::Clipboard::text(), "kept");
    EXPECT_EQ(f.label->text(), "********");
}

TEST(InputField, ReturnEndsOrBreaksTheLineByLineType) {
    for (auto type : {InputField::LineType::SingleLine, InputField::LineType::MultiLineSubmit,
                      InputField::LineType::MultiLineNewline}) {
        SCOPED_TRACE(static_cast<int>(type));
        Field f(type);
        f.focus();
        f.input({"a", K{Key::Return}, "b"});
        const bool breaks = type == InputField::LineType::MultiLineNewline;
        EXPECT_EQ(f.field->text(), breaks ? "a\nb" : "a");
        EXPECT_EQ(f.field->isFocused(), breaks);
        EXPECT_EQ(f.ends.size(), breaks ? 0u : 1u);
    }
}

TEST(InputField, TheCaretMovesBetweenLinesToTheNearestPlace) {
    Field f(InputField::LineType::MultiLineNewline);
    f.focus();
    // Lines "ab", "cdef", "g" in a monospaced font: a column is a character.
    f.input({"ab", K{Key::Return}, "cdef", K{Key::Return}, "g"});
    ASSERT_EQ(f.field->caretPosition(), 9);
    struct Step {
        Key key;
        int caret;
    } steps[] = {
        {Key::Up, 4},                    // after "c"
        {Key::Up, 1},                    // after "a"
        {Key::Up, 0},                    // the first line: to the start
        {Key::Down, 3},                  // the start of "cdef"
        {Key::End, 7},                   // before its line break
        {Key::Down, 9},                  // after "g", the nearest to the end of "cdef"
        {Key::Home, 8}, {Key::Down, 9},  // the last line: to the end
    };
    for (const Step& step : steps) {
        f.input({K{step.key}});
        EXPECT_EQ(f.field->caretPosition(), step.caret) << "after key " << static_cast<int>(step.key);
    }
    f.input({K{Key::Up, kShift}, K{Key::Up, kShift}});
    EXPECT_EQ(f.field->selectedText(), "b\ncdef\ng");

    // A wrapped line is a line too.
    f.field->setText("");
    f.input({"aaaa aaaa aaaa aaaa aaaa bbb"});  // 25 columns fit: "bbb" wraps
    ASSERT_EQ(f.label->cachedTextGenerator().lineCount(), 2);
    f.input({K{Key::Home}});
    EXPECT_EQ(f.field->caretPosition(), 25);
}

TEST(InputField, PressDragAndDoublePressPlaceAndSelect) {
    Field f;
    f.field->setText("one two three");
    f.s.frame();
    f.s.click(f.pointAt(5));  // starts editing and puts the caret there
    ASSERT_TRUE(f.field->isFocused());
    EXPECT_EQ(f.selection(), std::make_pair(5, 5));

    f.s.engine.runFrame(1.0f);  // the next press is no double press
    f.s.drag(f.pointAt(1) + Vector2{2, 0}, f.pointAt(6) - Vector2{2, 0}, 2);
    EXPECT_EQ(f.selection(), std::make_pair(1, 6));

    f.s.engine.runFrame(1.0f);
    f.s.click(f.pointAt(9));
    f.s.click(f.pointAt(9));  // within the double-press time: the word
    EXPECT_EQ(f.field->selectedText(), "three");
    f.input({"3"});
    EXPECT_EQ(f.field->text(), "one two 3");

    // Beyond the text the caret goes to its end.
    f.s.engine.runFrame(1.0f);
    f.s.click({540, 300});
    EXPECT_EQ(f.field->caretPosition(), 9);

    // Ended by Return, the field is still the selected object: a press starts editing again.
    f.input({K{Key::Return}});
    ASSERT_FALSE(f.field->isFocused());
    f.s.engine.runFrame(1.0f);
    f.s.click(f.pointAt(2));
    EXPECT_TRUE(f.field->isFocused());
    EXPECT_EQ(f.field->caretPosition(), 2);
}

TEST(InputField, OneLineWiderThanTheLabelShowsTheStretchAroundTheCaret) {
    Field f;
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40 columns
    f.field->setText(text);
    f.s.frame();
    const auto& g = f.label->cachedTextGenerator();
    const float column = g.caretPlace(1).x - g.caretPlace(0).x;
    const size_t fit = static_cast<size_t>(300 / column);  // columns the label holds
    ASSERT_LT(fit, 40u);
    EXPECT_EQ(f.label->text(), text.substr(0, fit));  // not editing: from the start

    f.focus();  // the caret at the end: the last columns
    EXPECT_EQ(f.label->text(), text.substr(40 - fit));
    f.input({K{Key::Home}});
    EXPECT_EQ(f.label->text(), text.substr(0, fit));
    for (size_t i = 0; i <= fit; ++i) f.s.ui.input().keyPressed(Key::Right);
    f.s.frame();
    EXPECT_EQ(f.label->text(), text.substr(1, fit));  // one column further, no more
    f.input({K{Key::End}, K{Key::Backspace}, K{Key::Backspace}});
    EXPECT_EQ(f.label->text(), text.substr(38 - fit, fit));  // still as far right as it goes

    // Presses count in the shown stretch; a drag past the left end scrolls on.
    f.s.engine.runFrame(1.0f);
    f.s.click(f.pointAt(3));
    EXPECT_EQ(f.field->caretPosition(), static_cast<int>(38 - fit + 3));
    f.s.engine.runFrame(1.0f);
    f.s.ui.input().pointerPressed(f.pointAt(1));
    f.s.frame();
    for (int i = 0; i < 5; ++i) {
        f.s.ui.input().pointerMoved({200, 300});  // left of the field
        f.s.frame();
    }
    f.s.ui.input().pointerReleased({200, 300});
    f.s.frame();
    EXPECT_EQ(f.field->caretPosition(), static_cast<int>(38 - fit - 5));
    EXPECT_EQ(f.field->selectionAnchorPosition(), static_cast<int>(38 - fit + 1));
    EXPECT_EQ(f.label->text(), text.substr(38 - fit - 5, fit));
    // The caret is drawn where it stands in the stretch.
    f.input({K{Key::Left}});
    ASSERT_EQ(f.field->caret()->mesh().vertices().size(), 4u);
    EXPECT_FLOAT_EQ(f.field->caret()->mesh().vertices()[0].position.x, g.caretPlace(0).x);
}

TEST(InputField, LinesBeyondTheLabelShowFromTheLineAroundTheCaret) {
    Field f(InputField::LineType::MultiLineNewline);
    f.focus();
    f.input({"1", K{Key::Return}, "2", K{Key::Return}, "3", K{Key::Return}, "4", K{Key::Return}, "5", K{Key::Return},
             "6", K{Key::Return}, "7", K{Key::Return}, "8"});
    const int lineHeight = f.label->cachedTextGenerator().lines()[0].height;
    const int fit = 100 / lineHeight;  // lines the label holds
    ASSERT_LT(fit, 8);
    auto from = [](int line) { return std::string("1\n2\n3\n4\n5\n6\n7\n8").substr(static_cast<size_t>(2 * line)); };
    EXPECT_EQ(f.label->text(), from(8 - fit));  // the caret's line at the bottom
    for (int i = 0; i < fit; ++i) f.s.ui.input().keyPressed(Key::Up);
    f.s.frame();
    EXPECT_EQ(f.field->caretPosition(), 2 * (7 - fit) + 1);
    EXPECT_EQ(f.label->text(), from(7 - fit));  // one line up, no more
    f.input({K{Key::Home, kControl}});
    EXPECT_EQ(f.label->text(), from(0));
    f.input({K{Key::End, kControl}});
    EXPECT_EQ(f.label->text(), from(8 - fit));
    // The caret is drawn on its line of the shown lines.
    const auto& caretMesh = f.field->caret()->mesh().vertices();
    ASSERT_EQ(caretMesh.size(), 4u);
    EXPECT_FLOAT_EQ(caretMesh[1].position.y, f.label->cachedTextGenerator().lines()[static_cast<size_t>(fit - 1)].topY);

    // A drag below the label scrolls down a line a frame.
    f.input({K{Key::Home, kControl}});
    f.s.engine.runFrame(1.0f);
    f.s.ui.input().pointerPressed(f.pointAt(0));
    f.s.frame();
    for (int i = 0; i < 2; ++i) {
        f.s.ui.input().pointerMoved({252, 200});  // below the field, at the lines' start
        f.s.frame();
    }
    f.s.ui.input().pointerReleased({252, 200});
    f.s.frame();
    EXPECT_EQ(f.field->caretPosition(), 2 * (fit + 1));
    EXPECT_EQ(f.field->selectionAnchorPosition(), 0);
    EXPECT_EQ(f.label->text(), from(2));

    f.field->deactivateInputField();
    EXPECT_EQ(f.label->text(), from(0));  // not editing: from the start
}

TEST(InputField, ComesFromTemplatesAndACopyOfAnEditedFieldTakesTheCopiedCaret) {
    Screen s;
    auto parsed = engine::ObjectTemplate::parse(R"({
      "name": "Field", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 60]}},
      "components": [{"type": "Image"},
                     {"type": "InputField", "fields": {"lineType": 2, "caretBlinkRate": 0, "caretWidth": 3,
                                                       "caretColor": [1, 0, 0, 1], "text": "a\nb",
                                                       "textComponent": {"ref": "Text"}}}],
      "children": [{"name": "Text", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 60]}},
                    "components": [{"type": "Text", "fields": {"font": "DejaVuSans.ttf"}}]}]})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    GameObject* go = parsed.value->instantiate(s.engine.scene(), s.canvasObject->transform());
    auto* field = go->getComponent<InputField>();
    EXPECT_EQ(field->lineType(), InputField::LineType::MultiLineNewline);
    EXPECT_EQ(field->caretWidth, 3);
    EXPECT_EQ(field->caretColor, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(field->text(), "a\nb");
    field->select();
    s.frame();
    ASSERT_NE(field->caret(), nullptr);

    GameObject* copy = s.engine.scene().instantiate(*go, s.canvasObject->transform());
    auto* copied = copy->getComponent<InputField>();
    copied->select();
    s.frame();
    int carets = 0;
    for (engine::Transform* child : copy->transform()->children()) carets += child->gameObject()->name() == "Caret";
    EXPECT_EQ(carets, 1);
    ASSERT_NE(copied->caret(), nullptr);
    EXPECT_EQ(copied->caret()->gameObject()->transform()->parent(), copy->transform());
    EXPECT_EQ(copied->caret()->mesh().vertices().size(), 4u);
    EXPECT_EQ(field->caret()->mesh().vertices().size(), 0u);  // the original no longer edits
}

TEST(InputField, TheCaretBlinksOnUnscaledTimeAndRestartsLitOnEveryEdit) {
    Field f;
    f.field->caretBlinkRate = 1;  // lit for half a second of every second
    f.focus();
    ASSERT_NE(f.field->caret(), nullptr);
    auto drawn = [&] { return f.field->caret()->mesh().vertices().size(); };
    EXPECT_TRUE(f.field->caretVisible());
    EXPECT_EQ(drawn(), 4u);
    f.s.engine.time().setTimeScale(0);
    f.s.frame(0.3f);
    f.s.frame(0.3f);
    EXPECT_FALSE(f.field->caretVisible());
    EXPECT_EQ(drawn(), 0u);
    f.input({"a"});
    EXPECT_TRUE(f.field->caretVisible());
    EXPECT_EQ(drawn(), 4u);
    // A selection draws instead of the caret; ending the edit draws nothing.
    f.input({"bc", K{Key::SelectAll}});
    EXPECT_EQ(drawn(), 4u);
    EXPECT_FALSE(f.field->caretVisible());
    f.field->deactivateInputField();
    f.s.frame();
    EXPECT_EQ(drawn(), 0u);
}

TEST(InputField, TheCaretAndTheSelectionAreDrawnUnderTheText) {
    Screen s{{200, 100}};
    std::string error;
    auto image = engine::OffscreenDrawer::create(200, 100, error);
    ASSERT_TRUE(image) << error;
    image->background = {0, 0, 0, 255};
    engine::CanvasBatcher batcher{s.ui};
    batcher.attach(*image);
    GameObject* go = s.add("Field", {0, 0}, {200, 100});
    go->addComponent<engine::Image>()->setColor({0, 0, 0, 1});
    auto* field = go->addComponent<InputField>();
    auto* label = s.add("Text", {0, 0}, {200, 100}, go)->addComponent<engine::Text>();
    label->setFontPath("DejaVuSansMono.ttf");
    label->setFontSize(20);
    field->textComponent = label;
    field->caretBlinkRate = 0;
    field->caretWidth = 2;
    field->caretColor = {1, 0, 0, 1};
    field->selectionColor = {0, 0, 1, 1};
    field->setText("ab");
    s.frame();
    // After "ab": 24 pixels from the left edge, down the first line from the top.
    const float caretX = label->cachedTextGenerator().caretPlace(2).x + 100;
    ASSERT_NEAR(caretX, 24, 1);
    const int x = static_cast<int>(caretX) + 1, top = 97;
    EXPECT_EQ(image->pixel(x, top), (engine::Color32{0, 0, 0, 255}));

    field->select();
    s.frame();
    EXPECT_EQ(image->pixel(x, top), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(x, 50), (engine::Color32{0, 0, 0, 255}));  // below the line

    // The selection covers its characters and replaces the caret.
    s.ui.input().keyPressed(Key::SelectAll);
    s.frame();
    EXPECT_EQ(image->pixel(2, top), (engine::Color32{0, 0, 255, 255}));
    EXPECT_EQ(image->pixel(static_cast<int>(caretX) - 2, top), (engine::Color32{0, 0, 255, 255}));
    EXPECT_EQ(image->pixel(x, top), (engine::Color32{0, 0, 0, 255}));
    // The label's glyphs stay on top of it.
    bool white = false;
    for (int py = 70; py < 100; ++py)
        for (int px = 0; px < 24; ++px) white = white || image->pixel(px, py) == engine::Color32{255, 255, 255, 255};
    EXPECT_TRUE(white);
}
