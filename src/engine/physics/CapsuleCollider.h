#pragma once
// A capsule along one local axis (`direction` 0 X, 1 Y, 2 Z): `height` from end to end, caps
// included, never less than the diameter.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
    QM_COMPONENT(CapsuleCollider)
public:
    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    // Values outside 0..2 are refused (the direction stays).
    void setDirection(int direction);

    ColliderShape shape() const override;

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace engine
