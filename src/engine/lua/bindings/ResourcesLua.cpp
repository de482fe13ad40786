// Assets from the content's resources folder for scripts: Engine.Resources.
#include "engine/assets/Resources.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

#include <memory>
#include <optional>

namespace engine {

void registerResources(LuaState& lua, std::function<std::string()> folder) {
    // The folder is asked for at every call: the host may settle its data directory after the
    // class is bound. The loaded assets live as long as the state's bindings.
    auto resources = std::make_shared<Resources>(folder());
    ClassBinder<Resources>(lua, "Resources", "Engine")
        .staticFunction("load",
                        [folder, resources](std::string_view path, std::optional<std::string> typeName) {
                            resources->setFolder(folder());
                            return resources->load(path, typeName.value_or(std::string()));
                        },
                        {"path", "typeName"})
        .staticFunction("loadAll",
                        [folder, resources](std::string_view path, std::optional<std::string> typeName) {
                            resources->setFolder(folder());
                            return resources->loadAll(path, typeName.value_or(std::string()));
                        },
                        {"path", "typeName"});
}

}  // namespace engine
