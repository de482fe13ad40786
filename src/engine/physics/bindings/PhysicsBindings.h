#pragma once
// What scripts see of the physics types, under the module table "Engine": Collider, Collision,
// ContactPoint, ControllerHit, RaycastHit, Physics (queries, gravity, layer collision switches)
// with its enumerations, and PolygonCollider2D; then BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider, CharacterController and Rigidbody, each bound when a script
// first asks for it. Numbers that must be finite (positions, sizes, forces) are refused with a
// script error naming the member.
namespace engine {

class BindingRegistry;
class LuaState;

void registerPhysicsCore(LuaState& lua);    // Collider, Collision, ContactPoint, ControllerHit, RaycastHit,
                                            // Physics, QueryTriggerInteraction, PolygonCollider2D
void registerBoxCollider(LuaState& lua);
void registerSphereCollider(LuaState& lua);
void registerCapsuleCollider(LuaState& lua);
void registerMeshCollider(LuaState& lua);
void registerCharacterController(LuaState& lua);  // and CollisionFlags
void registerRigidbody(LuaState& lua);            // and ForceMode, RigidbodyConstraints

// Also registers the component types, so templates and addComponent("BoxCollider") work before
// any script uses the classes.
void addPhysicsBindings(BindingRegistry& registry);

}  // namespace engine
