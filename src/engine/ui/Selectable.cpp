/*
 * Keeps hover, press and selection flags from pointer and selection events and turns them into one
 * state, whose colour tints the target graphic. Each handler changes its flag and then calls
 * updateVisuals, which works out the state afresh. Button adds a click action that runs only while
 * the control is active and interactable.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiKinds.h"

namespace engine {

void Selectable::setInteractable(bool on) {
    interactable_ = on;
    updateVisuals();
}

bool Selectable::isInteractable() const {
    if (!interactable_) return false;
    // Walks from this object to the root. Disabled groups are skipped, the first enabled one that
    // is not interactable decides against, and one that ignores its parents ends the walk before
    // any higher group is asked.
    for (Transform* t = transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* g = (uiKindsOf(*c) & KindCanvasGroup) ? static_cast<CanvasGroup*>(c.get()) : nullptr;
                g && g->enabled()) {
                if (!g->interactable) return false;
                if (g->ignoreParentGroups) return true;
            }
    return true;
}

// The order is the priority: a selected control under the pointer shows Selected, not Highlighted.
Selectable::State Selectable::currentState() const {
    if (!isInteractable()) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (selected_) return State::Selected;
    if (hovered_) return State::Highlighted;
    return State::Normal;
}

void Selectable::awake() {
    if (!targetGraphic) targetGraphic = ObjectRef<Graphic>(gameObject()->getComponent<Graphic>());
}

void Selectable::onDisable() {
    // No exit or release event may come while disabled, so both flags are dropped here. selected_
    // is kept, and onEnable shows it again.
    hovered_ = pressed_ = false;
    if (Graphic* g = targetGraphic.get()) g->setTint(Color::white());
}

void Selectable::updateVisuals() {
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    Color c = colors.normalColor;
    switch (currentState()) {
        case State::Normal: c = colors.normalColor; break;
        case State::Highlighted: c = colors.highlightedColor; break;
        case State::Pressed: c = colors.pressedColor; break;
        case State::Selected: c = colors.selectedColor; break;
        case State::Disabled: c = colors.disabledColor; break;
    }
    g->setTint(c * colors.colorMultiplier);
}

void Selectable::select() {
    if (EventSystem* es = EventSystem::current()) es->setSelectedGameObject(gameObject());
}

void Selectable::onPointerEnter(PointerEventData&) {
    hovered_ = true;
    updateVisuals();
}

void Selectable::onPointerExit(PointerEventData&) {
    hovered_ = false;
    updateVisuals();
}

void Selectable::onPointerDown(PointerEventData& e) {
    if (!isInteractable()) return;
    e.eventSystem().setSelectedGameObject(gameObject());
    pressed_ = true;
    updateVisuals();
}

// Has no interactable check, unlike onPointerDown, so a control switched off while held still lets
// go of its press.
void Selectable::onPointerUp(PointerEventData&) {
    pressed_ = false;
    updateVisuals();
}

void Selectable::onSelect(BaseEventData&) {
    selected_ = true;
    updateVisuals();
}

void Selectable::onDeselect(BaseEventData&) {
    selected_ = false;
    updateVisuals();
}

void Button::onPointerClick(PointerEventData&) { press(); }

void Button::press() {
    // Checked here and not in onPointerClick, so that direct calls from scripts obey it too.
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke();
}

}  // namespace engine
