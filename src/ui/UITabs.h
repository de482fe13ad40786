#pragma once
// A group of tab buttons of which exactly one is selected. Selecting a tab swaps the visual
// states of the tabs, shows its page and hides the others', and tells the scripts through the
// proxy registry: "onDeselect" for every tab that loses the selection, then "onSelect" for the
// one that gains it, each with (table, tab, its index in `tabs`). Before its first frame the
// group selects its first tab, deselecting the others (all start marked selected).
#include "engine/scene/Object.h"
#include "ui/Proxy.h"

#include <cstdint>
#include <vector>

namespace quillmoor {

class UITab;

class UITabs : public Proxy {
    QM_COMPONENT(UITabs)
public:
    std::vector<engine::ObjectRef<UITab>> tabs;  // entries may be empty

    // Deselects every other selected tab, then selects this one if it is in `tabs` and not
    // selected yet.
    void selectTab(UITab* selectedTab);
    // Selects the tab at `index` again even if it is selected (its "onSelect" comes again);
    // std::out_of_range outside `tabs`.
    void select(int32_t index);

protected:
    void awake() override;
    void start() override;
};

}  // namespace quillmoor
