#pragma once
// A choice among options (text and image). Its caption shows the chosen option. Pressed, it
// opens a list made from its template: a copy of the template with one copy of the template's
// item (the object holding a Toggle) per option, stacked downwards; choosing one sets the value
// and closes it. When the item sits inside a scroll view of the template, the list scrolls:
// the scroll view's content grows to hold every item (the list shrinks when they need less
// than the view), the chosen item is scrolled into view, the wheel scrolls it, and while the
// dropdown is selected Up and Down choose the option above or below (scrolling it into view),
// Return or Escape close the list. A press outside the open list closes it too.
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Dropdown : public Selectable, public PointerClickHandler, public UpdateSelectedHandler {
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
    // The open list's scroll view, when its template has one around the item.
    ScrollRect* listScrollView() const { return scroll_.get(); }
    // Moves the open list's content so that option `index` is wholly inside the scroll view.
    void scrollIntoView(int index);

    void onPointerClick(PointerEventData& e) override;
    void onDeselect(BaseEventData& e) override;
    void onUpdateSelected(BaseEventData& e) override;

protected:
    void start() override;
    void onDisable() override;

private:
    void set(int v, bool notify);
    // Sizes the scroll view's content to `count` items of the template item's height.
    void fitContent(RectTransform& item, size_t count);
    std::vector<OptionData> options_;
    int value_ = 0;
    ObjectRef<GameObject> list_;
    ObjectRef<ScrollRect> scroll_;
    std::vector<ObjectRef<Toggle>> items_;
};

}  // namespace engine
