#pragma once
// The base of interactive controls: interactable or not (its own flag and the canvas groups
// above it), a visual state (normal, highlighted, pressed, selected, disabled) from hover, press
// and selection, and a colour tint of its target graphic for that state.
#include "engine/scene/Object.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace engine {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};

class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler {
    QM_COMPONENT(Selectable)
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Interactable and no canvas group above switches it off.
    bool isInteractable() const;

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic tinted for the state; the graphic on the same object when unset.
    ObjectRef<Graphic> targetGraphic;

    State currentState() const;
    bool isPressed() const { return pressed_; }
    // Makes this the event system's selected object.
    void select();

    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;

protected:
    void awake() override;
    void onEnable() override { updateVisuals(); }
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }
    void updateVisuals();

private:
    bool interactable_ = true;
    bool hovered_ = false, pressed_ = false, selected_ = false;
};

class Button : public Selectable, public PointerClickHandler {
    QM_COMPONENT(Button)
public:
    UiEvent<> onClick;
    void onPointerClick(PointerEventData& e) override;
    // What a click does (also for scripts and keyboard submit).
    void press();
};

}  // namespace engine
