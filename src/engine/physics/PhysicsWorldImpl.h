#pragma once
// Inside of PhysicsWorld, for the physics folder only: the Bullet world, the record of each
// collider in it, the pairs in contact and the machinery that delivers their events.
#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/scene/GameObject.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class CharacterController;
class GameObject;
class Rigidbody;

inline btVector3 toBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// One collider in the world.
struct ColliderEntry {
    enum class Role { Static, Body, Follower, Controller };
    Collider* collider = nullptr;
    uint32_t serial = 0;  // unique per joining: pairs are keyed by it
    size_t index = 0;     // in PhysicsWorldImpl::entries
    bool alive = true;    // false once withdrawn
    bool dirty = false;   // waits in PhysicsWorldImpl::dirty for a rebuild
    bool poisoned = false;  // its transform was not finite when last looked at (logged once)
    bool refused = false;   // its shape could not be built (logged once per build)
    bool mayOverlap = true; // a controller that may have been placed into something
    Role role = Role::Static;
    bool trigger = false;
    bool dynamic = false;  // a Body that the simulation moves
    int layer = 0;
    Rigidbody* body = nullptr;  // Body: the body it simulates; Follower: the body it follows
    Vector3 center{};           // local shape centre (before scale)
    Vector3 scale{1, 1, 1};
    Vector3 placedPosition{};   // the transform's values when last placed or written back
    Quaternion placedRotation{};
    Vector3 velocityBefore{};   // a body's velocity before the step
    // Bullet's side, released in reverse order (the object before its shape before its mesh).
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

// Two colliders whose shapes touch.
struct ContactPair {
    uint64_t key = 0;  // the lower serial in the high half
    ColliderEntry* a = nullptr;  // the lower serial
    ColliderEntry* b = nullptr;
    btPersistentManifold* manifold = nullptr;  // valid while the step delivers
    bool trigger = false;
    bool fresh = false;                // began touching in this step
    bool entered[2] = {false, false};  // the enter has reached side a, side b
    bool closed = false;               // its exit has been delivered
};

// A collider that a controller's move touched, waiting to be reported when the move is done.
struct ControllerHitNote {
    Collider* collider;
    Vector3 point, normal;
    float moveLength;
};

struct PhysicsWorldImpl {
    explicit PhysicsWorldImpl(PhysicsWorld& owner);
    ~PhysicsWorldImpl();

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    struct PairFilter : btOverlapFilterCallback {
        PhysicsWorldImpl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    } filter;

    std::vector<std::unique_ptr<ColliderEntry>> entries;
    std::vector<ColliderEntry*> dirty;
    std::vector<std::unique_ptr<ColliderEntry>> graveyard;  // withdrawn, freed by flush()
    uint32_t nextSerial = 1;
    std::array<uint32_t, 32> layerMasks{};  // the layer matrix as the world uses it now
    int delivering = 0;  // callbacks are running: Bullet's structures must not change

    std::vector<ContactPair> pairs;     // touching after the last step, by key
    std::vector<ContactPair> touching;  // being gathered in this step
    std::vector<ContactPair> exiting;   // stopped touching in this step
    std::vector<std::unique_ptr<Collision>> records;  // one per level of nested delivery
    std::vector<ControllerHitNote> controllerHits;    // of the moves under way

    static ColliderEntry* entryOf(const btCollisionObject* object) {
        return object ? static_cast<ColliderEntry*>(object->getUserPointer()) : nullptr;
    }
    static ColliderEntry* entryOf(const Collider& collider) { return static_cast<ColliderEntry*>(collider.entry_); }

    bool layersCollide(int layer1, int layer2) const;
    bool pairWanted(const ColliderEntry& e0, const ColliderEntry& e1) const;
    bool takeLayerMatrix();

    ColliderEntry& enlist(Collider& collider);
    void withdraw(Collider& collider, bool deliverExits);
    void markDirty(ColliderEntry& entry);
    void flush();
    void build(ColliderEntry& entry);
    void removeFromBullet(ColliderEntry& entry);
    bool makeShape(ColliderEntry& entry, const ColliderShape& shape, const char* typeName);
    btTransform placement(const ColliderEntry& entry, Vector3 position, Quaternion rotation) const;

    void sync(float seconds);
    void writeBack();
    void gatherPairs();
    void deliver();
    void closePair(ContactPair& pair);
    void deliverPair(ContactPair& pair, int kind);  // 0 enter, 1 stay, 2 exit
    Collision& recordFor(const ContactPair& pair, bool sideA);
    Vector3 velocityOf(const ColliderEntry& entry) const;

    // A query's filter: layers of the mask, triggers as asked, never `skip`.
    bool seen(const btCollisionObject* object, int layerMask, bool triggers, const btCollisionObject* skip) const;
    bool hitsTriggers(QueryTriggerInteraction interaction) const;

    int moveController(CharacterController& controller, Vector3 motion);
};

// Calls `call` on every live component of `object`, while `valid()` holds; an exception is logged
// with the component's type, the hook and the object, and the next component still runs.
// Components added by a callback are called too; the list is read afresh at every step.
template <class Call, class Valid>
void forEachComponent(GameObject& object, const char* hook, Call&& call, Valid&& valid) {
    const auto& components = object.components();
    for (size_t i = 0; i < components.size(); ++i) {
        if (!valid()) return;
        Component* component = components[i].get();
        if (component->isDestroyed()) continue;
        try {
            call(*component);
        } catch (const std::exception& e) {
            log::error("exception in {}.{} of '{}': {}", component->typeName(), hook, object.name(), e.what());
        } catch (...) {
            log::error("unknown exception in {}.{} of '{}'", component->typeName(), hook, object.name());
        }
    }
}

}  // namespace engine
