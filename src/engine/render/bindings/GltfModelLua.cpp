// glTF models for scripts: what bundle:loadAsset gives for a ".gltf" or ".glb" entry, placed in
// the scene with instantiate.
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
        .function("instantiate", [](GltfModel& m, Transform* parent) {
            return m.instantiate(bindings::runningEngine().scene(), parent);
        }, {"parent"});
}

}  // namespace engine
