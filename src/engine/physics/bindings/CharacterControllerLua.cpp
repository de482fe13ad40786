// The character controller for scripts, with the flags its moves return.
#include "engine/lua/ClassBinder.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/bindings/FiniteArguments.h"
#include "engine/physics/bindings/PhysicsBindings.h"

namespace engine {

using physicsbindings::finite;

namespace {
// Holds no data: it gives ClassBinder a type of its own for a table made only of constants.
struct CollisionFlagNames {};
}  // namespace

void registerCharacterController(LuaState& lua) {
    // Cast to int so that scripts get plain numbers to compare with what move() returns and
    // collisionFlags reads.
    ClassBinder<CollisionFlagNames>(lua, "CollisionFlags", "Engine")
        .constant("None", static_cast<int>(CollidedNone))
        .constant("Sides", static_cast<int>(CollidedSides))
        .constant("Above", static_cast<int>(CollidedAbove))
        .constant("Below", static_cast<int>(CollidedBelow));

    using CC = CharacterController;
    // Each numeric setter passes its value through finite() first, so NaN or infinity throws
    // before the controller is touched and the old value stays. Only finiteness is checked here: a
    // height of -1 goes on to setHeight. isGrounded, collisionFlags and velocity are bound without
    // a setter, so scripts can only read them. In move and simpleMove one bad component refuses
    // the whole vector.
    ClassBinder<CC>(lua, "CharacterController", "Engine")
        .base<Collider>()
        .property("center", &CC::center, [](CC& c, Vector3 v) { c.setCenter(finite(v)); })
        .property("height", &CC::height, [](CC& c, float v) { c.setHeight(finite(v)); })
        .property("radius", &CC::radius, [](CC& c, float v) { c.setRadius(finite(v)); })
        .property("slopeLimit", &CC::slopeLimit, [](CC& c, float v) { c.setSlopeLimit(finite(v)); })
        .property("stepOffset", &CC::stepOffset, [](CC& c, float v) { c.setStepOffset(finite(v)); })
        .property("skinWidth", &CC::skinWidth, [](CC& c, float v) { c.setSkinWidth(finite(v)); })
        .property("minMoveDistance", &CC::minMoveDistance, [](CC& c, float v) { c.setMinMoveDistance(finite(v)); })
        .property("isGrounded", &CC::isGrounded)
        .property("collisionFlags", &CC::collisionFlags)
        .property("velocity", &CC::velocity)
        .function("move", [](CC& c, Vector3 motion) { return c.move(finite(motion)); }, {"motion"})
        .function("simpleMove", [](CC& c, Vector3 speed) { return c.simpleMove(finite(speed)); }, {"speed"});
}

}  // namespace engine
