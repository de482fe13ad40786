#pragma once
// An on/off control. Its graphic (a check mark) shows while it is on. In a toggle group at most
// one member is on; a group that does not allow switching off keeps its last one on.
#include "engine/ui/Selectable.h"

#include <vector>

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
    QM_COMPONENT(Toggle)
public:
    bool isOn() const { return isOn_; }
    // Tells the value-changed listeners when the value changes.
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }

    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* group);

    // Shown while on; may be unset.
    ObjectRef<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    void onPointerClick(PointerEventData& e) override;

protected:
    void awake() override;
    void onDestroy() override { setGroup(nullptr); }

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();
    bool isOn_ = true;
    ObjectRef<ToggleGroup> group_;
};

class ToggleGroup : public Component {
    QM_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;
    bool anyTogglesOn() const;
    void setAllTogglesOff();
    const std::vector<Toggle*>& toggles() const { return toggles_; }

protected:
    void onDestroy() override;
    unsigned frameHooks() const override { return 0; }

private:
    friend class Toggle;
    void add(Toggle* t);
    void remove(Toggle* t);
    void turnedOn(Toggle* t, bool notify);
    std::vector<Toggle*> toggles_;
};

}  // namespace engine
