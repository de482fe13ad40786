/*
 * Edits text held as UTF-32 characters in chars_, with text_ as its UTF-8 copy. Keys, typed text
 * and setters go through insert(), deleteSelection() or set(), which hand the new text to
 * commit(); it updates both forms, refreshes the label and reports the change. caret_ and anchor_
 * are character indices, equal when nothing is selected. measure_ lays out the whole text to
 * choose the stretch from drawStart_ to drawEnd_ that the label gets, while layout_ holds that
 * stretch alone, so its indices are offset by drawStart_. A separate object beside the label draws
 * caret and selection by calling populateCaret(). An edit starts through selection in the event
 * system and ends in deactivateInputField().
 */
#include "engine/ui/InputField.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8Encode.h"
#include "engine/input/Clipboard.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// Letters, digits, the underscore and everything beyond ASCII make words; the rest separates them.
bool isWordChar(char32_t c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

// Surrogates and values past the last code point are no characters and have no valid UTF-8 form.
bool isCharacter(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

std::u32string decodeText(std::string_view text) {
    std::u32string out;
    size_t pos = 0;
    while (utf8::hasChar(text, pos)) out.push_back(utf8::decode(text, pos));
    return out;
}

std::string encodeText(std::u32string_view chars) {
    std::string out;
    for (char32_t c : chars) appendUtf8(out, c);
    return out;
}

// Line breaks as one character: "\r\n" and a lone "\r" become "\n".
std::u32string normalizeBreaks(std::u32string_view in) {
    std::u32string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            out.push_back('\n');
            // The pair counts once: "a\r\n\rb" becomes "a\n\nb".
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

// Decides whether a layout can be reused. A setting missing from this comparison could change
// without the text being laid out again.
bool sameLayout(const TextGenerationSettings& a, const TextGenerationSettings& b) {
    return a.font == b.font && a.fontSize == b.fontSize && a.lineSpacing == b.lineSpacing && a.richText == b.richText &&
           a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
           a.verticalOverflow == b.verticalOverflow && a.generationExtents == b.generationExtents &&
           a.pivot == b.pivot && a.fontStyle == b.fontStyle && a.scaleFactor == b.scaleFactor;
}

}  // namespace

// Judges c as if it were put into `text` at index `at`; `text` must already be without the
// selection being replaced.
bool InputField::accepts(ContentType type, std::u32string_view text, size_t at, char32_t c) {
    // Goes by the content type alone; whether the line type allows breaks is for the callers to
    // check.
    if (c == '\n') return type == ContentType::Standard || type == ContentType::Password;
    if (c < 0x20 || c == 0x7F || c == utf8::kReplacement || !isCharacter(c)) return false;
    // Nothing goes in before a number's sign.
    const bool beforeSign = at == 0 && !text.empty() && text.front() == '-';
    switch (type) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        // The sign fits just at the start: "12" takes a '-' at 0 and becomes "-12", after which
        // index 0 takes nothing more.
        case ContentType::IntegerNumber: return !beforeSign && (isDigit(c) || (c == '-' && at == 0));
        case ContentType::DecimalNumber:
            return !beforeSign &&
                   (isDigit(c) || (c == '-' && at == 0) || (c == '.' && text.find(U'.') == std::u32string_view::npos));
        case ContentType::Alphanumeric: return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return false;
}

// Filters the text as though it were typed at the end, dropping what does not fit and keeping the
// rest: as a DecimalNumber, "1a.2.3" becomes "1.23". onValidateInput is not asked here.
void InputField::set(std::string_view text, bool notify) {
    std::u32string in = normalizeBreaks(decodeText(text)), clean;
    for (char32_t c : in) {
        // The limit counts characters, not bytes, and 0 means no limit.
        if (characterLimit_ > 0 && clean.size() >= static_cast<size_t>(characterLimit_)) break;
        if (c == '\n' && !multiLine()) continue;
        if (accepts(contentType_, clean, clean.size(), c)) clean.push_back(c);
    }
    commit(std::move(clean), notify);
}

void InputField::commit(std::u32string chars, bool notify) {
    // Done before the comparison and before anything is drawn, so that neither position points
    // past the new text.
    caret_ = std::min(caret_, chars.size());
    anchor_ = std::min(anchor_, chars.size());
    // The same text again causes neither a redraw nor an event; callers that need a redraw anyway
    // ask for it themselves.
    if (chars == chars_) return;
    chars_ = std::move(chars);
    text_ = encodeText(chars_);
    caretChanged();  // shows the text too
    // Comes last, so that a handler finds the text, positions and label already up to date.
    if (notify) onValueChanged.invoke(text_);
}

// Returns the character to put in, which the callback may have changed, or 0 to refuse it.
char32_t InputField::validate(const std::u32string& text, size_t at, char32_t c) const {
    if (c == '\n' ? lineType_ != LineType::MultiLineNewline : (c < 0x20 || c == 0x7F || c == utf8::kReplacement))
        return 0;
    // A callback replaces the content type's rules; it does not add to them.
    if (!onValidateInput) return accepts(contentType_, text, at, c) ? c : 0;
    const char32_t given = onValidateInput(encodeText(text), static_cast<int>(at), c);
    if (given == 0) return 0;
    // The callback can return any number, so its answer is checked again: a surrogate could not be
    // encoded, and a break must not get into a field that takes none.
    if (!isCharacter(given) || given == utf8::kReplacement || (given < 0x20 && given != '\n') || given == 0x7F ||
        (given == '\n' && lineType_ != LineType::MultiLineNewline)) {
        log::error("InputField '{}': the validation callback gave {} for '{}', which cannot go in; refused",
                   gameObject()->name(), static_cast<uint32_t>(given), encodeText(std::u32string(1, c)));
        return 0;
    }
    return given;
}

bool InputField::insert(std::u32string_view typed) {
    const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    // Works on a copy with the selection cut out, so chars_ stays untouched if every character is
    // refused.
    std::u32string work = chars_.substr(0, from) + chars_.substr(to);
    size_t at = from;
    bool added = false;
    for (char32_t c : normalizeBreaks(typed)) {
        // Measured without the selection: at a full limit of 10, three selected characters leave
        // room for three new ones.
        if (characterLimit_ > 0 && work.size() >= static_cast<size_t>(characterLimit_)) break;
        // Sees the text as built so far, so a second '.' within one paste is refused in a decimal
        // number.
        const char32_t put = validate(work, at, c);
        if (put == 0) continue;
        work.insert(at++, 1, put);
        added = true;
    }
    // A selection stays when nothing replaces it.
    if (!added) return false;
    // Set before commit(), which draws the label around the caret and then calls the handlers.
    caret_ = anchor_ = at;
    commit(std::move(work), true);
    // Typing the very text that was selected makes commit() return early; the collapsed selection
    // still has to be redrawn.
    caretChanged();
    return true;
}

// Returns false when nothing is selected, which is how Backspace and Delete learn that they must
// pick a character themselves.
bool InputField::deleteSelection() {
    if (caret_ == anchor_) return false;
    const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    std::u32string rest = chars_;
    rest.erase(from, to - from);
    caret_ = anchor_ = from;
    commit(std::move(rest), true);
    return true;
}

void InputField::setCharacterLimit(int n) {
    // A negative limit means none. The current text is then filtered again, so a lower limit cuts
    // it, with an event if that changed it.
    characterLimit_ = n < 0 ? 0 : n;
    set(text_, true);
}

void InputField::setContentType(ContentType t) {
    if (t < ContentType::Standard || t > ContentType::Password) {
        log::error("InputField '{}': content type {} is none of 0..4; kept {}", gameObject()->name(),
                   static_cast<int>(t), static_cast<int>(contentType_));
        return;
    }
    contentType_ = t;
    set(text_, true);
    // Text that passes the new rules unchanged makes commit() return early, and the label would
    // keep its old letters or stars.
    updateLabel();  // a password shows otherwise
}

void InputField::setLineType(LineType t) {
    if (t < LineType::SingleLine || t > LineType::MultiLineNewline) {
        log::error("InputField '{}': line type {} is none of 0..2; kept {}", gameObject()->name(), static_cast<int>(t),
                   static_cast<int>(lineType_));
        return;
    }
    // Filtering again drops the breaks when the field becomes a single line: "a\nb" turns into
    // "ab".
    lineType_ = t;
    set(text_, true);
}

void InputField::setCaretPosition(int position) {
    caret_ = anchor_ = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(chars_.size())));
    caretChanged();
}

// The anchor is the end of the selection that stays put and the caret the end that moves. Either
// may be the larger index, so users of the range take their min and max.
void InputField::setSelectionAnchorPosition(int position) {
    anchor_ = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(chars_.size())));
    caretChanged();
}

void InputField::setSelectionFocusPosition(int position) {
    caret_ = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(chars_.size())));
    caretChanged();
}

std::string InputField::selectedText() const {
    const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    return encodeText(std::u32string_view(chars_).substr(from, to - from));
}

void InputField::selectAll() {
    anchor_ = 0;
    caret_ = chars_.size();
    caretChanged();
}

std::u32string InputField::shownChars() const {
    // One star for each character, so that indices into the shown text and into chars_ agree.
    if (contentType_ == ContentType::Password) return std::u32string(chars_.size(), U'*');
    return chars_;
}

std::string InputField::labelText() const {
    // The view points into a temporary string, which lives until the end of this full expression;
    // encodeText() has made its own copy by then.
    return encodeText(std::u32string_view(shownChars()).substr(drawStart_, drawEnd_ - drawStart_));
}

TextGenerationSettings InputField::measureSettings(const Text& label, const Rect& r) const {
    TextGenerationSettings s = label.generationSettings({r.width, r.height});
    // Overflow in both directions keeps the layout from cutting anything, so each character has a
    // place to measure.
    if (!multiLine()) s.horizontalOverflow = HorizontalWrapMode::Overflow;  // one line, however long
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return s;
}

void InputField::fitWindow() {
    const size_t n = chars_.size();
    drawStart_ = std::min(drawStart_, n);
    // Shown to the end unless fitColumns() stops sooner; fitLines() moves just the start and
    // leaves the label to cut off the lines below.
    drawEnd_ = n;
    measured_ = false;
    Text* label = textComponent.get();
    RectTransform* rt = label ? label->rectTransform() : nullptr;
    if (!rt) {
        drawStart_ = 0;
        return;
    }
    const Rect r = rt->rect();
    // Stored before the layout is tried, so that lateUpdate() does not repeat a failed attempt
    // every frame while the settings stay the same.
    measuredSettings_ = measureSettings(*label, r);
    if (!label->font() || !measure_.populate(encodeText(shownChars()), measuredSettings_)) {
        drawStart_ = 0;
        return;
    }
    measured_ = true;
    // The layout measures in scaled pixels, so the rectangle's size is multiplied by the scale
    // factor before comparing.
    if (multiLine())
        fitLines(r.height * measuredSettings_.scaleFactor);
    else
        fitColumns(r.width * measuredSettings_.scaleFactor);
}

// Picks the stretch of a single line to show. With characters 10 wide, room for 50 and the caret
// after the eighth, a window starting at 0 reaches 5; the caret lies beyond, so the end becomes 8
// and the start moves up to 3. Moving the caret back to 4 then leaves the window where it is.
void InputField::fitColumns(float width) {
    const size_t n = chars_.size();
    auto x = [this](size_t i) { return measure_.caretPlace(static_cast<int>(i)).x; };
    if (x(n) - x(0) <= width) {
        drawStart_ = 0;
        return;
    }
    // Editing, the caret stays in view and the stretch moves no further than that takes; it
    // reaches as far right as the text allows. Otherwise the text shows from its start.
    const size_t caret = focused_ ? caret_ : 0;
    // A caret left of the window pulls the start to itself.
    if (!focused_ || caret < drawStart_) drawStart_ = caret;
    size_t end = drawStart_;
    while (end < n && x(end + 1) - x(drawStart_) <= width) ++end;
    const bool scrolledRight = caret > end;
    if (scrolledRight) end = caret;
    // When the window touches the end of the text, room freed by deleting is filled from the left
    // instead of staying empty.
    if (scrolledRight || end == n)
        while (drawStart_ > 0 && x(end) - x(drawStart_ - 1) <= width) --drawStart_;
    while (drawStart_ < end && x(end) - x(drawStart_) > width) ++drawStart_;
    drawEnd_ = end;
}

void InputField::fitLines(float height) {
    // Whole lines, the label showing from a line's start down: the caret's line stays in view,
    // the first line moving no further than that takes, and the last lines fill the label.
    const auto& lines = measure_.lines();
    const int count = measure_.lineCount();
    // Whether lines a to b fit: from the top of a to the bottom of b, with y growing upwards. The
    // 0.01 absorbs rounding.
    auto fits = [&](int a, int b) {
        const TextLine& last = lines[static_cast<size_t>(b)];
        return lines[static_cast<size_t>(a)].topY - (last.topY - static_cast<float>(last.height)) <= height + 0.01f;
    };
    if (count == 0 || fits(0, count - 1)) {
        drawStart_ = 0;
        return;
    }
    const int caretLine = focused_ ? measure_.caretPlace(static_cast<int>(caret_)).line : 0;
    int first = focused_ ? std::min(measure_.caretPlace(static_cast<int>(drawStart_)).line, caretLine) : 0;
    while (first < caretLine && !fits(first, caretLine)) ++first;
    while (first > 0 && fits(first - 1, count - 1)) --first;
    drawStart_ = static_cast<size_t>(lines[static_cast<size_t>(first)].startCharIdx);
}

void InputField::updateLabel() {
    fitWindow();
    if (Text* label = textComponent.get()) {
        // What was typed is shown as it stands, never read as markup.
        label->setSupportRichText(false);
        label->setText(labelText());
    }
    if (Graphic* p = placeholder.get()) p->setEnabled(chars_.empty());
}

void InputField::caretChanged() {
    // Restarts the blinking, so the caret is lit right after each move or keystroke.
    if (gameObject()) blinkStart_ = gameObject()->scene().time().unscaledTime();
    // Text that does not fit its label follows the caret.
    updateLabel();
    if (InputFieldCaret* c = caret()) c->setVerticesDirty();
}

InputFieldCaret* InputField::caret() const { return caretObject_.get(); }

void InputField::ensureCaret() {
    Text* label = textComponent.get();
    RectTransform* labelRect = label ? label->rectTransform() : nullptr;
    if (!labelRect) return;
    InputFieldCaret* c = caret();
    if (!c) {
        // A copy of an edited field brings its caret along: take that one.
        if (Transform* parent = labelRect->parent())
            for (Transform* sibling : parent->children())
                if (auto* found = sibling->gameObject()->getComponent<InputFieldCaret>(); found && !found->field)
                    c = found;
        if (!c) {
            GameObject* go = GameObject::create<RectTransform>(gameObject()->scene(), "Caret");
            go->setLayer(label->gameObject()->layer());
            go->transform()->setParent(labelRect->parent(), false);
            go->transform()->setSiblingIndex(labelRect->siblingIndex());
            c = go->addComponent<InputFieldCaret>();
        }
        // Marks the caret as taken: the search above skips carets that have a field, so fields
        // under one parent do not share one.
        c->field = ObjectRef<InputField>(this);
        caretObject_ = ObjectRef<InputFieldCaret>(c);
    }
    // Over the label's rectangle, wherever that went.
    auto* rt = c->rectTransform();
    if (!rt) return;
    // This runs on every update while editing, so the setters are called just for values that
    // differ.
    if (rt->anchorMin() != labelRect->anchorMin()) rt->setAnchorMin(labelRect->anchorMin());
    if (rt->anchorMax() != labelRect->anchorMax()) rt->setAnchorMax(labelRect->anchorMax());
    if (rt->pivot() != labelRect->pivot()) rt->setPivot(labelRect->pivot());
    if (rt->sizeDelta() != labelRect->sizeDelta()) rt->setSizeDelta(labelRect->sizeDelta());
    if (rt->localPosition() != labelRect->localPosition()) rt->setLocalPosition(labelRect->localPosition());
    if (rt->localRotation() != labelRect->localRotation()) rt->setLocalRotation(labelRect->localRotation());
    if (rt->localScale() != labelRect->localScale()) rt->setLocalScale(labelRect->localScale());
}

bool InputField::caretVisible() const {
    // A selection is drawn in place of the caret.
    if (!focused_ || caret_ != anchor_ || !gameObject()) return false;
    // A rate of 0 or less means a steady caret, and keeps the division below from failing.
    if (caretBlinkRate <= 0) return true;
    const double period = 1.0 / caretBlinkRate;
    const double t = gameObject()->scene().time().unscaledTime() - blinkStart_;
    // Lit during the first half of each period: at a rate of 2 that is 0.25 seconds on and 0.25
    // off.
    return std::fmod(t, period) < period / 2;
}

void InputField::activateInputField() {
    if (focused_ || !isActiveAndEnabled() || !isInteractable()) return;
    // Typed input goes to the selected object: becoming it starts the edit (through onSelect).
    if (EventSystem* events = EventSystem::current(); events && events->currentSelectedGameObject() != gameObject()) {
        events->setSelectedGameObject(gameObject());
        // Selecting may already have come back here through onSelect() and started the edit; going
        // on would start it twice.
        if (focused_) return;
    }
    // Set before caretChanged(), because the window follows the caret just while the field is
    // focused.
    focused_ = true;
    // Kept for Escape, which puts this text back.
    originalText_ = text_;
    caret_ = anchor_ = chars_.size();
    ensureCaret();
    caretChanged();
}

void InputField::deactivateInputField() {
    // Return, Escape, deselecting and disabling all lead here, and one may set off another; this
    // test makes onEndEdit fire once per edit.
    if (!focused_) return;
    focused_ = false;
    anchor_ = caret_;
    // Without focus the text shows from its start again.
    updateLabel();
    if (InputFieldCaret* c = caret()) c->setVerticesDirty();
    onEndEdit.invoke(text_);
}

void InputField::lateUpdate() {
    // A label resized or restyled shows another stretch.
    if (Text* label = textComponent.get())
        if (RectTransform* rt = label->rectTransform();
            rt && !sameLayout(measureSettings(*label, rt->rect()), measuredSettings_))
            updateLabel();
}

void InputField::onDisable() {
    deactivateInputField();
    Selectable::onDisable();
}

void InputField::onSelect(BaseEventData& e) {
    Selectable::onSelect(e);
    activateInputField();
}

void InputField::onDeselect(BaseEventData& e) {
    deactivateInputField();
    Selectable::onDeselect(e);
}

// Lays out the stretch in the label with the label's own settings, so places match what is seen.
// Reused while text and settings stay the same; returns null without a label, a font or a
// successful layout.
const TextGenerator* InputField::layout() {
    Text* label = textComponent.get();
    RectTransform* rt = label ? label->rectTransform() : nullptr;
    if (!rt || !label->font()) return nullptr;
    const Rect r = rt->rect();
    const TextGenerationSettings s = label->generationSettings({r.width, r.height});
    std::string shown = labelText();
    if (shown != laidOutText_ || !sameLayout(s, laidOutSettings_)) {
        if (!layout_.populate(shown, s)) return nullptr;
        laidOutText_ = std::move(shown);
        laidOutSettings_ = s;
    }
    return &layout_;
}

size_t InputField::nearestOnLine(const TextGenerator& g, int line, float x) const {
    const auto& lines = g.lines();
    const size_t begin = static_cast<size_t>(lines[static_cast<size_t>(line)].startCharIdx);
    const bool last = line + 1 >= g.lineCount();
    const size_t next = last ? static_cast<size_t>(g.characterCount())
                             : static_cast<size_t>(lines[static_cast<size_t>(line) + 1].startCharIdx);
    // The end of a line that wraps is the start of the next one: the caret stops before its
    // last character there; before a line break it stops at the break.
    const size_t end = last ? next : std::max(begin, next - 1);
    size_t best = begin;
    float bestDistance = INFINITY;
    for (size_t i = begin; i <= end; ++i) {
        const float d = std::fabs(g.caretPlace(static_cast<int>(i)).x - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

size_t InputField::characterAt(Vector2 screenPoint) {
    const TextGenerator* g = layout();
    Vector2 local;
    if (!g || g->lineCount() == 0 ||
        !screenPointToLocalPointInRectangle(*textComponent->rectTransform(), screenPoint, local))
        return chars_.size();
    // Past the ends of text that does not fit, it scrolls a character (or a line) at a time.
    const Rect r = textComponent->rectTransform()->rect();
    // Converts the point from the rectangle's units to the pixels of the layout.
    const float ppu = textComponent->pixelsPerUnit();
    const float x = local.x * ppu, y = local.y * ppu;
    if (!multiLine()) {
        // Returning a place just outside the window makes the next caret move scroll by that much:
        // with 3 to 8 shown of 12, the left side gives 2 and the right side 9.
        if (local.x < r.xMin() && drawStart_ > 0) return drawStart_ - 1;
        if (local.x > r.xMax() && drawEnd_ < chars_.size()) return drawEnd_ + 1;
    } else if (const TextGenerator* all = allLines()) {
        if (local.y > r.yMax() && drawStart_ > 0)
            return nearestOnLine(*all, all->caretPlace(static_cast<int>(drawStart_)).line - 1, x);
        // The index of the first character below the lines that the label could show.
        const size_t hidden = drawStart_ + static_cast<size_t>(g->characterCountVisible());
        if (local.y < r.yMin() && hidden < chars_.size())
            return nearestOnLine(*all, all->caretPlace(static_cast<int>(hidden)).line, x);
    }
    // Takes the first line whose bottom lies below the point; a point beneath them all stays on
    // the last line.
    int line = g->lineCount() - 1;
    for (int l = 0; l < g->lineCount(); ++l)
        if (y >
            g->lines()[static_cast<size_t>(l)].topY - static_cast<float>(g->lines()[static_cast<size_t>(l)].height)) {
            line = l;
            break;
        }
    return drawStart_ + nearestOnLine(*g, line, x);
}

// Null for a single line or when measuring failed; lineStart() and lineEnd() then look for break
// characters instead.
const TextGenerator* InputField::allLines() const { return multiLine() && measured_ ? &measure_ : nullptr; }

size_t InputField::lineStart(size_t at) {
    if (!multiLine()) return 0;
    if (const TextGenerator* g = allLines()) {
        const int line = g->caretPlace(static_cast<int>(at)).line;
        return static_cast<size_t>(g->lines()[static_cast<size_t>(line)].startCharIdx);
    }
    while (at > 0 && chars_[at - 1] != '\n') --at;
    return at;
}

size_t InputField::lineEnd(size_t at) {
    if (!multiLine()) return chars_.size();
    if (const TextGenerator* g = allLines()) {
        const int line = g->caretPlace(static_cast<int>(at)).line;
        if (line + 1 >= g->lineCount()) return chars_.size();
        // One before the next line's start: for "ab\ncd" that is 2, in front of the break. On a
        // wrapped line it is in front of the last character, as in nearestOnLine().
        return static_cast<size_t>(g->lines()[static_cast<size_t>(line) + 1].startCharIdx) - 1;
    }
    while (at < chars_.size() && chars_[at] != '\n') ++at;
    return at;
}

// Skips separators first and then the word before them: from the end of "one two  " it goes to 4.
size_t InputField::wordStart(size_t at) const {
    while (at > 0 && !isWordChar(chars_[at - 1])) --at;
    while (at > 0 && isWordChar(chars_[at - 1])) --at;
    return at;
}

// Passes the rest of the word and then the separators, stopping where the next word begins: from 0
// in "one two" it goes to 4.
size_t InputField::wordEnd(size_t at) const {
    while (at < chars_.size() && isWordChar(chars_[at])) ++at;
    while (at < chars_.size() && !isWordChar(chars_[at])) ++at;
    return at;
}

void InputField::moveCaret(size_t to, bool extend) {
    caret_ = std::min(to, chars_.size());
    if (!extend) anchor_ = caret_;
    caretChanged();
}

void InputField::pressKey(Key key, unsigned modifiers) {
    const bool shift = modifiers & ShiftModifier, control = modifiers & ControlModifier;
    const bool selection = caret_ != anchor_;
    const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    switch (key) {
        case Key::Left:
            // An arrow without shift collapses a selection to its own side instead of moving on.
            // The comparison in the plain step holds the caret at 0, where an unsigned index would
            // wrap around.
            if (selection && !shift)
                moveCaret(from, false);
            else
                moveCaret(control ? wordStart(caret_) : caret_ - (caret_ > 0), shift);
            break;
        case Key::Right:
            if (selection && !shift)
                moveCaret(to, false);
            else
                moveCaret(control ? wordEnd(caret_) : caret_ + (caret_ < chars_.size()), shift);
            break;
        case Key::Up:
        case Key::Down: {
            const TextGenerator* g = allLines();
            const bool up = key == Key::Up;
            // Used when there is no line to go to: Up from the first line goes to the start of the
            // text and Down from the last to its end, as both do in a single line.
            size_t target = up ? 0 : chars_.size();
            if (g) {
                const TextGenerator::CaretPlace p = g->caretPlace(static_cast<int>(caret_));
                const int line = p.line + (up ? -1 : 1);
                // Aims at the caret's present x; no column is remembered over several presses.
                if (line >= 0 && line < g->lineCount()) target = nearestOnLine(*g, line, p.x);
            }
            moveCaret(target, shift);
            break;
        }
        case Key::Home: moveCaret(control ? 0 : lineStart(caret_), shift); break;
        case Key::End: moveCaret(control ? chars_.size() : lineEnd(caret_), shift); break;
        case Key::Backspace:
            if (!deleteSelection() && caret_ > 0) {
                // With nothing selected, the anchor is moved to make a selection of one character
                // or word, which is then deleted like any other.
                anchor_ = control ? wordStart(caret_) : caret_ - 1;
                deleteSelection();
            }
            break;
        case Key::Delete:
            if (!deleteSelection() && caret_ < chars_.size()) {
                anchor_ = control ? wordEnd(caret_) : caret_ + 1;
                deleteSelection();
            }
            break;
        case Key::SelectAll: selectAll(); break;
        case Key::Copy:
            // A password's characters do not go to the clipboard, and Cut leaves them in place
            // too.
            if (selection && contentType_ != ContentType::Password) Clipboard::setText(selectedText());
            break;
        case Key::Cut:
            if (selection && contentType_ != ContentType::Password) {
                Clipboard::setText(selectedText());
                deleteSelection();
            }
            break;
        case Key::Paste: insert(decodeText(Clipboard::text())); break;
        case Key::Return:
            if (lineType_ == LineType::MultiLineNewline)
                insert(U"\n");
            else
                deactivateInputField();
            break;
        case Key::Escape:
            set(originalText_, true);
            // The old text is put back first, so onEndEdit gets the restored text.
            deactivateInputField();
            break;
        case Key::Tab: break;
    }
}

// Replays typed text and key presses in the order they came. For "ab", Backspace and "c", the key
// has 2 bytes of text before it, so "ab" goes in, the "b" is deleted and "c" follows, giving "ac".
void InputField::onUpdateSelected(BaseEventData& e) {
    if (!focused_) return;
    const InputState& in = e.eventSystem().input();
    const std::string& typed = in.text();
    size_t done = 0;
    auto typeUpTo = [&](size_t end) {
        // A key such as Return can end the edit midway; text typed after it is then dropped.
        if (end > done && focused_) insert(decodeText(std::string_view(typed).substr(done, end - done)));
        done = std::max(done, end);
    };
    for (const InputState::KeyPress& k : in.keys()) {
        typeUpTo(k.textBefore);
        if (!focused_) break;
        pressKey(k.key, k.modifiers);
    }
    typeUpTo(typed.size());
    if (focused_) {
        ensureCaret();
        // Redraws for blinking just when the state differs from the one drawn last.
        if (caretVisible() != caretShown_)
            if (InputFieldCaret* c = caret()) c->setVerticesDirty();
    }
    e.use();
}

void InputField::onPointerDown(PointerEventData& e) {
    if (!isInteractable()) return;
    Selectable::onPointerDown(e);
    // Still selected after Return ended the edit, the field is not selected anew: start here.
    activateInputField();
    if (!focused_) return;
    const size_t at = characterAt(e.position);
    const double now = gameObject()->scene().time().unscaledTime();
    // A negative lastPress_ means there is no earlier press to pair with.
    if (lastPress_ >= 0 && now - lastPress_ < kDoublePressSeconds) {
        // The word under the pointer, or the run of separators there.
        size_t begin = at, end = at;
        // Behind the last character there is nothing under the pointer, so the character before
        // decides. In "foo, bar" a double press on the comma selects the comma and the space.
        const bool word = at < chars_.size() ? isWordChar(chars_[at]) : at > 0 && isWordChar(chars_[at - 1]);
        while (begin > 0 && isWordChar(chars_[begin - 1]) == word && chars_[begin - 1] != '\n') --begin;
        while (end < chars_.size() && isWordChar(chars_[end]) == word && chars_[end] != '\n') ++end;
        anchor_ = begin;
        caret_ = end;
        caretChanged();
        lastPress_ = -1;  // a third press starts over
    } else {
        moveCaret(at, false);
        lastPress_ = now;
    }
}

void InputField::onInitializePotentialDrag(PointerEventData& e) {
    // A selection follows the pointer from its first pixel.
    e.useDragThreshold = false;
}

void InputField::onDrag(PointerEventData& e) {
    if (!focused_) return;
    // Leaves the anchor where the press put it, so the selection stretches to the pointer.
    moveCaret(characterAt(e.position), true);
}

void InputField::populateCaret(VertexHelper& vh) {
    const bool lit = caretVisible();
    // Recorded before the early returns, so that onUpdateSelected() compares with the state this
    // mesh was built for.
    caretShown_ = lit;
    if (!focused_ || (!lit && caret_ == anchor_)) return;
    const TextGenerator* g = layout();
    if (!g || g->lineCount() == 0) return;
    const float unitsPerPixel = 1.0f / textComponent->pixelsPerUnit();
    auto quad = [&](float x0, float x1, int line, Color color) {
        const TextLine& l = g->lines()[static_cast<size_t>(line)];
        const float top = l.topY * unitsPerPixel, bottom = (l.topY - static_cast<float>(l.height)) * unitsPerPixel;
        const Color32 c = Color32::from(color);
        x0 *= unitsPerPixel;
        x1 *= unitsPerPixel;
        const UIVertex corners[4] = {{{x0, bottom, 0}, c, {0, 0}},
                                     {{x0, top, 0}, c, {0, 1}},
                                     {{x1, top, 0}, c, {1, 1}},
                                     {{x1, bottom, 0}, c, {1, 0}}};
        vh.addUIVertexQuad(corners);
    };
    // Lines the label cut off show neither.
    auto shown = [&](int line) {
        return line == 0 || g->lines()[static_cast<size_t>(line)].startCharIdx < g->characterCountVisible();
    };
    // Places in what the label shows.
    auto place = [&](size_t at) {
        // Positions outside the shown stretch are held to its ends: with 3 to 8 shown, a selection
        // from 1 to 10 is drawn from place 0 to place 5.
        return g->caretPlace(static_cast<int>(std::clamp(at, drawStart_, drawEnd_) - drawStart_));
    };
    if (caret_ == anchor_) {
        const TextGenerator::CaretPlace p = place(caret_);
        if (shown(p.line)) quad(p.x, p.x + static_cast<float>(std::max(caretWidth, 1)), p.line, caretColor);
        return;
    }
    const TextGenerator::CaretPlace a = place(std::min(caret_, anchor_)), b = place(std::max(caret_, anchor_));
    // One quad for each line: the first starts at the selection's start, later ones at their
    // line's start, and the last stops at the selection's end.
    for (int line = a.line; line <= b.line; ++line) {
        if (!shown(line)) break;
        float x0 = line == a.line ? a.x : g->caretPlace(g->lines()[static_cast<size_t>(line)].startCharIdx).x;
        float x1 = b.x;
        if (line != b.line) {
            // To the end of the line's last character.
            const TextGenerator::CaretPlace end =
                g->caretPlace(g->lines()[static_cast<size_t>(line) + 1].startCharIdx - 1);
            x1 = end.x + end.advance;
        }
        if (x1 > x0) quad(x0, x1, line, selectionColor);
    }
}

void InputFieldCaret::onPopulateMesh(VertexHelper& vh) {
    // A caret without a field draws nothing.
    if (InputField* f = field.get()) f->populateCaret(vh);
}

}  // namespace engine
