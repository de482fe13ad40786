// What players type and paste reaches an input field as any bytes, between any editing keys:
// after every frame its text must be well-formed UTF-8 without control characters (line breaks
// only where the line type takes them), within the character limit, shown by the label (stars
// for a password; a stretch of it when it does not fit), with the caret and the selection's
// anchor inside it, and the caret drawn as whole quads of finite vertices.
#include "engine/input/Clipboard.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/Utf8.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Screen {
    engine::Engine engine;
    engine::UiSystem ui{engine};
    engine::InputField* field = nullptr;
    engine::Text* label = nullptr;
    Screen() {
        auto* canvas = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* go = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Field");
        go->transform()->setParent(canvas->transform(), false);
        engine::rectTransformOf(go)->setSizeDelta({300, 90});
        field = go->addComponent<engine::InputField>();
        auto* text = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Text");
        text->transform()->setParent(go->transform(), false);
        engine::rectTransformOf(text)->setSizeDelta({300, 90});
        label = text->addComponent<engine::Text>();
        label->setFontPath("DejaVuSans.ttf");
        label->setFontSize(16);
        if (!label->font()) std::abort();
        field->textComponent = label;
        field->caretBlinkRate = 0;
    }
};

void check(const Screen& s) {
    const engine::InputField& f = *s.field;
    const std::string& text = f.text();
    size_t pos = 0, chars = 0;
    while (engine::utf8::hasChar(text, pos)) {
        const char32_t c = engine::utf8::decode(text, pos);
        if (c == engine::utf8::kReplacement || c == 0x7F || (c < 0x20 && c != '\n')) std::abort();
        if (c == '\n' && !f.multiLine()) std::abort();
        ++chars;
    }
    if (pos != text.size() || !engine::utf8::startsChar(text.empty() ? 'a' : text.front())) std::abort();
    if (f.characterLimit() > 0 && chars > static_cast<size_t>(f.characterLimit())) std::abort();
    const bool password = f.contentType() == engine::InputField::ContentType::Password;
    // The label shows the text, or the stretch of it that fits.
    const std::string shown = password ? std::string(chars, '*') : text;
    if (shown.find(s.label->text()) == std::string::npos) std::abort();
    if (f.caretPosition() < 0 || static_cast<size_t>(f.caretPosition()) > chars) std::abort();
    if (f.selectionAnchorPosition() < 0 || static_cast<size_t>(f.selectionAnchorPosition()) > chars) std::abort();
    if (const engine::InputFieldCaret* caret = f.caret()) {
        const auto& vertices = caret->mesh().vertices();
        if (vertices.size() % 4 != 0) std::abort();
        for (const auto& v : vertices)
            if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Screen s;
    if (size < 2) return 0;
    // The first two bytes choose the field's settings; then each byte below 0x20 is a key (its
    // modifiers in the next byte), each other run of bytes is typed, and 0x1F pastes what follows
    // up to the next 0x1F instead.
    s.field->deactivateInputField();
    s.field->setCharacterLimit(data[0] & 0x0F);
    s.field->setLineType(static_cast<engine::InputField::LineType>((data[0] >> 4) % 3));
    s.field->setContentType(static_cast<engine::InputField::ContentType>(data[1] % 5));
    s.field->setText("");
    s.field->activateInputField();
    s.engine.runFrame(1.0f / 45);
    constexpr int kKeys = static_cast<int>(engine::Key::Paste) + 1;
    for (size_t i = 2; i < size;) {
        const uint8_t b = data[i++];
        if (b == 0x1F) {
            size_t end = i;
            while (end < size && data[end] != 0x1F) ++end;
            engine::Clipboard::setText(std::string_view(reinterpret_cast<const char*>(data + i), end - i));
            s.ui.input().keyPressed(engine::Key::Paste);
            i = end + 1;
        } else if (b < 0x20) {
            const unsigned modifiers = i < size ? data[i++] & 3u : 0u;
            s.ui.input().keyPressed(static_cast<engine::Key>(b % kKeys), modifiers);
        } else {
            size_t end = i;
            while (end < size && data[end] >= 0x20) ++end;
            s.ui.input().typed(std::string_view(reinterpret_cast<const char*>(data + i - 1), end - i + 1));
            i = end;
        }
        s.engine.runFrame(1.0f / 45);
        check(s);
        if (!s.field->isFocused()) s.field->activateInputField();
    }
    return 0;
}
