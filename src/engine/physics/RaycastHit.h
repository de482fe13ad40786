#pragma once
// What a ray or a sweep hit: the collider, the point and the surface normal there, and how far
// along the query it was. Copies may outlive the collider: collider() then reads null.
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
    ObjectRef<Collider> colliderRef;

    Collider* collider() const { return colliderRef.get(); }
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

// Whether a query sees triggers: as the world's queriesHitTriggers says, never, or always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

}  // namespace engine
