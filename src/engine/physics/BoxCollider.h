#pragma once
// A box of `size` around `center`, both in the object's local space.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
    QM_COMPONENT(BoxCollider)
public:
    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);
    Vector3 size() const { return size_; }
    void setSize(Vector3 size);

    ColliderShape shape() const override;

private:
    Vector3 center_{0, 0, 0};
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
