/*
 * Ties the register functions of the engine's script classes to a registry and gives the bindings
 * their way to the live engine. Most steps are added with the class names that set them off, so a
 * family of types is bound when one of its names is first needed. The bound functions then call
 * runningEngine at each use instead of keeping a pointer.
 */
#include "engine/lua/bindings/EngineBindings.h"

#include "engine/lua/BindingRegistry.h"
#include "engine/scene/Engine.h"

#include <stdexcept>

namespace engine {

namespace bindings {
// Throws instead of returning null, so callers can use the reference without a check of their own.
Engine& runningEngine() {
    Engine* engine = Engine::current();
    if (engine == nullptr) throw std::runtime_error("no engine is running");
    return *engine;
}
}  // namespace bindings

// Each step waits until a script or the bridge first needs one of the classes it names.
void addEngineBindings(BindingRegistry& registry) {
    // The list must name each class the function binds: a class left out would not set off the
    // step by itself.
    registry.addOnFirstUse("Engine.Object, GameObject, Component, Transform",
                           {"Engine.Object", "Engine.GameObject", "Engine.Component", "Engine.Transform"},
                           registerSceneTypes);
    registry.addOnFirstUse("Engine.Time", {"Engine.Time"}, registerTime);
    registry.addOnFirstUse("Engine.Application", {"Engine.Application", "Engine.LogType"}, registerApplication);
    registry.addOnFirstUse("Engine.Prefs", {"Engine.Prefs"}, registerPreferences);
    registry.addOnFirstUse("Engine.Logger", {"Engine.Logger"}, registerLogger);
    registry.addOnFirstUse("Engine.AssetBundle",
                           {"Engine.AssetBundle", "Engine.AssetBundleRequest", "Engine.AsyncOperation",
                            "Engine.ObjectTemplate", "Engine.TextAsset", "Engine.AssetBundleManifest"},
                           registerAssetTypes);
    registry.addOnFirstUse("Engine.WebRequest", {"Engine.WebRequest"}, registerWebRequest);
    registry.addOnFirstUse("Engine.Input, Screen",
                           {"Engine.Input", "Engine.KeyCode", "Engine.TouchPhase", "Engine.Touch", "Engine.Screen",
                            "Engine.ScreenOrientation", "Engine.SleepTimeout"},
                           registerInput);
    registry.addOnFirstUse("Engine.DeviceInfo", {"Engine.DeviceInfo"}, registerDeviceInfo);
    registry.addOnFirstUse("Engine.QualitySettings", {"Engine.QualitySettings"}, registerQualitySettings);
    registry.add("Engine.describe", registerDescribe);  // a function, no class: bound at once
    registry.addOnFirstUse("Collections.TextDictionary", {"Collections.TextDictionary"}, registerTextDictionary);
}

}  // namespace engine
