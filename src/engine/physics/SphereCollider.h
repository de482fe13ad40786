#pragma once
// A ball of `radius` around `center` (local space); the object's largest scale axis scales it.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
    QM_COMPONENT(SphereCollider)
public:
    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);
    float radius() const { return radius_; }
    void setRadius(float radius);

    ColliderShape shape() const override;

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

}  // namespace engine
