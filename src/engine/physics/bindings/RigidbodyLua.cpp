// Rigid bodies for scripts, with the force modes and constraint flags.
#include "engine/lua/ClassBinder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bindings/FiniteArguments.h"
#include "engine/physics/bindings/PhysicsBindings.h"

#include <optional>

namespace engine {

using physicsbindings::finite;

namespace {

// Empty types, one for each table of constants, because ClassBinder is given a type for every
// table it fills.
struct ForceModeNames {};
struct ConstraintNames {};

// Turns a script's optional number into a mode; leaving it out means Force.
ForceMode forceMode(std::optional<int> mode) {
    const int m = mode.value_or(static_cast<int>(ForceMode::Force));
    // The modes are listed one by one because their numbers have a gap: 3 and 4 lie between valid
    // values and name nothing. Let through, such a number would match no case in addForce, which
    // would then wake the body without pushing it.
    if (m != 0 && m != 1 && m != 2 && m != 5) throw std::invalid_argument("no force mode " + std::to_string(m));
    return static_cast<ForceMode>(m);
}

}  // namespace

void registerRigidbody(LuaState& lua) {
    // Scripts see the modes as plain integers and hand them back to addForce and addTorque, where
    // forceMode() checks them.
    ClassBinder<ForceModeNames>(lua, "ForceMode", "Engine")
        .constant("Force", static_cast<int>(ForceMode::Force))
        .constant("Impulse", static_cast<int>(ForceMode::Impulse))
        .constant("VelocityChange", static_cast<int>(ForceMode::VelocityChange))
        .constant("Acceleration", static_cast<int>(ForceMode::Acceleration));
    // Each axis has its own bit, so scripts can combine flags. The group names are sums of them:
    // FreezePosition is 2 + 4 + 8 = 14, FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is
    // both, 126.
    ClassBinder<ConstraintNames>(lua, "RigidbodyConstraints", "Engine")
        .constant("None", static_cast<int>(FreezeNone))
        .constant("FreezePositionX", static_cast<int>(FreezePositionX))
        .constant("FreezePositionY", static_cast<int>(FreezePositionY))
        .constant("FreezePositionZ", static_cast<int>(FreezePositionZ))
        .constant("FreezeRotationX", static_cast<int>(FreezeRotationX))
        .constant("FreezeRotationY", static_cast<int>(FreezeRotationY))
        .constant("FreezeRotationZ", static_cast<int>(FreezeRotationZ))
        .constant("FreezePosition", static_cast<int>(FreezePosition))
        .constant("FreezeRotation", static_cast<int>(FreezeRotation))
        .constant("FreezeAll", static_cast<int>(FreezeAll));

    using R = Rigidbody;
    // finite() refuses NaN and infinity; ranges are left to Rigidbody, which raises a mass of -1
    // to 1e-7 and a drag of -1 to 0. constraints needs no check here because setConstraints masks
    // out unknown bits. position and rotation have no setter: a script moves the body with
    // movePosition and moveRotation, which wait for the physics step while a simulated body
    // exists.
    ClassBinder<R>(lua, "Rigidbody", "Engine")
        .base<Component>()
        .property("mass", &R::mass, [](R& r, float v) { r.setMass(finite(v)); })
        .property("drag", &R::drag, [](R& r, float v) { r.setDrag(finite(v)); })
        .property("angularDrag", &R::angularDrag, [](R& r, float v) { r.setAngularDrag(finite(v)); })
        .property("useGravity", &R::useGravity, &R::setUseGravity)
        .property("isKinematic", &R::isKinematic, &R::setIsKinematic)
        .property("constraints", &R::constraints, &R::setConstraints)
        .property("velocity", &R::velocity, [](R& r, Vector3 v) { r.setVelocity(finite(v)); })
        .property("angularVelocity", &R::angularVelocity, [](R& r, Vector3 v) { r.setAngularVelocity(finite(v)); })
        .property("position", &R::position)
        .property("rotation", &R::rotation)
        .function("addForce", [](R& r, Vector3 force, std::optional<int> mode) { r.addForce(finite(force), forceMode(mode)); },
                  {"force", "mode"})
        .function("addTorque", [](R& r, Vector3 torque, std::optional<int> mode) {
            // Both arguments are checked before the call, so a wrong mode raises an error even on
            // a kinematic body, which would have ignored the torque.
            r.addTorque(finite(torque), forceMode(mode));
        }, {"torque", "mode"})
        .function("movePosition", [](R& r, Vector3 position) { r.movePosition(finite(position)); }, {"position"})
        .function("moveRotation", [](R& r, Quaternion rotation) { r.moveRotation(finite(rotation)); }, {"rotation"})
        .function("isSleeping", &R::isSleeping)
        .function("wakeUp", &R::wakeUp)
        .function("sleep", &R::sleep);
}

}  // namespace engine
