#pragma once
// One tab button of a UITabs group. Selected, it shows its `active` object and hides `inactive`;
// deselected, the other way round; its `content` page is shown only while it is selected (the
// group does that). A click selects it through its group when it is not selected already. Its
// pointer down, up and drag events reach its own script table, as an EventSender's do.
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "ui/EventSender.h"

namespace quillmoor {

class UITabs;

class UITab : public EventSender {
    QM_COMPONENT(UITab)
public:
    engine::ObjectRef<engine::GameObject> active;    // optional
    engine::ObjectRef<engine::GameObject> inactive;  // optional
    engine::ObjectRef<engine::GameObject> content;   // optional: the tab's page
    engine::ObjectRef<UITabs> tabs;                  // the group, set before its first frame
    bool selected = true;

    // The two visual states.
    virtual void onSelect();
    virtual void onDeselect();

    void onPointerClick(engine::PointerEventData& e) override;
};

}  // namespace quillmoor
