#include "engine/ui/bindings/UiBindings.h"

#include "engine/lua/BindingRegistry.h"

namespace engine {

void addUiBindings(BindingRegistry& registry) {
    registry.add("Engine.Texture2D, Sprite", registerRenderResources);
    registry.add("Engine.UI graphics", registerUiGraphics);
    registry.add("Engine.UI events", registerUiEvents);
    registry.add("Engine.UI controls", registerUiControls);
}

}  // namespace engine
