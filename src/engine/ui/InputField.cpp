#include "engine/ui/InputField.h"

#include "engine/base/Utf8Encode.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/text/Utf8.h"

namespace engine {
namespace {

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

bool InputField::accepts(ContentType type, std::string_view before, char32_t c) {
    if (c < 0x20 || c == 0x7F || c == utf8::kReplacement) return false;  // control characters, broken bytes
    switch (type) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        case ContentType::IntegerNumber: return isDigit(c) || (c == '-' && before.empty());
        case ContentType::DecimalNumber:
            return isDigit(c) || (c == '-' && before.empty()) ||
                   (c == '.' && before.find('.') == std::string_view::npos);
        case ContentType::Alphanumeric: return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return false;
}

void InputField::set(std::string text, bool notify) {
    std::string clean;
    size_t pos = 0, count = 0;
    while (utf8::hasChar(text, pos) &&
           (characterLimit_ <= 0 || count < static_cast<size_t>(characterLimit_))) {
        char32_t c = utf8::decode(text, pos);
        if (!accepts(contentType_, clean, c)) continue;
        appendUtf8(clean, c);
        ++count;
    }
    if (clean == text_) return;
    text_ = std::move(clean);
    updateLabel();
    if (notify) onValueChanged.invoke(text_);
}

void InputField::append(std::string_view typed) {
    if (typed.empty()) return;
    std::string next = text_;
    next.append(typed);
    set(std::move(next), true);
}

void InputField::setCharacterLimit(int n) {
    characterLimit_ = n < 0 ? 0 : n;
    set(text_, true);
}

void InputField::setContentType(ContentType t) {
    contentType_ = t;
    set(text_, true);
    updateLabel();
}

void InputField::updateLabel() {
    if (Text* label = textComponent.get()) {
        if (contentType_ == ContentType::Password)
            label->setText(std::string(utf8::countChars(text_), '*'));
        else
            label->setText(text_);
    }
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

void InputField::activateInputField() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    focused_ = true;
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    onEndEdit.invoke(text_);
}

void InputField::onPointerClick(PointerEventData&) { activateInputField(); }

void InputField::onSelect(BaseEventData& e) {
    Selectable::onSelect(e);
    activateInputField();
}

void InputField::onDeselect(BaseEventData& e) {
    deactivateInputField();
    Selectable::onDeselect(e);
}

void InputField::onUpdateSelected(BaseEventData& e) {
    if (!focused_) return;
    const InputState& in = e.eventSystem().input();
    append(in.text());
    for (InputState::Key key : in.keys()) {
        if (!focused_) break;
        switch (key) {
            case InputState::Key::Backspace: {
                if (text_.empty()) break;
                size_t cut = text_.size() - 1;
                while (cut > 0 && !utf8::startsChar(text_[cut])) --cut;
                set(text_.substr(0, cut), true);
                break;
            }
            case InputState::Key::Return:
            case InputState::Key::Escape: deactivateInputField(); break;
            default: break;
        }
    }
    e.use();
}

}  // namespace engine
