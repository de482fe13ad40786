#pragma once
// What scripts see of the engine's own types, under the module table "Engine" (and the
// dictionary under "Collections"). Each register function binds one family of types into a
// state; addEngineBindings adds them all, in dependency order, to a registry.
#include <functional>
#include <string>

namespace engine {

class BindingRegistry;
class Engine;
class LuaState;

void registerSceneTypes(LuaState& lua);        // Object, GameObject, Component, Transform
void registerTime(LuaState& lua);              // Time
void registerApplication(LuaState& lua);       // Application, LogType
void registerPreferences(LuaState& lua);       // Prefs
void registerLogger(LuaState& lua);            // Logger
void registerAssetTypes(LuaState& lua);        // AsyncOperation, AssetBundle and its request, TextAsset,
                                               // AssetBundleManifest
void registerWebRequest(LuaState& lua);        // WebRequest
void registerTextDictionary(LuaState& lua);    // Collections.TextDictionary
void registerInput(LuaState& lua);             // Input, KeyCode, TouchPhase, Touch, Screen,
                                               // ScreenOrientation, SleepTimeout
void registerDeviceInfo(LuaState& lua);        // DeviceInfo
void registerQualitySettings(LuaState& lua);   // QualitySettings
void registerDescribe(LuaState& lua);          // Engine.describe(classOrObject)
// Resources, loading from the folder that `folder` gives at each call; the host binds it, as only
// the host knows where its content lives.
void registerResources(LuaState& lua, std::function<std::string()> folder);

void addEngineBindings(BindingRegistry& registry);

namespace bindings {
// The engine the bindings act on; raises a clear error when none is running.
Engine& runningEngine();
}  // namespace bindings

}  // namespace engine
