#pragma once
// A choice among options (text and image). Its caption shows the chosen option. Pressed, it
// opens a list made from its template: a copy of the template with one copy of the template's
// item (the object holding a Toggle) per option; choosing one sets the value and closes it.
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Dropdown : public Selectable, public PointerClickHandler {
    QM_COMPONENT(Dropdown)
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    std::vector<OptionData>& options() { return options_; }
    const std::vector<OptionData>& options() const { return options_; }
    void addOptions(const std::vector<std::string>& texts);
    void clearOptions();

    int value() const { return value_; }
    // Clamped to the options; listeners hear real changes.
    void setValue(int v) { set(v, true); }
    void setValueWithoutNotify(int v) { set(v, false); }
    // Shows the current option in the caption (after options changed).
    void refreshShownValue();

    ObjectRef<GameObject> templateObject;
    ObjectRef<Text> captionText;
    ObjectRef<Image> captionImage;
    ObjectRef<Text> itemText;    // in the template's item
    ObjectRef<Image> itemImage;  // in the template's item
    UiEvent<int> onValueChanged;

    bool isExpanded() const { return list_.get() != nullptr; }
    void show();
    void hide();

    void onPointerClick(PointerEventData& e) override;

protected:
    void start() override;
    void onDisable() override;

private:
    void set(int v, bool notify);
    std::vector<OptionData> options_;
    int value_ = 0;
    ObjectRef<GameObject> list_;
};

}  // namespace engine
