#pragma once
// What scripts see of the UI toolkit, under the module table "Engine.UI" (and the textures and
// sprites it draws under "Engine"). Each register function binds one family of types into a
// state; addUiBindings adds them all, in dependency order, after the engine's own types.
//
// Textures and sprites are resources that scripts share ownership of (ScriptOwned). Control
// events (a button's click, a slider's value change) are handles that raise a
// clear error once their control is destroyed.
#include "engine/lua/LuaStack.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiEvent.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace engine {

class BindingRegistry;
class LuaState;

void registerRenderResources(LuaState& lua);  // Engine.Texture2D, Engine.Sprite
void registerUiGraphics(LuaState& lua);       // RectTransform, Canvas, CanvasGroup, Graphic, Text, Image,
                                              // RawImage, Shadow, Outline, ContentSizeFitter,
                                              // HorizontalLayoutGroup
void registerUiEvents(LuaState& lua);         // UIEvent and UIEventInt (and the value events of controls),
                                              // BaseEventData, PointerEventData, RaycastResult,
                                              // EventSystem, ScreenGeometry
void registerUiControls(LuaState& lua);       // Selectable, Button, Toggle, Slider, Dropdown and its
                                              // OptionData, InputField, ScrollRect
void registerUiCanvasUpdates(LuaState& lua);  // CanvasUpdate, CanvasUpdateRegistry

void addUiBindings(BindingRegistry& registry);

// A control's event as scripts hold it: usable while the control lives.
template <class... A>
class UiEventRef {
public:
    UiEventRef(Component& owner, UiEvent<A...>& event) : owner_(&owner), event_(&event) {}
    UiEvent<A...>& get() const {
        if (!owner_.get()) throw std::runtime_error("the control of this event is destroyed");
        return *event_;
    }

private:
    ObjectRef<Component> owner_;
    UiEvent<A...>* event_;
};

}  // namespace engine
