// The primitive shapes for scripts: Engine.PrimitiveType and Engine.GameObject.CreatePrimitive,
// added to the game object class bound with the scene's types; and Engine.Space.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/render/bindings/ScriptEnums.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <stdexcept>
#include <string>

namespace engine {
namespace {
struct PrimitiveTypeNames {};
struct SpaceNames {};
}  // namespace

void registerPrimitives(LuaState& lua) {
    bindEnumeration<PrimitiveTypeNames>(lua, "PrimitiveType",
                                        {{"Sphere", static_cast<int>(PrimitiveType::Sphere)},
                                         {"Capsule", static_cast<int>(PrimitiveType::Capsule)},
                                         {"Cylinder", static_cast<int>(PrimitiveType::Cylinder)},
                                         {"Cube", static_cast<int>(PrimitiveType::Cube)},
                                         {"Plane", static_cast<int>(PrimitiveType::Plane)},
                                         {"Quad", static_cast<int>(PrimitiveType::Quad)}});

    // Reopens the class: this step names Engine.GameObject too, so it runs whenever the class is
    // first used.
    ClassBinder<GameObject>(lua, "GameObject", "Engine")
        .staticFunction("CreatePrimitive", [](int type) {
            const auto shape = PrimitiveMeshes::fromNumber(type);
            if (!shape) throw std::invalid_argument("no primitive type " + std::to_string(type));
            return PrimitiveMeshes::createObject(bindings::runningEngine().scene(), *shape);
        }, {"type"});
}

void registerSpace(LuaState& lua) {
    // Whether a move or turn is along the world's axes or the object's own.
    bindEnumeration<SpaceNames>(lua, "Space", {{"World", 0}, {"Self", 1}});
}

}  // namespace engine
