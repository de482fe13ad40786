#pragma once
// Base of the 3-D colliders. A collider joins the physics world while it is enabled on an active
// object; its layer is its object's. Without a rigid body on its object or an ancestor it is
// static (moved only by its transform). A trigger reports overlaps instead of colliding.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace engine {

class PhysicsWorld;
class Rigidbody;

// What the world builds a collider's shape from, in the collider's local space (before the
// object's scale).
struct ColliderShape {
    enum Kind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };
    Kind kind = Box;
    Vector3 center{};
    Vector3 size{1, 1, 1};  // Box
    float radius = 0.5f;    // Sphere, Capsule
    float height = 2;       // Capsule, caps included
    int direction = 1;      // Capsule: 0 X, 1 Y, 2 Z
    const std::vector<Vector3>* vertices = nullptr;  // meshes
    const std::vector<int>* triangles = nullptr;     // TriangleMesh: three indices a triangle
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool isTrigger);

    // The rigid body that moves this collider (on its object or the nearest ancestor), or null.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds of the shape as the physics world last placed it (empty bounds at the
    // object's position while the collider is out of the world).
    Bounds bounds() const;

    // The world it is in (while enabled on an active object), or null.
    PhysicsWorld* world() const { return world_; }

    // The shape as the world should build it now.
    virtual ColliderShape shape() const = 0;

protected:
    Collider() = default;
    void onEnable() override;
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }
    // The shape's parameters changed: the world rebuilds it.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    bool isTrigger_ = false;
    PhysicsWorld* world_ = nullptr;  // set while the collider is in a world
    void* entry_ = nullptr;          // the world's record of it
};

}  // namespace engine
