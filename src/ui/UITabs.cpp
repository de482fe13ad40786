/*
 * Keeps a tab group's selection in the tabs' own `selected` flags, with no separate record of the
 * current one. start() and select() first prepare those flags; selectTab() then compares them with
 * the wanted tab and runs visuals, page and script callback only where a flag changes.
 */
#include "ui/UITabs.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "ui/UITab.h"

#include <stdexcept>
#include <string>

namespace quillmoor {
namespace {
constexpr const char* kSelect = "onSelect";
constexpr const char* kDeselect = "onDeselect";
}  // namespace

void UITabs::awake() { initProxy({kSelect, kDeselect}); }

void UITabs::start() {
    for (const auto& ref : tabs)
        if (UITab* tab = ref.get()) {
            // With three tabs all marked, select(0) clears the first one's flag, so selectTab()
            // deselects the other two and then selects the first.
            tab->selected = true;
            tab->tabs = this;
        }
    if (tabs.empty() || !tabs.front()) return;
    if (tabs.front()->gameObject()->getComponent<engine::Button>())
        if (engine::EventSystem* events = engine::EventSystem::current())
            events->setSelectedGameObject(tabs.front()->gameObject());
    select(0);
}

void UITabs::select(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= tabs.size())
        throw std::out_of_range("no tab at " + std::to_string(index) + " (the group has " +
                                std::to_string(tabs.size()) + ")");
    UITab* tab = tabs[static_cast<size_t>(index)].get();
    // A tab still marked selected would make selectTab() return early, without onSelect().
    if (tab) tab->selected = false;
    selectTab(tab);
}

void UITabs::selectTab(UITab* selectedTab) {
    int32_t found = -1;
    for (size_t i = 0; i < tabs.size(); ++i) {
        UITab* tab = tabs[i].get();
        if (!tab) continue;
        if (tab == selectedTab) {
            found = static_cast<int32_t>(i);
            continue;
        }
        if (!tab->selected) continue;
        tab->selected = false;
        tab->onDeselect();
        if (engine::GameObject* page = tab->content.get()) page->setActive(false);
        // Scripts see the tab as the EventSender it is.
        invokeProxy(kDeselect, static_cast<EventSender*>(tab), static_cast<int32_t>(i));
    }
    // For a null tab or one outside the group, the others have already been deselected by now, so
    // none stays selected.
    if (!selectedTab || found < 0 || selectedTab->selected) return;
    selectedTab->selected = true;
    selectedTab->onSelect();
    if (engine::GameObject* page = selectedTab->content.get()) page->setActive(true);
    invokeProxy(kSelect, static_cast<EventSender*>(selectedTab), found);
}

}  // namespace quillmoor
