// Skinned mesh renderers for scripts: the shared mesh, the bones and root bone, the weights of
// the mesh's blend shapes, a hand-set culling box, and baking the current pose into a plain mesh
// (after-images).
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/bindings/RenderBindings.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

void checkBlendShape(const SkinnedMeshRenderer& r, int index) {
    if (index < 0 || index >= r.blendShapeCount())
        throw std::invalid_argument("no blend shape " + std::to_string(index) + " (the mesh has " +
                                    std::to_string(r.blendShapeCount()) + ")");
}

}  // namespace

void registerSkinnedMeshes(LuaState& lua) {
    ClassBinder<SkinnedMeshRenderer>(lua, "SkinnedMeshRenderer", "Engine")
        .base<Renderer>()
        .property("sharedMesh", [](SkinnedMeshRenderer& r) { return ScriptOwned<Mesh>{r.sharedMesh()}; },
                  [](SkinnedMeshRenderer& r, const std::shared_ptr<Mesh>& mesh) { r.setSharedMesh(mesh); })
        .property("bones", &SkinnedMeshRenderer::bones,
                  [](SkinnedMeshRenderer& r, const std::vector<Transform*>& bones) { r.setBones(bones); })
        .property("rootBone", [](SkinnedMeshRenderer& r) { return r.rootBone.get(); },
                  [](SkinnedMeshRenderer& r, Transform* bone) { r.rootBone = bone; })
        // nil: culled by the box around the skinned vertices.
        .property("localBounds", [](SkinnedMeshRenderer& r) { return r.localBounds(); },
                  [](SkinnedMeshRenderer& r, std::optional<Bounds> bounds) { r.setLocalBounds(bounds); })
        // Weights by the mesh's blend shape index, from 0; 1 is a shape's full offset.
        .function("getBlendShapeWeight", [](SkinnedMeshRenderer& r, int index) {
            checkBlendShape(r, index);
            return r.blendShapeWeight(index);
        }, {"index"})
        .function("setBlendShapeWeight", [](SkinnedMeshRenderer& r, int index, float weight) {
            checkBlendShape(r, index);
            r.setBlendShapeWeight(index, weight);
        }, {"index", "value"})
        .function("bakeMesh", [](SkinnedMeshRenderer& r, const std::shared_ptr<Mesh>& mesh) {
            if (!mesh) throw std::invalid_argument("a mesh to bake into is required");
            r.bakeMesh(*mesh);
        }, {"mesh"});
}

}  // namespace engine
