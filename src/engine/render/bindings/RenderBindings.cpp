#include "engine/render/bindings/RenderBindings.h"

#include "engine/lua/BindingRegistry.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void addRenderBindings(BindingRegistry& registry) {
    // Scripts add the components by their type names, whose classes are bound on first use.
    registerRenderTypes();
    registry.addOnFirstUse("Engine.Material", {"Engine.Material"}, registerMaterials);
    registry.addOnFirstUse("Engine.ParticleSystem", {"Engine.ParticleSystem", "Engine.ParticleSystemRenderer"},
                           registerParticles);
}

}  // namespace engine
