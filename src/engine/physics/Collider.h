#pragma once
// Base of the 3-D colliders. A collider joins the physics world while it is enabled on an active
// object; its layer is its object's. Without a rigid body on its object or an ancestor it is
// static (moved only by its transform). A trigger reports overlaps instead of colliding.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool isTrigger);

    // The rigid body that moves this collider (on its object or the nearest ancestor), or null.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds of the shape as the physics world last placed it.
    Bounds bounds() const;

protected:
    Collider() = default;

private:
    bool isTrigger_ = false;
};

}  // namespace engine
