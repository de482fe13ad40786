#include "engine/ui/Dropdown.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {
namespace {

// The path of names from `root` down to `t` ("" for root itself); false when t is not below it.
bool pathBelow(const Transform* root, const Transform* t, std::string& path) {
    path.clear();
    for (; t && t != root; t = t->parent()) path = t->gameObject()->name() + (path.empty() ? "" : "/" + path);
    return t == root;
}

}  // namespace

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options_.push_back({t, nullptr});
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::set(int v, bool notify) {
    int clamped = options_.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
    if (clamped == value_) {
        refreshShownValue();
        return;
    }
    value_ = clamped;
    refreshShownValue();
    if (notify) onValueChanged.invoke(value_);
}

void Dropdown::refreshShownValue() {
    const OptionData* o = value_ >= 0 && value_ < static_cast<int>(options_.size())
                              ? &options_[static_cast<size_t>(value_)]
                              : nullptr;
    if (Text* t = captionText.get()) t->setText(o ? o->text : std::string());
    if (Image* i = captionImage.get()) {
        i->setSprite(o ? o->image : nullptr);
        i->setEnabled(o && o->image);
    }
}

void Dropdown::start() {
    if (GameObject* t = templateObject.get()) t->setActive(false);
    refreshShownValue();
}

void Dropdown::onDisable() {
    Selectable::onDisable();
    hide();
}

void Dropdown::onPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    if (isExpanded())
        hide();
    else
        show();
}

void Dropdown::show() {
    GameObject* templ = templateObject.get();
    if (isExpanded() || !templ) return;
    // The item is the object with the toggle that holds the item label or image.
    Transform* itemAt = nullptr;
    for (Transform* t = itemText    ? itemText->transform()
                        : itemImage ? itemImage->transform()
                                    : nullptr;
         t; t = t->parent())
        if (t->gameObject()->getComponent<Toggle>()) {
            itemAt = t;
            break;
        }
    std::string itemPath, textPath, imagePath;
    if (!itemAt || !pathBelow(templ->transform(), itemAt, itemPath) || itemPath.empty()) {
        log::error("Dropdown '{}': the template has no item with a Toggle around the item label",
                   gameObject()->name());
        return;
    }
    bool hasText = itemText && pathBelow(itemAt, itemText->transform(), textPath);
    bool hasImage = itemImage && pathBelow(itemAt, itemImage->transform(), imagePath);

    Scene& scene = gameObject()->scene();
    GameObject* list = scene.instantiate(*templ, transform());
    list->setName("Dropdown List");
    list_ = ObjectRef<GameObject>(list);
    Transform* item = list->transform()->find(itemPath);
    item->gameObject()->setActive(false);
    for (size_t i = 0; i < options_.size(); ++i) {
        GameObject* copy = scene.instantiate(*item->gameObject(), item->parent());
        copy->setName("Item " + std::to_string(i) + ": " + options_[i].text);
        // Items stack downwards from the template item's place.
        if (auto* rt = rectTransformOf(copy))
            rt->setAnchoredPosition(rt->anchoredPosition() -
                                    Vector2{0, rt->rect().height * static_cast<float>(i)});
        copy->setActive(true);
        if (hasText)
            if (Transform* t = copy->transform()->find(textPath))
                if (auto* label = t->gameObject()->getComponent<Text>()) label->setText(options_[i].text);
        if (hasImage)
            if (Transform* t = copy->transform()->find(imagePath))
                if (auto* image = t->gameObject()->getComponent<Image>()) image->setSprite(options_[i].image);
        auto* toggle = copy->getComponent<Toggle>();
        toggle->setIsOnWithoutNotify(static_cast<int>(i) == value_);
        const int index = static_cast<int>(i);
        toggle->onValueChanged.addListener([this, index](bool) {
            setValue(index);
            hide();
        });
    }
    list->setActive(true);
}

void Dropdown::hide() {
    if (GameObject* list = list_.get()) gameObject()->scene().destroy(list);
    list_.reset();
}

}  // namespace engine
