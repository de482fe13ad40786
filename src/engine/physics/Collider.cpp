#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

Collider::~Collider() {
    // Only when the world still holds it without its disable having run (a teardown): nobody
    // is told, as its object is going too.
    if (world_) world_->forget(*this);
}

void Collider::setIsTrigger(bool isTrigger) {
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* body = t->gameObject()->getComponent<Rigidbody>(); body && body->inSimulation()) return body;
    return nullptr;
}

Bounds Collider::bounds() const {
    if (world_) return world_->boundsOf(*this);
    return Bounds(transform() ? transform()->position() : Vector3{}, {});
}

void Collider::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->enlist(*this);
}

void Collider::onDisable() {
    if (world_) world_->withdraw(*this);
}

void Collider::shapeChanged() {
    if (world_) world_->rebuild(*this);
}

}  // namespace engine
