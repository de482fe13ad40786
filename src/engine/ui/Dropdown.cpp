/*
 * Keeps the index of the chosen option and mirrors it in the caption. show copies the template,
 * then the item inside that copy once per option, and wires each toggle to set the value and close
 * the list. list_, scroll_ and items_ describe the open list and are dropped together by hide,
 * which runs on a second click, a choice, a closing key, a selection that moves outside the list,
 * or when the dropdown is disabled. The arrow keys update value, toggles and scroll position
 * together.
 */
#include "engine/ui/Dropdown.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The path of names from `root` down to `t` ("" for root itself); false when t is not below it.
bool pathBelow(const Transform* root, const Transform* t, std::string& path) {
    // Built from the bottom up: an item under Viewport and Content gives "Viewport/Content/Item".
    // On false the path holds names up to the top of the hierarchy and must not be used.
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
    // Back to the first index without telling the listeners.
    value_ = 0;
    refreshShownValue();
}

void Dropdown::set(int v, bool notify) {
    // With three options, 5 becomes 2 and -1 becomes 0; with none the value is 0.
    int clamped = options_.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
    if (clamped == value_) {
        // The option at an unchanged index may have a new text or image, so the caption is
        // refreshed even though no listener is called.
        refreshShownValue();
        return;
    }
    value_ = clamped;
    refreshShownValue();
    if (notify) onValueChanged.invoke(value_);
}

void Dropdown::refreshShownValue() {
    // options() lets callers shrink the list behind value_, so the index is checked here: value 4
    // with two options left shows an empty caption.
    const OptionData* o = value_ >= 0 && value_ < static_cast<int>(options_.size())
                              ? &options_[static_cast<size_t>(value_)]
                              : nullptr;
    if (Text* t = captionText.get()) t->setText(o ? o->text : std::string());
    if (Image* i = captionImage.get()) {
        i->setSprite(o ? o->image : nullptr);
        // Without a sprite the image component is switched off, not left on with nothing to show.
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

void Dropdown::onDeselect(BaseEventData& e) {
    Selectable::onDeselect(e);
    // The selection moves on at a press: one inside the list (on an item, or its scroll view)
    // leaves it open for the item's click.
    GameObject* list = list_.get();
    GameObject* pressed = e.eventSystem().pointer().pointerPressRaycast.gameObject.get();
    if (list && !(pressed && pressed->transform()->isChildOf(list->transform()))) hide();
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
    // Climbs from the label, or from the image when there is no label, to the nearest object with
    // a Toggle.
    for (Transform* t = itemText    ? itemText->transform()
                        : itemImage ? itemImage->transform()
                                    : nullptr;
         t; t = t->parent())
        if (t->gameObject()->getComponent<Toggle>()) {
            itemAt = t;
            break;
        }
    std::string itemPath, textPath, imagePath;
    // An empty path means the toggle sits on the template itself, which leaves no item inside the
    // list to copy.
    if (!itemAt || !pathBelow(templ->transform(), itemAt, itemPath) || itemPath.empty()) {
        log::error("Dropdown '{}': the template has no item with a Toggle around the item label",
                   gameObject()->name());
        return;
    }
    // These paths start at the item, not the template, because they are looked up again in each
    // copy of the item.
    bool hasText = itemText && pathBelow(itemAt, itemText->transform(), textPath);
    bool hasImage = itemImage && pathBelow(itemAt, itemImage->transform(), imagePath);

    Scene& scene = gameObject()->scene();
    GameObject* list = scene.instantiate(*templ, transform());
    list->setName("Dropdown List");
    list_ = ObjectRef<GameObject>(list);
    Transform* item = list->transform()->find(itemPath);
    // The list's own item stays hidden and serves only as the source of the copies, which are
    // activated one by one.
    item->gameObject()->setActive(false);
    // The scroll view around the items, if the template has one.
    for (Transform* t = item->parent(); t && !scroll_; t = t == list->transform() ? nullptr : t->parent())
        scroll_ = ObjectRef<ScrollRect>(t->gameObject()->getComponent<ScrollRect>());
    // Done before copying, so each copy is placed from the item's geometry in the resized content.
    if (RectTransform* itemRect = asRectTransform(item)) fitContent(*itemRect, options_.size());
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
        items_.emplace_back(toggle);
        // Marks the current choice before the listener is added, and silently, so that opening the
        // list doesn't count as choosing.
        toggle->setIsOnWithoutNotify(static_cast<int>(i) == value_);
        const int index = static_cast<int>(i);
        // The toggle's new state is ignored: clicking the option already chosen turns its toggle
        // off, yet still counts as a choice and closes the list.
        toggle->onValueChanged.addListener([this, index](bool) {
            setValue(index);
            hide();
        });
    }
    list->setActive(true);
    scrollIntoView(value_);
}

void Dropdown::fitContent(RectTransform& item, size_t count) {
    ScrollRect* scroll = scroll_.get();
    RectTransform* content = scroll ? scroll->content.get() : nullptr;
    // Resizes only when the item is a direct child of the content; with other nesting the
    // template's sizes stay.
    if (!content || item.parent() != content) return;
    // The room around the template's item stays; the items fill the rest.
    const float itemHeight = item.rect().height;
    // An item of 20 in a content of 28 leaves 8 around it, so five items need 100 + 8 = 108.
    const float height = std::max(0.0f, itemHeight * static_cast<float>(count) + content->rect().height - itemHeight);
    content->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
    // A list with room to spare shrinks to what it shows.
    RectTransform* view = scroll->viewport ? scroll->viewport.get() : rectTransformOf(scroll->gameObject());
    RectTransform* listRect = rectTransformOf(list_.get());
    if (!view || !listRect) return;
    // A view of 150 over a content of 108 has 42 to spare, and the list's height drops by that
    // much.
    const float spare = view->rect().height - height;
    if (spare > 0) listRect->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, listRect->rect().height - spare);
}

void Dropdown::scrollIntoView(int index) {
    ScrollRect* scroll = scroll_.get();
    RectTransform* content = scroll ? scroll->content.get() : nullptr;
    RectTransform* view = !scroll            ? nullptr
                          : scroll->viewport ? scroll->viewport.get()
                                             : rectTransformOf(scroll->gameObject());
    if (!content || !view || index < 0 || index >= static_cast<int>(items_.size())) return;
    Toggle* item = items_[static_cast<size_t>(index)].get();
    RectTransform* itemRect = item ? rectTransformOf(item->gameObject()) : nullptr;
    if (!itemRect) return;
    // The item's extent in the view's space; an item taller than the view shows its top.
    float top = -INFINITY, bottom = INFINITY;
    for (const Vector3& corner : itemRect->worldCorners()) {
        const float y = view->inverseTransformPoint(corner).y;
        top = std::max(top, y);
        bottom = std::min(bottom, y);
    }
    const Rect r = view->rect();
    // The upward shift needed, negative when the item sticks out above. In a view from -100 to 0,
    // an item from -130 to -110 moves up by min(30, 110) = 30. A taller one from -170 to -50 moves
    // by min(70, 50) = 50, which stops its top at the view's edge.
    const float dy = top > r.yMax()      ? r.yMax() - top
                     : bottom < r.yMin() ? std::min(r.yMin() - bottom, r.yMax() - top)
                                         : 0;
    if (dy == 0) return;
    // The shift is carried into the space of the content's parent as the difference of two points,
    // which cancels the offset between the spaces and keeps rotation and scale.
    const Vector3 from = view->transformPoint({0, 0, 0}), to = view->transformPoint({0, dy, 0});
    Transform* parent = content->parent();
    const Vector3 d = parent ? parent->inverseTransformPoint(to) - parent->inverseTransformPoint(from) : to - from;
    content->setAnchoredPosition(content->anchoredPosition() + Vector2{d.x, d.y});
    scroll->stopMovement();
}

void Dropdown::onUpdateSelected(BaseEventData& e) {
    for (const InputState::KeyPress& k : e.eventSystem().input().keys()) {
        // Checked before each key, since an earlier key in the same batch, or a value listener,
        // may have closed the list.
        if (!isExpanded()) return;
        switch (k.key) {
            case Key::Up:
            case Key::Down:
                // Past either end the value is clamped back, so no listener hears of it.
                setValue(value_ + (k.key == Key::Up ? -1 : 1));
                // Set silently, because the toggles' own listeners would close the list at the
                // first arrow key.
                for (size_t i = 0; i < items_.size(); ++i)
                    if (Toggle* t = items_[i].get()) t->setIsOnWithoutNotify(static_cast<int>(i) == value_);
                scrollIntoView(value_);
                break;
            case Key::Return:
            // Neither key alters the value: the arrows have already applied it, so Escape doesn't
            // restore the earlier choice.
            case Key::Escape: hide(); break;
            default: break;
        }
    }
}

// Does no harm when no list is open. Clearing the references makes isExpanded false at once, so
// show can build a new list.
void Dropdown::hide() {
    if (GameObject* list = list_.get()) gameObject()->scene().destroy(list);
    list_.reset();
    scroll_.reset();
    items_.clear();
}

}  // namespace engine
