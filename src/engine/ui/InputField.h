#pragma once
// A one-line text entry. Selecting it (press or select()) starts editing; while editing it takes
// the window's typed text and keys every frame: characters are appended when the content type
// and the character limit allow them, Backspace removes the last character, Return or Escape
// ends editing, as does losing the selection. Its label shows the text (stars for passwords),
// its placeholder shows while the text is empty.
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine {

class InputField : public Selectable, public PointerClickHandler, public UpdateSelectedHandler {
    QM_COMPONENT(InputField)
public:
    enum class ContentType {
        Standard = 0,
        IntegerNumber = 1,
        DecimalNumber = 2,
        Alphanumeric = 3,
        Password = 4
    };

    const std::string& text() const { return text_; }
    // Cuts to the limit and drops what the content type refuses; tells value-changed listeners.
    void setText(std::string text) { set(std::move(text), true); }
    void setTextWithoutNotify(std::string text) { set(std::move(text), false); }

    int characterLimit() const { return characterLimit_; }  // 0: none
    void setCharacterLimit(int n);
    ContentType contentType() const { return contentType_; }
    void setContentType(ContentType t);

    ObjectRef<Text> textComponent;
    ObjectRef<Graphic> placeholder;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    bool isFocused() const { return focused_; }
    void activateInputField();
    void deactivateInputField();

    void onPointerClick(PointerEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;
    void onUpdateSelected(BaseEventData& e) override;

    // Whether character c may follow `before` under a content type.
    static bool accepts(ContentType type, std::string_view before, char32_t c);

protected:
    void start() override { updateLabel(); }

private:
    void set(std::string text, bool notify);
    void append(std::string_view typed);
    void updateLabel();
    std::string text_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    bool focused_ = false;
};

}  // namespace engine
