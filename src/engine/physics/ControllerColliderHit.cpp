/*
 * Follows the hit's collider to the object, transform and body it belongs to; without a collider
 * each of them reads null.
 */
#include "engine/physics/ControllerColliderHit.h"

#include "engine/physics/Collider.h"

namespace engine {

GameObject* ControllerColliderHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* ControllerColliderHit::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* ControllerColliderHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

}  // namespace engine
