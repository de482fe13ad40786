#pragma once
// The 3-D physics of one Engine, on Bullet. It is made when the first collider of that engine
// joins (or a script asks for it) and steps in the engine's physics stage, once per fixed step:
//
//   1. colliders placed where their transforms are (a transform that is not finite is refused,
//      with one log line, and the collider stays where it was), rigid bodies' settings and
//      pending moves and forces taken over, the layer matrix of PhysicsSettings taken over;
//   2. the simulation advances by the fixed step; dynamic bodies write their transforms;
//   3. contact events reach the components of both objects of each pair: trigger enter, stay and
//      exit when either collider is a trigger, collision enter, stay and exit otherwise.
//
// A pair is considered only when its layers collide and something in it moves: two solid
// colliders need a dynamic body between them; a trigger needs a rigid body or a character
// controller on either side. Events come exactly once per pair and transition, exits included:
// a collider that leaves the world (disabled, its object deactivated or destroyed, even inside
// a callback) gets the exits of its pairs at once and no event after them. Changes made inside
// a callback reach the simulation after the callbacks of the step.
//
// Queries see the colliders where the last step, or their joining, put them.
#include "engine/base/Math.h"
#include "engine/physics/RaycastHit.h"

#include <memory>
#include <vector>

namespace engine {

class CharacterController;
class Collider;
class Engine;
class Rigidbody;
struct PhysicsWorldImpl;

class PhysicsWorld {
public:
    // The world of `engine`, made and attached to its physics stage on first use.
    static PhysicsWorld& of(Engine& engine);
    // The world of Engine::current(); null when no engine lives.
    static PhysicsWorld* current();

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One step of `seconds` (what the engine's physics stage calls with the fixed step).
    void step(float seconds);

    Vector3 gravity() const;
    void setGravity(Vector3 gravity);
    // Whether queries with QueryTriggerInteraction::UseGlobal see triggers (default true).
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // `direction` need not be normalised; a zero direction hits nothing. Only colliders whose
    // layer bit is set in `layerMask` are seen. Distances beyond kMaxQueryDistance are cut there.
    static constexpr float kMaxQueryDistance = 100000;
    static constexpr int kAllLayers = -1;
    bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kMaxQueryDistance,
                 int layerMask = kAllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance = kMaxQueryDistance,
                                       int layerMask = kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A ball of `radius` swept from `origin`; the first collider it touches (not those it starts in).
    bool sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                    float maxDistance = kMaxQueryDistance, int layerMask = kAllLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The colliders that overlap the ball or the box (halfExtents, rotated by `orientation`).
    std::vector<Collider*> overlapSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*> overlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = {},
                                      int layerMask = kAllLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders in the world now (for tests and tools).
    int colliderCount() const;

    // The components' side.
    void enlist(Collider& collider);
    void withdraw(Collider& collider);  // with the exits of its pairs
    void forget(Collider& collider);    // without them (a collider destroyed with its object)
    void rebuild(Collider& collider);         // its shape, trigger flag or body changed
    void rebuildBodyOf(Rigidbody& body);      // the colliders that body moves
    int moveController(CharacterController& controller, Vector3 motion);
    Bounds boundsOf(const Collider& collider) const;
    Engine* engine() const { return engine_; }

private:
    friend struct PhysicsWorldImpl;
    explicit PhysicsWorld(Engine* engine);
    std::unique_ptr<PhysicsWorldImpl> impl_;
    Engine* engine_;
    bool queriesHitTriggers_ = true;
};

}  // namespace engine
