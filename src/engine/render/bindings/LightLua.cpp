// Lights for scripts: their type, colour, intensity, range, spot angle and culling mask.
#include "engine/lua/ClassBinder.h"
#include "engine/render/Light.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/render/bindings/ScriptEnums.h"

namespace engine {
namespace {
// An empty type that gives the LightType enumeration its own template argument.
struct LightTypeNames {};
}  // namespace

// The table takes its numbers from the C++ enumerators, so a new light type needs an entry here
// and, if it falls outside Spot to Point, new limits in the type setter below.
void registerLights(LuaState& lua) {
    bindEnumeration<LightTypeNames>(lua, "LightType",
                                    {{"Spot", static_cast<int>(LightType::Spot)},
                                     {"Directional", static_cast<int>(LightType::Directional)},
                                     {"Point", static_cast<int>(LightType::Point)}});

    // Only the type is checked here, since it arrives as an integer. The other values go straight
    // to Light's setters, so limits on them have to be kept there.
    ClassBinder<Light>(lua, "Light", "Engine")
        .base<Component>()
        .property("type", &Light::type,
                  [](Light& l, int type) { l.setType(enumFromScript(type, LightType::Spot, LightType::Point, "light type")); })
        .property("color", &Light::color, &Light::setColor)
        .property("intensity", &Light::intensity, &Light::setIntensity)
        .property("range", &Light::range, &Light::setRange)
        .property("spotAngle", &Light::spotAngle, &Light::setSpotAngle)
        .property("cullingMask", &Light::cullingMask, &Light::setCullingMask);
}

}  // namespace engine
