/*
 * Keeps toggles, their graphics and the exclusive choice within a group in step. A change goes
 * through Toggle::set, which may refuse it for the group's sake, then updates the graphic, has the
 * group switch the others off, and notifies last. Toggle and group point at each other, so leaving
 * or destroying either one clears both sides.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {

void Toggle::awake() {
    Selectable::awake();
    // set() ignores an unchanged value, so the starting state has to be shown here.
    showGraphic();
}

void Toggle::setGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->remove(this);
    group_ = ObjectRef<ToggleGroup>(group);
    if (group) {
        group->add(this);
        // The newcomer wins: joining while on switches off the member that was on.
        if (isOn_) group->turnedOn(this, true);
    }
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    // The last member that is on stays on unless the group allows none.
    if (!on && group_ && !group_->allowSwitchOff) {
        bool othersOn = std::any_of(group_->toggles_.begin(), group_->toggles_.end(),
                                    [this](Toggle* t) { return t != this && t->isOn_; });
        if (!othersOn) return;
    }
    isOn_ = on;
    showGraphic();
    if (on && group_) group_->turnedOn(this, notify);
    if (notify) onValueChanged.invoke(isOn_);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn_);
}

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

void ToggleGroup::setAllTogglesOff() {
    bool keep = allowSwitchOff;
    // Otherwise set() would refuse to switch off the last member.
    allowSwitchOff = true;
    for (Toggle* t : std::vector<Toggle*>(toggles_)) t->setIsOn(false);
    allowSwitchOff = keep;
}

void ToggleGroup::add(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::remove(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::turnedOn(Toggle* on, bool notify) {
    // Walks a copy, since a listener may change the membership. isOn_ is written directly because
    // set() would apply the last-one-on rule.
    for (Toggle* t : std::vector<Toggle*>(toggles_))
        if (t != on && t->isOn_) {
            t->isOn_ = false;
            t->showGraphic();
            if (notify) t->onValueChanged.invoke(false);
        }
}

void ToggleGroup::onDestroy() {
    for (Toggle* t : toggles_) t->group_.reset();
    toggles_.clear();
}

}  // namespace engine
