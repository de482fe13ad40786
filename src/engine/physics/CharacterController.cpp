#include "engine/physics/CharacterController.h"

#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CharacterController::setCenter(Vector3 center) {
    if (center_ == center) return;
    center_ = center;
    shapeChanged();
}

void CharacterController::setHeight(float height) {
    if (height_ == height) return;
    height_ = height;
    shapeChanged();
}

void CharacterController::setRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    shapeChanged();
}

void CharacterController::setSlopeLimit(float degrees) { slopeLimit_ = std::clamp(degrees, 0.0f, 180.0f); }
void CharacterController::setStepOffset(float offset) { stepOffset_ = std::max(offset, 0.0f); }
void CharacterController::setSkinWidth(float width) { skinWidth_ = std::max(width, 0.0001f); }
void CharacterController::setMinMoveDistance(float distance) { minMoveDistance_ = std::max(distance, 0.0f); }

ColliderShape CharacterController::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = 1;
    return s;
}

int CharacterController::move(Vector3 motion) {
    PhysicsWorld* w = world();
    return w ? w->moveController(*this, motion) : CollidedNone;
}

bool CharacterController::simpleMove(Vector3 speed) {
    PhysicsWorld* w = world();
    Engine* engine = w ? w->engine() : nullptr;
    const float dt = engine ? engine->time().deltaTime() : 0.0f;
    const Vector3 gravity = w ? w->gravity() : Vector3{};
    if (isGrounded()) fallSpeed_ = 0;
    fallSpeed_ += gravity.y * dt;
    move({speed.x * dt, fallSpeed_ * dt, speed.z * dt});
    if (isGrounded()) fallSpeed_ = 0;
    return isGrounded();
}

// ---- the mover: collide and slide over Bullet's convex sweeps ----

namespace {

constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
// The cosine below which a surface met at a slant counts as moved along rather than into.
constexpr float kGrazing = 0.01f;

// What stops a controller: solid colliders of other objects in layers it collides with.
bool blocks(const PhysicsWorldImpl& impl, const ColliderEntry& self, const ColliderEntry& other) {
    return &other != &self && other.alive && !other.trigger &&
           other.collider->gameObject() != self.collider->gameObject() && impl.layersCollide(self.layer, other.layer);
}

struct ControllerSweep : btCollisionWorld::ClosestConvexResultCallback {
    ControllerSweep(const PhysicsWorldImpl& impl, const ColliderEntry& self, const btVector3& from, const btVector3& to,
                    const btVector3& direction)
        : ClosestConvexResultCallback(from, to), impl(impl), self(self), direction(direction) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        ColliderEntry* other = PhysicsWorldImpl::entryOf(object);
        return other && blocks(impl, self, *other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        // Surfaces it moves away from or along (a wall it slides by, a skin away) do not stop it.
        if (normal.dot(direction) > -kGrazing) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const PhysicsWorldImpl& impl;
    const ColliderEntry& self;
    btVector3 direction;
};

struct PenetrationProbe : btCollisionWorld::ContactResultCallback {
    PenetrationProbe(const PhysicsWorldImpl& impl, const ColliderEntry& self) : impl(impl), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        ColliderEntry* other = PhysicsWorldImpl::entryOf(object);
        return other && blocks(impl, self, *other);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() >= 0) return 0;
        // The normal points from b toward a: push the controller out along it.
        btVector3 normal = a->getCollisionObject() == self.object.get() ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        push += normal * -point.getDistance();
        ++count;
        return 0;
    }
    const PhysicsWorldImpl& impl;
    const ColliderEntry& self;
    btVector3 push{0, 0, 0};
    int count = 0;
};

}  // namespace

int PhysicsWorldImpl::moveController(CharacterController& controller, Vector3 motion) {
    ColliderEntry* entry = entryOf(controller);
    if (!entry || !entry->object || !entry->alive) return CollidedNone;
    if (motion.x != motion.x || motion.y != motion.y || motion.z != motion.z || !std::isfinite(motion.sqrMagnitude()))
        return CollidedNone;
    if (motion.magnitude() < controller.minMoveDistance_) return CollidedNone;
    Transform* t = controller.transform();
    const Vector3 start = t->position();
    btCollisionObject& self = *entry->object;
    auto* capsule = static_cast<btConvexShape*>(entry->shape.get());
    const float skin = controller.skinWidth_;
    const Vector3 offset = t->rotation() * Vector3::scale(entry->scale, entry->center);
    const float halfHeight = std::max(controller.height_ * std::fabs(entry->scale.y) * 0.5f, 0.0f);
    const float capsuleRadius = static_cast<btCapsuleShape*>(entry->shape.get())->getRadius();
    const float walkable = std::cos(controller.slopeLimit_ * kDeg2Rad);
    const btQuaternion upright = btQuaternion::getIdentity();

    Vector3 position = start + offset;  // the capsule's centre
    auto place = [&](Vector3 p) { self.setWorldTransform(btTransform(upright, toBt(p))); };
    place(position);

    // Out of anything it was placed into first. Its own moves keep a skin free, so only a
    // controller that was placed by its transform, has just joined, or ended its last move
    // pressed closer than that needs the look around.
    if (!(start == entry->placedPosition)) entry->mayOverlap = true;
    for (int round = 0; round < kRecoverIterations && entry->mayOverlap; ++round) {
        PenetrationProbe probe(*this, *entry);
        world->contactTest(&self, probe);
        if (probe.count == 0) break;
        position += fromBt(probe.push) * (1.0f / static_cast<float>(probe.count));
        place(position);
    }
    entry->mayOverlap = false;

    int flags = CollidedNone;
    // This move's hits go at the end of the shared list (a move made inside a hit callback
    // adds its own after them and takes them away again).
    std::vector<ControllerHitNote>& hits = controllerHits;
    const size_t first = hits.size();
    float travelled = 0;
    // Below and above are the caps, meeting something that faces them; the rest is the sides
    // (a ledge's upright face met by the lower cap among them).
    auto sideOf = [&](Vector3 point, Vector3 normal) {
        if (point.y <= position.y - (halfHeight - capsuleRadius) + 1e-4f && normal.y > kGrazing)
            return static_cast<int>(CollidedBelow);
        if (point.y >= position.y + (halfHeight - capsuleRadius) - 1e-4f && normal.y < -kGrazing)
            return static_cast<int>(CollidedAbove);
        return static_cast<int>(CollidedSides);
    };
    // Sweeps along `move`, sliding over what it meets; false when it stopped on ground it can
    // stand on (for the downward part of a step).
    auto slide = [&](Vector3 move, bool stopOnGround) {
        for (int i = 0; i < kSlideIterations; ++i) {
            const float length = move.magnitude();
            if (length < 1e-6f) return true;
            const Vector3 dir = move / length;
            const btVector3 from = toBt(position), to = toBt(position + dir * (length + skin));
            ControllerSweep sweep(*this, *entry, from, to, toBt(dir));
            world->convexSweepTest(capsule, btTransform(upright, from), btTransform(upright, to), sweep);
            if (!sweep.hasHit()) {
                position += move;
                travelled += length;
                return true;
            }
            const Vector3 normal = fromBt(sweep.m_hitNormalWorld).normalized();
            // It stops a skin away from the surface, measured along the surface's normal.
            const float into = std::max(-Vector3::dot(dir, normal), kGrazing);
            const float contact = sweep.m_closestHitFraction * (length + skin);
            const float reach = std::clamp(contact - skin / into, 0.0f, length);
            if (contact < 0.5f * skin / into) entry->mayOverlap = true;
            position += dir * reach;
            travelled += reach;
            const Vector3 point = fromBt(sweep.m_hitPointWorld);
            const int side = sideOf(point, normal);
            flags |= side;
            if (ColliderEntry* other = entryOf(sweep.m_hitCollisionObject)) {
                auto known = std::find_if(hits.begin() + std::ptrdiff_t(first), hits.end(),
                                          [&](const ControllerHitNote& h) { return h.collider == other->collider; });
                if (known == hits.end()) hits.push_back({other->collider, point, normal, travelled});
            }
            if (stopOnGround && side == CollidedBelow && normal.y >= walkable) return false;
            Vector3 rest = dir * (length - reach);
            rest -= normal * Vector3::dot(rest, normal);
            // On ground too steep to stand on, it does not climb.
            if (side == CollidedBelow && normal.y < walkable && rest.y > 0) rest.y = 0;
            move = rest;
        }
        return true;
    };

    const Vector3 horizontal{motion.x, 0, motion.z};
    const bool wasGrounded = controller.isGrounded();
    // A step up and back down lets it climb ledges up to stepOffset while it walks on ground.
    const float stepUp = (wasGrounded && horizontal.sqrMagnitude() > 0) ? controller.stepOffset_ : 0.0f;
    if (stepUp > 0 || motion.y > 0) slide({0, stepUp + std::max(motion.y, 0.0f), 0}, false);
    if (stepUp > 0) {
        slide(horizontal, false);
        slide({0, -stepUp + std::min(motion.y, 0.0f), 0}, true);
    } else {
        slide(Vector3{motion.x, std::min(motion.y, 0.0f), motion.z}, false);
    }

    place(position);
    t->setPosition(position - offset);
    entry->placedPosition = t->position();
    entry->placedRotation = t->rotation();
    if (!entry->dirty) world->updateSingleAabb(&self);
    controller.flags_ = flags;
    Engine* engine = owner.engine();
    const float dt = engine ? engine->time().deltaTime() : 0.0f;
    controller.velocity_ = dt > 0 ? (position - offset - start) / dt : Vector3{};

    // Each collider touched, once, to the components of the controller's object.
    const Vector3 direction = motion.normalized();
    ++delivering;
    const size_t last = hits.size();
    for (size_t i = first; i < last; ++i) {
        if (!entry->alive) break;
        const ControllerHitNote pending = hits[i];
        ControllerColliderHit hit;
        hit.controller = &controller;
        hit.collider = pending.collider;
        hit.point = pending.point;
        hit.normal = pending.normal;
        hit.moveDirection = direction;
        hit.moveLength = pending.moveLength;
        hit.controllerRef = ObjectRef<CharacterController>(&controller);
        hit.colliderRef = ObjectRef<Collider>(pending.collider);
        forEachComponent(*controller.gameObject(), "onControllerColliderHit",
                         [&](Component& c) { c.onControllerColliderHit(hit); }, [&] { return entry->alive; });
    }
    --delivering;
    hits.resize(first);
    flush();
    return flags;
}

}  // namespace engine
