/*
 * Keeps a body's settings in plain fields and copies them to the Bullet body while one exists, so
 * a setter also works before there is anything to simulate. Settings that a live body can take in
 * place go through changed(); enabling, disabling and switching kinematic ask the world to rebuild
 * the body instead. Forces need a live dynamic body and are dropped without one. Moves are only
 * noted as targets while a body exists, and go straight to the transform otherwise.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/Transform.h"

#include <cmath>

namespace engine {
namespace {

// Bullet's damping is the part of the speed lost per second.
float dampingOf(float drag) { return drag > 0 ? 1 - std::exp(-drag) : 0; }

// Bullet scales motion along an axis by this factor, so 0 freezes it and 1 leaves it free. With
// constraints 18 (2 | 16), FreezePositionX gives 0 and FreezePositionY gives 1.
float axisFactor(int constraints, int flag) { return (constraints & flag) ? 0.0f : 1.0f; }

}  // namespace

// The flag changes before the rebuild, so whatever reads inSimulation() during it sees the new
// state; onDisable keeps the same order.
void Rigidbody::onEnable() {
    inSimulation_ = true;
    refreshColliders();
}

void Rigidbody::onDisable() {
    inSimulation_ = false;
    refreshColliders();
}

void Rigidbody::refreshColliders() {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->rebuildBodyOf(*this);
}

void Rigidbody::changed() {
    // Without a body the fields alone hold the setting.
    if (!body_) return;
    body_->setDamping(dampingOf(drag_), dampingOf(angularDrag_));
    body_->setLinearFactor(btVector3(axisFactor(constraints_, FreezePositionX), axisFactor(constraints_, FreezePositionY),
                                     axisFactor(constraints_, FreezePositionZ)));
    body_->setAngularFactor(btVector3(axisFactor(constraints_, FreezeRotationX), axisFactor(constraints_, FreezeRotationY),
                                      axisFactor(constraints_, FreezeRotationZ)));
    if (useGravity_) {
        body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Clearing the flag does not bring gravity back by itself: Bullet hands out the world's
        // gravity when a body is added or the world's gravity is set, so it is given here.
        if (PhysicsWorld* world = PhysicsWorld::current()) body_->setGravity(toBt(world->gravity()));
    } else {
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The flag only stops the world from assigning gravity later; the value the body already
        // has would go on pulling it.
        body_->setGravity(btVector3(0, 0, 0));
    }
    // Bullet does not move a sleeping body, so new settings would show no effect until something
    // else woke it.
    body_->activate(true);
}

void Rigidbody::setMass(float mass) {
    // Clamped before the comparison, so setting 0 twice counts as no change the second time.
    // Bullet takes a mass of 0 to mean a body that cannot be moved.
    mass = std::max(mass, 1e-7f);
    if (mass_ == mass) return;
    mass_ = mass;
    if (body_ && !isKinematic_) {
        btVector3 inertia(0, 0, 0);
        // Bullet computes no inertia for concave shapes. Theirs stays zero, which setMassProps
        // turns into a zero inverse inertia, so torques do not turn the body.
        if (!body_->getCollisionShape()->isConcave()) body_->getCollisionShape()->calculateLocalInertia(mass, inertia);
        body_->setMassProps(mass, inertia);
        // setMassProps changes the inverse inertia in local space only; this derives the
        // world-space one from it.
        body_->updateInertiaTensor();
        body_->activate(true);
    }
}

void Rigidbody::setDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    changed();
}

void Rigidbody::setAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    changed();
}

void Rigidbody::setUseGravity(bool use) {
    useGravity_ = use;
    changed();
}

void Rigidbody::setIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    // Outside the simulation the field is enough.
    if (inSimulation_) refreshColliders();
}

void Rigidbody::setConstraints(int constraints) {
    // Drops bits that name no axis: 131 (128 + 2 + 1) becomes 2, FreezePositionX.
    constraints_ = constraints & FreezeAll;
    changed();
}

Vector3 Rigidbody::velocity() const { return body_ ? fromBt(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(Vector3 velocity) {
    velocity_ = velocity;
    if (body_) {
        body_->setLinearVelocity(toBt(velocity));
        body_->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const { return body_ ? fromBt(body_->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::setAngularVelocity(Vector3 velocity) {
    angularVelocity_ = velocity;
    if (body_) {
        body_->setAngularVelocity(toBt(velocity));
        body_->activate(true);
    }
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
    if (!body_ || isKinematic_) return;
    switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(toBt(force)); break;
    // The mass cancels Bullet's own division: an acceleration of 3 on a mass of 2 becomes a force
    // of 6, and 6 / 2 is 3 again.
    case ForceMode::Acceleration: body_->applyCentralForce(toBt(force * mass_)); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(toBt(force)); break;
    case ForceMode::VelocityChange: body_->setLinearVelocity(body_->getLinearVelocity() + toBt(force)); break;
    }
    body_->activate(true);
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
    if (!body_ || isKinematic_) return;
    switch (mode) {
    case ForceMode::Force: body_->applyTorque(toBt(torque)); break;
    case ForceMode::Acceleration:
        // Bullet keeps the inverse inertia; inverting it gives the torque that produces the wanted
        // angular acceleration.
        body_->applyTorque(body_->getInvInertiaTensorWorld().inverse() * toBt(torque));
        break;
    case ForceMode::Impulse: body_->applyTorqueImpulse(toBt(torque)); break;
    case ForceMode::VelocityChange: body_->setAngularVelocity(body_->getAngularVelocity() + toBt(torque)); break;
    }
    body_->activate(true);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::movePosition(Vector3 position) {
    // The transform keeps its old position until the target is used, and a second call before then
    // replaces the first.
    if (body_) targetPosition_ = position;
    else transform()->setPosition(position);
}

void Rigidbody::moveRotation(Quaternion rotation) {
    if (body_) targetRotation_ = rotation.normalized();
    else transform()->setRotation(rotation);
}

bool Rigidbody::isSleeping() const { return body_ && !body_->isActive(); }

void Rigidbody::wakeUp() {
    if (body_) body_->activate(true);
}

void Rigidbody::sleep() {
    if (body_ && !isKinematic_) body_->setActivationState(ISLAND_SLEEPING);
}

}  // namespace engine
