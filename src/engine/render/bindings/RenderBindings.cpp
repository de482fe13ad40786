#include "engine/render/bindings/RenderBindings.h"

#include "engine/lua/BindingRegistry.h"

namespace engine {

void addRenderBindings(BindingRegistry& registry) {
    registry.addOnFirstUse("Engine.Material", {"Engine.Material"}, registerMaterials);
}

}  // namespace engine
