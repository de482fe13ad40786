/*
 * Keeps a capsule's measurements; each setter skips an equal value, and otherwise stores it before
 * shapeChanged() so that shape() reports the new one.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

void CapsuleCollider::setCenter(Vector3 center) {
    if (center_ == center) return;
    center_ = center;
    shapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (height_ == height) return;
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int direction) {
    // With direction 1, the values -1, 3 and 1 all return here without a rebuild, while 2 goes
    // through.
    if (direction < 0 || direction > 2 || direction_ == direction) return;
    direction_ = direction;
    shapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

}  // namespace engine
