#include "engine/render/bindings/RenderBindings.h"

#include "engine/lua/BindingRegistry.h"

namespace engine {

void addRenderBindings(BindingRegistry& registry) {
    registry.addOnFirstUse("Engine.Material", {"Engine.Material"}, registerMaterials);
    registry.addOnFirstUse("Engine.SpriteRenderer, LineRenderer, TrailRenderer, TextMesh",
                           {"Engine.SpriteRenderer", "Engine.LineRenderer", "Engine.TrailRenderer", "Engine.TextMesh",
                            "Engine.SpriteDrawMode", "Engine.LineAlignment", "Engine.TextAlignment", "Engine.TextAnchor"},
                           registerRenderers2d);
}

}  // namespace engine
