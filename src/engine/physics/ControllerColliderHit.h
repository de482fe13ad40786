#pragma once
// One collider that a character controller touched during a move: where, the surface normal, and
// the move that touched it.
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

namespace engine {

class CharacterController;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

class ControllerColliderHit {
public:
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Vector3 point{};
    Vector3 normal{};
    Vector3 moveDirection{};  // the move's direction, normalised
    float moveLength = 0;     // how far the move went before the hit
    // The same two, weakly: a copy kept by scripts reads null once they are gone.
    ObjectRef<CharacterController> controllerRef;
    ObjectRef<Collider> colliderRef;

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

}  // namespace engine
