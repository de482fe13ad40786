#pragma once
// What a collision callback is told: the other collider and its object, the contact points of
// this step, the relative velocity of the two bodies and the impulse that separated them. A
// record lives for the call; scripts get a copy, whose weak references read null once the
// objects are gone.
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

#include <vector>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point{};
    Vector3 normal{};  // points from the other collider toward this one
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    float separation = 0;  // negative while the shapes overlap
    ObjectRef<Collider> thisColliderRef, otherColliderRef;
};

class Collision {
public:
    Collider* collider = nullptr;  // the other object's collider
    Rigidbody* rigidbody = nullptr;  // the other object's body, if it has one
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity{};  // the other body's velocity minus this one's, before the step
    Vector3 impulse{};           // the sum of the contacts' impulses, toward this object
    ObjectRef<Collider> colliderRef;
    ObjectRef<Rigidbody> rigidbodyRef;

    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace engine
