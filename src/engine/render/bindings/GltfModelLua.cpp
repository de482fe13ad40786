// glTF models for scripts: what bundle:loadAsset gives for a ".gltf" or ".glb" entry, placed in
// the scene with instantiate, and its animations as clips for Engine.Animation.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/render/gltf/GltfModel.h"
#include "engine/scene/Engine.h"

namespace engine {

void registerGltfModels(LuaState& lua) {
    ClassBinder<GltfModel>(lua, "GltfModel", "Engine")
        .base<Object>()
        .property("meshNames", [](GltfModel& m) {
            std::vector<std::string> names;
            for (const auto& mesh : m.meshes()) names.push_back(mesh.mesh->name());
            return names;
        })
        .property("clipNames", [](GltfModel& m) {
            std::vector<std::string> names;
            for (const auto& clip : m.animations()) names.push_back(clip->name());
            return names;
        })
        // nil when the model has no animation of that name.
        .function("getClip", [](GltfModel& m, std::string_view name) { return m.findClip(name); }, {"name"})
        .function("instantiate", [](GltfModel& m, Transform* parent) {
            return m.instantiate(bindings::runningEngine().scene(), parent);
        }, {"parent"});
}

}  // namespace engine
