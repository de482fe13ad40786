// The scene-wide lighting for scripts: ambient light and fog (RenderSettings), and the baked
// lightmaps that renderers sample by their lightmap index (LightmapSettings, LightmapData).
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/render/bindings/ScriptEnums.h"

#include <vector>

namespace engine {
namespace {

// Binds the scene's lighting as static properties, which scripts read and write on the class
// itself, and lightmap records as objects they construct. Both kinds of settings are looked up
// through current() at the time of each access. To change the lightmaps, a script fills
// LightmapData records with textures and assigns the whole list to LightmapSettings.lightmaps.
// Modes cross as plain numbers and are checked on the way in. The empty structs only give each
// table of names its own C++ type.
struct FogModeNames {};
struct LightmapsModeNames {};

// Called afresh by each getter and setter instead of being kept from registration, so the
// properties follow along if current() comes to return another object.
RenderSettings& settings() { return RenderSettings::current(); }

}  // namespace

void registerRenderSettings(LuaState& lua) {
    // Linear and ExponentialSquared are the bounds the fogMode setter checks, so Exponential must
    // keep a value between them.
    bindEnumeration<FogModeNames>(lua, "FogMode",
                                  {{"Linear", static_cast<int>(FogMode::Linear)},
                                   {"Exponential", static_cast<int>(FogMode::Exponential)},
                                   {"ExponentialSquared", static_cast<int>(FogMode::ExponentialSquared)}});
    bindEnumeration<LightmapsModeNames>(
        lua, "LightmapsMode",
        {{"NonDirectional", static_cast<int>(LightmapSettings::Mode::NonDirectional)},
         {"CombinedDirectional", static_cast<int>(LightmapSettings::Mode::CombinedDirectional)}});

    // The getters return copies. Changing one component of a color that was read does not alter
    // the scene until the color is assigned back as a whole.
    ClassBinder<RenderSettings>(lua, "RenderSettings", "Engine")
        .staticProperty("ambientLight", [] { return settings().ambientLight; }, [](Color c) { settings().ambientLight = c; })
        .staticProperty("fog", [] { return settings().fog; }, [](bool on) { settings().fog = on; })
        .staticProperty("fogMode", [] { return static_cast<int>(settings().fogMode); },
                        [](int mode) {
                            // An unknown number throws here, before the assignment, and the fog
                            // mode stays as it was.
                            settings().fogMode = enumFromScript(mode, FogMode::Linear, FogMode::ExponentialSquared, "fog mode");
                        })
        .staticProperty("fogColor", [] { return settings().fogColor; }, [](Color c) { settings().fogColor = c; })
        .staticProperty("fogDensity", [] { return settings().fogDensity; }, [](float d) { settings().fogDensity = d; })
        .staticProperty("fogStartDistance", [] { return settings().fogStartDistance; },
                        [](float d) { settings().fogStartDistance = d; })
        .staticProperty("fogEndDistance", [] { return settings().fogEndDistance; },
                        [](float d) { settings().fogEndDistance = d; })
        .staticProperty("skyHorizonColor", [] { return settings().skyHorizonColor; },
                        [](Color c) { settings().skyHorizonColor = c; })
        .staticProperty("skyTopColor", [] { return settings().skyTopColor; }, [](Color c) { settings().skyTopColor = c; });

    // Textures go in and out as shared pointers, so a record shares its textures with the script
    // instead of duplicating them. The setters take the pointer by value and move it into the
    // record, which replaces that record's hold on the earlier texture.
    ClassBinder<LightmapData>(lua, "LightmapData", "Engine")
        .constructor<>()
        .property("lightmapColor", [](LightmapData& d) { return ScriptOwned<Texture2D>{d.lightmapColor}; },
                  [](LightmapData& d, std::shared_ptr<Texture2D> t) { d.lightmapColor = std::move(t); })
        .property("lightmapDir", [](LightmapData& d) { return ScriptOwned<Texture2D>{d.lightmapDir}; },
                  [](LightmapData& d, std::shared_ptr<Texture2D> t) { d.lightmapDir = std::move(t); });

    // The list is read as copies and set as a whole: a changed record counts once it is set again.
    ClassBinder<LightmapSettings>(lua, "LightmapSettings", "Engine")
        .staticProperty("lightmaps", [] { return LightmapSettings::current().lightmaps; },
                        [](const std::vector<LightmapData>& maps) { LightmapSettings::current().lightmaps = maps; })
        .staticProperty("lightmapsMode", [] { return static_cast<int>(LightmapSettings::current().mode); },
                        [](int mode) {
                            // With two modes the bounds are the whole enumeration; a number
                            // outside them throws and the current mode is kept.
                            LightmapSettings::current().mode =
                                enumFromScript(mode, LightmapSettings::Mode::NonDirectional,
                                               LightmapSettings::Mode::CombinedDirectional, "lightmaps mode");
                        });
}

}  // namespace engine
