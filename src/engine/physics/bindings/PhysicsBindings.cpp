/*
 * Tells the registry which script names lead to which binding function, so a group of classes is
 * bound when a script first uses one of its names. The component types are registered at once,
 * ahead of that.
 */
#include "engine/physics/bindings/PhysicsBindings.h"

#include "engine/lua/BindingRegistry.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

void addPhysicsBindings(BindingRegistry& registry) {
    registerPhysicsTypes();
    // These names share one function, so the first use of any of them binds them all. A class
    // added to registerPhysicsCore needs its name in this list too, or asking for it would not
    // start the binding.
    registry.addOnFirstUse("Engine.Collider, Collision, ContactPoint, ControllerHit, RaycastHit, Physics, PolygonCollider2D",
                           {"Engine.Collider", "Engine.Collision", "Engine.ContactPoint", "Engine.ControllerHit",
                            "Engine.RaycastHit", "Engine.Physics", "Engine.QueryTriggerInteraction",
                            "Engine.PolygonCollider2D"},
                           registerPhysicsCore);
    registry.addOnFirstUse("Engine.BoxCollider", {"Engine.BoxCollider"}, registerBoxCollider);
    registry.addOnFirstUse("Engine.MeshCollider", {"Engine.MeshCollider"}, registerMeshCollider);
    registry.addOnFirstUse("Engine.SphereCollider", {"Engine.SphereCollider"}, registerSphereCollider);
    registry.addOnFirstUse("Engine.CapsuleCollider", {"Engine.CapsuleCollider"}, registerCapsuleCollider);
    // CollisionFlags is listed as well, so a script can use the flags before it has touched a
    // controller.
    registry.addOnFirstUse("Engine.CharacterController", {"Engine.CharacterController", "Engine.CollisionFlags"},
                           registerCharacterController);
    registry.addOnFirstUse("Engine.Rigidbody", {"Engine.Rigidbody", "Engine.ForceMode", "Engine.RigidbodyConstraints"},
                           registerRigidbody);
}

}  // namespace engine
