#include "engine/lua/bindings/EngineBindings.h"

#include "engine/lua/BindingRegistry.h"
#include "engine/scene/Engine.h"

#include <stdexcept>

namespace engine {

namespace bindings {
Engine& runningEngine() {
    Engine* engine = Engine::current();
    if (engine == nullptr) throw std::runtime_error("no engine is running");
    return *engine;
}
}  // namespace bindings

void addEngineBindings(BindingRegistry& registry) {
    registry.add("Engine.Object, GameObject, Component, Transform", registerSceneTypes);
    registry.add("Engine.Time", registerTime);
    registry.add("Engine.Application", registerApplication);
    registry.add("Engine.Prefs", registerPreferences);
    registry.add("Engine.Logger", registerLogger);
    registry.add("Engine.AssetBundle", registerAssetTypes);
    registry.add("Engine.WebRequest", registerWebRequest);
    registry.add("Collections.TextDictionary", registerTextDictionary);
}

}  // namespace engine
