// Skinned mesh renderers for scripts: the shared mesh, the bones and root bone, a hand-set
// culling box, and baking the current pose into a plain mesh (after-images).
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/bindings/RenderBindings.h"

#include <stdexcept>

namespace engine {

void registerSkinnedMeshes(LuaState& lua) {
    ClassBinder<SkinnedMeshRenderer>(lua, "SkinnedMeshRenderer", "Engine")
        .base<Component>()
        .property("sharedMesh", [](SkinnedMeshRenderer& r) { return ScriptOwned<Mesh>{r.sharedMesh()}; },
                  [](SkinnedMeshRenderer& r, const std::shared_ptr<Mesh>& mesh) { r.setSharedMesh(mesh); })
        .property("bones", &SkinnedMeshRenderer::bones,
                  [](SkinnedMeshRenderer& r, const std::vector<Transform*>& bones) { r.setBones(bones); })
        .property("rootBone", [](SkinnedMeshRenderer& r) { return r.rootBone.get(); },
                  [](SkinnedMeshRenderer& r, Transform* bone) { r.rootBone = bone; })
        .function("setLocalBounds", [](SkinnedMeshRenderer& r, Vector3 center, Vector3 size) {
            r.setLocalBounds(Bounds(center, size));
        }, {"center", "size"})
        .function("clearLocalBounds", [](SkinnedMeshRenderer& r) { r.setLocalBounds(std::nullopt); })
        .function("bakeMesh", [](SkinnedMeshRenderer& r, const std::shared_ptr<Mesh>& mesh) {
            if (!mesh) throw std::invalid_argument("a mesh to bake into is required");
            r.bakeMesh(*mesh);
        }, {"mesh"});
}

}  // namespace engine
