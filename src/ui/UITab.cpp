/*
 * Swaps a tab's two optional visuals when its selection changes, and passes a click on an
 * unselected tab to the group, which sets the flag and calls onSelect().
 */
#include "ui/UITab.h"

#include "ui/UITabs.h"

namespace quillmoor {

void UITab::onSelect() {
    if (engine::GameObject* on = active.get()) on->setActive(true);
    if (engine::GameObject* off = inactive.get()) off->setActive(false);
}

void UITab::onDeselect() {
    if (engine::GameObject* on = active.get()) on->setActive(false);
    if (engine::GameObject* off = inactive.get()) off->setActive(true);
}

void UITab::onPointerClick(engine::PointerEventData&) {
    UITabs* group = tabs.get();
    if (group && !selected) group->selectTab(this);
}

}  // namespace quillmoor
