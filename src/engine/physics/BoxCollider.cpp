/*
 * Keeps a box's centre and size; a setter stores a changed value before calling shapeChanged(),
 * because the rebuild reads it through shape().
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::setCenter(Vector3 center) {
    if (center_ == center) return;
    center_ = center;
    shapeChanged();
}

void BoxCollider::setSize(Vector3 size) {
    if (size_ == size) return;
    size_ = size;
    shapeChanged();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Box;
    s.center = center_;
    s.size = size_;
    return s;
}

}  // namespace engine
