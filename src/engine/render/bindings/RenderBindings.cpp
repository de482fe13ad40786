#include "engine/render/bindings/RenderBindings.h"

#include "engine/lua/BindingRegistry.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void addRenderBindings(BindingRegistry& registry) {
    // A component class that scripts see is a component type that templates and addComponent know.
    registerRenderTypes();
    registry.addOnFirstUse("Engine.Material", {"Engine.Material"}, registerMaterials);
    registry.addOnFirstUse("Engine.SkinnedMeshRenderer", {"Engine.SkinnedMeshRenderer"}, registerSkinnedMeshes);
    registry.addOnFirstUse("Engine.GltfModel", {"Engine.GltfModel"}, registerGltfModels);
}

}  // namespace engine
