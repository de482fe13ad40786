/*
 * Stores a ball's centre and radius. A setter reports a real change through shapeChanged() and
 * ignores an equal value; shape() builds its description from the current fields.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

void SphereCollider::setCenter(Vector3 center) {
    if (center_ == center) return;
    center_ = center;
    shapeChanged();
}

void SphereCollider::setRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    shapeChanged();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}

}  // namespace engine
