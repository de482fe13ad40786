/*
 * Keeps one Bullet dynamics world per engine in step with the scene's colliders and bodies. A
 * collider that joins gets an entry; markDirty() queues it and flush() builds its Bullet shape and
 * object from the collider's settings. Each step() pushes moved transforms in, simulates, writes
 * the dynamic bodies' transforms back, compares the touching pairs with those of the step before
 * and calls the enter, stay and exit hooks. While hooks run, the delivering count holds flush()
 * back, so entries and Bullet objects stay put until they return. Ray, sweep and overlap queries
 * flush first, then ask Bullet through callbacks that filter by layer and trigger.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Log.h"
#include "engine/base/PhysicsSettings.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Solid shapes closer than this count as touching: the solver leaves resting bodies a hair
// apart now and then, and a contact should not flicker for it. Triggers need a real overlap.
constexpr float kTouchDistance = 0.005f;
// Bullet's shapes keep a margin; ours is thin so that shapes are the size they say.
constexpr float kShapeMargin = 0.004f;
// The least half-extent or radius a shape is built with, so that a zero size still has some
// thickness: at unit scale a box of size (2, 0, 2) gets half-extents (1, 0.0001, 1).
constexpr float kMinExtent = 1e-4f;

// Never destroyed: what an engine in static storage owns still leaves this list at exit,
// whatever the order of static destruction.
std::vector<PhysicsWorld*>& liveWorlds() {
    static auto* worlds = new std::vector<PhysicsWorld*>;
    return *worlds;
}

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
Vector3 absolute(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float component(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The same key whichever collider comes first: serials 7 and 3 give 3 in the high half and 7 in
// the low half either way.
uint64_t pairKey(const ColliderEntry& e0, const ColliderEntry& e1) {
    uint32_t lo = std::min(e0.serial, e1.serial), hi = std::max(e0.serial, e1.serial);
    return uint64_t(lo) << 32 | hi;
}

// Four points that span a volume, or an explanation of why there are none.
const char* degenerateHull(const std::vector<Vector3>& points) {
    // Null means that the points do span a volume. The search widens one dimension at a time: the
    // point farthest from the first gives a line, the point farthest from that line gives a plane,
    // and one point more than 1e-5 off the plane is proof enough.
    if (points.size() < 4) return "a convex mesh needs at least four vertices";
    for (const Vector3& p : points)
        if (!finite(p)) return "a vertex is not finite";
    const Vector3 p0 = points[0];
    size_t i1 = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if ((points[i] - p0).sqrMagnitude() > (points[i1] - p0).sqrMagnitude()) i1 = i;
    const Vector3 axis = points[i1] - p0;
    if (axis.sqrMagnitude() < 1e-12f) return "all vertices are in one place";
    size_t i2 = 0;
    float best = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The squared cross product is the squared length of the axis times the squared distance
        // from it, so with a fixed axis the largest value marks the farthest point: axis (2, 0, 0)
        // and offset (1, 3, 0) give 36, which is 4 times 9.
        float d = Vector3::cross(axis, points[i] - p0).sqrMagnitude();
        if (d > best) best = d, i2 = i;
    }
    if (best < 1e-12f) return "all vertices are on one line";
    const Vector3 normal = Vector3::cross(axis, points[i2] - p0).normalized();
    for (const Vector3& p : points)
        if (std::fabs(Vector3::dot(normal, p - p0)) > 1e-5f) return nullptr;
    return "all vertices are in one plane";
}

}  // namespace

// ---- the world's life ----

PhysicsWorld::PhysicsWorld(Engine* engine) : impl_(std::make_unique<PhysicsWorldImpl>(*this)), engine_(engine) {
    registerPhysicsTypes();
    liveWorlds().push_back(this);
}

// Colliders may outlive the world, so their links are cut before the entries they point to are
// freed. Withdrawn colliders had theirs cut when they left.
PhysicsWorld::~PhysicsWorld() {
    std::erase(liveWorlds(), this);
    for (auto& entry : impl_->entries) {
        entry->collider->world_ = nullptr;
        entry->collider->entry_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    for (PhysicsWorld* world : liveWorlds())
        if (world->engine_ == &engine) return *world;
    // The engine's handler owns the world: it goes when the engine drops its handlers, after the
    // scene (whose colliders leave the world on the way out).
    std::shared_ptr<PhysicsWorld> world(new PhysicsWorld(&engine));
    engine.addStageHandler(Stage::Physics, StagePosition::Main,
                           [world] { world->step(world->engine_->time().fixedDeltaTime()); });
    return *world;
}

// Asking has a side effect: the current engine's world is made if it has none yet. Null means that
// there is no current engine.
PhysicsWorld* PhysicsWorld::current() {
    Engine* engine = Engine::current();
    return engine ? &of(*engine) : nullptr;
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& owner) : owner(owner) {
    // Pools for a battle scene's pairs rather than the library's default of 4096, whose megabytes
    // are cleared when the world is made, in the frame that makes it; pairs beyond a pool come from
    // the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 128;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    // Bullet keeps raw pointers between these parts, so each is made before the one that uses it
    // and has to outlive it.
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    filter.impl = this;
    world->getPairCache()->setOverlapFilterCallback(&filter);
    world->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders rest; the world places them when their transforms move.
    world->setForceUpdateAllAabbs(false);
    takeLayerMatrix();
}

// Objects must leave Bullet's world while it and their shapes still exist. On the way out
// removeFromBullet() also hands the bodies their last velocities and clears their pointers into
// Bullet.
PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (auto& entry : entries) removeFromBullet(*entry);
    for (auto& entry : graveyard) removeFromBullet(*entry);
}

Vector3 PhysicsWorld::gravity() const { return fromBt(impl_->world->getGravity()); }

void PhysicsWorld::setGravity(Vector3 gravity) {
    impl_->world->setGravity(toBt(gravity));
    // Bodies copy the world's gravity when they join; those that use it take the new one.
    for (auto& entry : impl_->entries)
        if (entry->role == ColliderEntry::Role::Body && entry->body && entry->body->useGravity())
            if (auto* body = btRigidBody::upcast(entry->object.get())) {
                body->setGravity(toBt(gravity));
                body->activate(true);
            }
}

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->entries.size()); }

// ---- filters ----

bool PhysicsWorldImpl::layersCollide(int layer1, int layer2) const {
    // A layer number outside the matrix collides with everything rather than nothing. For valid
    // layers the first one's mask holds a bit for each layer it meets: a mask of 0x100 says yes to
    // layer 8 and no to layer 9.
    if (!PhysicsSettings::valid(layer1) || !PhysicsSettings::valid(layer2)) return true;
    return (layerMasks[size_t(layer1)] >> layer2 & 1u) != 0;
}

// Copies the settings' matrix and tells whether it differs from the last copy. Bullet asks the
// pair filter when two bounds first meet, not at each step, so on a change step() rebuilds the
// colliders to have their pairs judged afresh.
bool PhysicsWorldImpl::takeLayerMatrix() {
    bool changed = false;
    const PhysicsSettings& settings = PhysicsSettings::instance();
    for (int layer = 0; layer < PhysicsSettings::kLayerCount; ++layer) {
        uint32_t mask = settings.collisionMask(layer);
        changed |= layerMasks[size_t(layer)] != mask;
        layerMasks[size_t(layer)] = mask;
    }
    return changed;
}

bool PhysicsWorldImpl::pairWanted(const ColliderEntry& e0, const ColliderEntry& e1) const {
    using Role = ColliderEntry::Role;
    // Whether both are alive is tested first, because a withdrawn entry waits in the graveyard
    // with a plain pointer to a collider that may be gone, and the lines below go through that
    // pointer.
    if (!e0.alive || !e1.alive || !layersCollide(e0.layer, e1.layer)) return false;
    if (e0.collider->gameObject() == e1.collider->gameObject()) return false;
    if (e0.body && e0.body == e1.body) return false;  // parts of one body
    const bool moving0 = e0.role != Role::Static, moving1 = e1.role != Role::Static;
    // A trigger needs one side that can move; a solid pair needs one that forces can move. A
    // kinematic body against a static wall thus makes a pair when either is a trigger and none
    // when both are solid.
    if (e0.trigger || e1.trigger) return moving0 || moving1;
    return e0.dynamic || e1.dynamic;
}

bool PhysicsWorldImpl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* e0 = entryOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    auto* e1 = entryOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return e0 && e1 && impl->pairWanted(*e0, *e1);
}

bool PhysicsWorldImpl::hitsTriggers(QueryTriggerInteraction interaction) const {
    return interaction == QueryTriggerInteraction::Collide ||
           (interaction == QueryTriggerInteraction::UseGlobal && owner.queriesHitTriggers());
}

bool PhysicsWorldImpl::seen(const btCollisionObject* object, int layerMask, bool triggers,
                            const btCollisionObject* skip) const {
    if (object == skip) return false;
    ColliderEntry* entry = entryOf(object);
    if (!entry || !entry->alive) return false;
    if (entry->trigger && !triggers) return false;
    // The mask has one bit per layer: 256 shows layer 8 and not layer 9. A layer outside 0 to 31
    // has no bit and passes whatever the mask says.
    return entry->layer < 0 || entry->layer > 31 || (uint32_t(layerMask) >> entry->layer & 1u) != 0;
}

// ---- joining and leaving ----

void PhysicsWorld::enlist(Collider& collider) {
    if (collider.world_) return;
    impl_->enlist(collider);
}

ColliderEntry& PhysicsWorldImpl::enlist(Collider& collider) {
    auto entry = std::make_unique<ColliderEntry>();
    entry->collider = &collider;
    entry->serial = nextSerial++;
    entry->index = entries.size();
    collider.world_ = &owner;
    collider.entry_ = entry.get();
    ColliderEntry& e = *entry;
    entries.push_back(std::move(entry));
    markDirty(e);
    // Builds the collider at once or, when a callback enlisted it, leaves it queued until the
    // callbacks are over.
    flush();
    return e;
}

void PhysicsWorld::withdraw(Collider& collider) {
    if (collider.world_ != this) return;
    impl_->withdraw(collider, true);
}

// Leaves without a word: open contacts are closed and neither side hears an exit.
void PhysicsWorld::forget(Collider& collider) {
    if (collider.world_ != this) return;
    impl_->withdraw(collider, false);
}

void PhysicsWorldImpl::withdraw(Collider& collider, bool deliverExits) {
    ColliderEntry* entry = entryOf(collider);
    if (!entry) return;
    entry->alive = false;
    collider.world_ = nullptr;
    collider.entry_ = nullptr;
    // Out of the live list at once; Bullet lets go of it when no callback runs.
    const size_t index = entry->index;
    // The last entry takes the freed slot, so nothing else shifts, and the moved entry has to
    // learn its new index. With five entries and index 1, entry 4 moves to slot 1. The order of
    // the list is not kept.
    if (index + 1 != entries.size()) {
        std::swap(entries[index], entries.back());
        entries[index]->index = index;
    }
    // Pairs and Bullet's contact data may still point at the entry, so it is kept until flush()
    // can free it.
    graveyard.push_back(std::move(entries.back()));
    entries.pop_back();
    if (entry->role == ColliderEntry::Role::Body && entry->body && entry->body->bodyCollider_ == &collider) {
        // Another collider of the body takes over the simulation, keeping its speed.
        Rigidbody* body = entry->body;
        if (auto* rigid = btRigidBody::upcast(entry->object.get()); rigid && body->body_ == rigid) {
            body->velocity_ = fromBt(rigid->getLinearVelocity());
            body->angularVelocity_ = fromBt(rigid->getAngularVelocity());
        }
        body->body_ = nullptr;
        body->bodyCollider_ = nullptr;
        // flush() builds the successor before it empties the graveyard. With this link cut,
        // removing the old object neither overwrites the body's velocity nor detaches its new
        // simulation.
        entry->body = nullptr;
        for (auto& other : entries)
            if (other->body == body) markDirty(*other);
    }
    // Raised so that exit hooks which add or remove colliders find flush() held back: the entry
    // must not be freed, nor the lists resized, under this loop.
    ++delivering;
    // A pair that step() has queued for its exit is in the second list. It is closed here too,
    // while its collider is still there to be named; deliver() then passes over it.
    for (auto* list : {&pairs, &exiting})
        for (size_t i = 0; i < list->size(); ++i) {
            ContactPair& pair = (*list)[i];
            if (pair.closed || (pair.a != entry && pair.b != entry)) continue;
            if (deliverExits) closePair(pair);
            else pair.closed = true;
        }
    --delivering;
    // Closed pairs go before flush() frees the entry they point to. Inside a delivery the erase is
    // left to the outer call, which is still walking the list by index.
    if (!delivering) std::erase_if(pairs, [](const ContactPair& pair) { return pair.closed; });
    flush();
}

void PhysicsWorld::rebuild(Collider& collider) {
    if (ColliderEntry* entry = PhysicsWorldImpl::entryOf(collider); entry && collider.world_ == this) {
        // sync() passes over a refused collider, which keeps its log line from coming back at each
        // step; a rebuild gives it a new try.
        entry->refused = false;
        impl_->markDirty(*entry);
        impl_->flush();
    }
}

void PhysicsWorld::rebuildBodyOf(Rigidbody& body) {
    Transform* root = body.transform();
    // Takes in colliders below the body's transform as well as those bound to it now, since one
    // that had no body or another one may have to change sides; build() decides that anew.
    for (auto& entry : impl_->entries)
        if (entry->body == &body || (root && entry->collider->transform()->isChildOf(root))) impl_->markDirty(*entry);
    impl_->flush();
}

void PhysicsWorldImpl::markDirty(ColliderEntry& entry) {
    if (entry.dirty) return;
    entry.dirty = true;
    dirty.push_back(&entry);
}

void PhysicsWorldImpl::flush() {
    if (delivering) return;
    // A build may mark others (a body handing over), so the list is walked by index.
    for (size_t i = 0; i < dirty.size(); ++i) {
        ColliderEntry* entry = dirty[i];
        // Cleared before the build, so that an entry marked again by a later build is queued and
        // built a second time.
        entry->dirty = false;
        if (!entry->alive) continue;
        removeFromBullet(*entry);
        build(*entry);
    }
    dirty.clear();
    // Last, because the queue above may still point at withdrawn entries; the alive test passes
    // over them there and they are freed here.
    for (auto& dead : graveyard) removeFromBullet(*dead);
    graveyard.clear();
}

void PhysicsWorldImpl::removeFromBullet(ColliderEntry& entry) {
    if (entry.object) {
        // The speed lives in Bullet's body while there is one. It is saved to the Rigidbody here
        // and put back at the end of build(), so a rebuild for a new shape or scale does not stop
        // a moving body.
        if (auto* body = btRigidBody::upcast(entry.object.get()); body && entry.body && entry.body->body_ == body) {
            entry.body->velocity_ = fromBt(body->getLinearVelocity());
            entry.body->angularVelocity_ = fromBt(body->getAngularVelocity());
            entry.body->body_ = nullptr;
        }
        world->removeCollisionObject(entry.object.get());
    }
    // Freed from user to used: the object points at the shape, the shape at the mesh array, and
    // the array at the two lists.
    entry.object.reset();
    entry.shape.reset();
    entry.meshArray.reset();
    entry.meshVertices.clear();
    entry.meshIndices.clear();
}

btTransform PhysicsWorldImpl::placement(const ColliderEntry& entry, Vector3 position, Quaternion rotation) const {
    // The shape carries the scale itself, so only the centre needs it here: position (10, 0, 0),
    // scale (2, 2, 2), centre (0, 0.5, 0) and no rotation give the origin (10, 1, 0).
    Vector3 origin = position + rotation * Vector3::scale(entry.scale, entry.center);
    // A character controller stands upright whichever way its object turns.
    const bool upright = entry.role == ColliderEntry::Role::Controller;
    return btTransform(upright ? btQuaternion::getIdentity() : toBt(rotation), toBt(origin));
}

bool PhysicsWorldImpl::makeShape(ColliderEntry& entry, const ColliderShape& shape, const char* typeName) {
    // Boxes, spheres and capsules look the same mirrored and take the scale without signs; the
    // mesh cases below use the signed scale, which mirrors their vertices.
    const Vector3 scale = absolute(entry.scale);
    const std::string& name = entry.collider->gameObject()->name();
    auto refuse = [&](const char* why) {
        log::error("{} of '{}' is refused: {}; it takes no part in physics", typeName, name, why);
        entry.refused = true;
        return false;
    };
    switch (shape.kind) {
    case ColliderShape::Box: {
        Vector3 half = Vector3::scale(absolute(shape.size), scale) * 0.5f;
        if (!finite(half)) return refuse("its size is not finite");
        half = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)};
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // Bullet keeps a box's margin inside its half-extents. Held to the smallest of them, the
        // margin cannot push the inner box below zero: a half-extent of 0.001 gets a margin of
        // 0.001 instead of 0.004.
        box->setMargin(std::min({kShapeMargin, half.x, half.y, half.z}));
        entry.shape = std::move(box);
        return true;
    }
    case ColliderShape::Sphere: {
        // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 3, 2)
        // becomes 1.5.
        float r = std::fabs(shape.radius) * std::max({scale.x, scale.y, scale.z});
        if (!std::isfinite(r)) return refuse("its radius is not finite");
        entry.shape = std::make_unique<btSphereShape>(std::max(r, kMinExtent));
        return true;
    }
    case ColliderShape::Capsule: {
        // 0, 1 and 2 are the x, y and z axes; other values go to the nearest, so 5 reads as z. The
        // larger scale of the two remaining axes sets the radius, and the axis itself scales the
        // height.
        const int axis = std::clamp(shape.direction, 0, 2);
        float across = std::max(component(scale, (axis + 1) % 3), component(scale, (axis + 2) % 3));
        float r = std::max(std::fabs(shape.radius) * across, kMinExtent);
        float h = std::fabs(shape.height) * component(scale, axis);
        if (!std::isfinite(r) || !std::isfinite(h)) return refuse("its radius or height is not finite");
        // The collider's height runs from tip to tip, Bullet's only between the centres of the end
        // caps: height 2 and radius 0.5 leave 1. A height below two radii leaves 0, which is a
        // sphere.
        float cylinder = std::max(0.0f, h - 2 * r);
        if (axis == 0) entry.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1) entry.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else entry.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return true;
    }
    case ColliderShape::ConvexMesh: {
        std::vector<Vector3> points;
        if (shape.vertices) points.reserve(shape.vertices->size());
        if (shape.vertices)
            for (const Vector3& v : *shape.vertices) points.push_back(Vector3::scale(v, entry.scale));
        if (const char* why = degenerateHull(points)) return refuse(why);
        auto hull = std::make_unique<btConvexHullShape>();
        // The false puts off the bounds, which would otherwise be worked out anew for each point;
        // recalcLocalAabb() does it once.
        for (const Vector3& p : points) hull->addPoint(toBt(p), false);
        hull->recalcLocalAabb();
        hull->setMargin(kShapeMargin);
        entry.shape = std::move(hull);
        return true;
    }
    case ColliderShape::TriangleMesh: {
        if (!shape.triangles || shape.triangles->empty()) return refuse("the mesh has no triangles");
        const auto& vertices = *shape.vertices;
        const auto& triangles = *shape.triangles;
        if (triangles.size() % 3 != 0) return refuse("the triangle list is not a multiple of three indices");
        for (const Vector3& v : vertices)
            if (!finite(v)) return refuse("a vertex is not finite");
        for (size_t i = 0; i < triangles.size(); i += 3) {
            int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            const int count = static_cast<int>(vertices.size());
            // Checked before the vertices are read below. With four vertices the indices run from
            // 0 to 3, and a single 4 refuses the whole mesh.
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count)
                return refuse("a triangle names a vertex that the mesh does not have");
            // Scaled first, so that triangles flattened by a scale of zero on one axis count as
            // having no area. The cross product is as long as twice the area; the limit on its
            // square, 1e-12, stands for an area of 5e-7.
            Vector3 pa = Vector3::scale(vertices[size_t(a)], entry.scale), pb = Vector3::scale(vertices[size_t(b)], entry.scale),
                    pc = Vector3::scale(vertices[size_t(c)], entry.scale);
            // Triangles without area only trouble the contact generation; they are left out.
            if (Vector3::cross(pb - pa, pc - pa).sqrMagnitude() < 1e-12f) continue;
            entry.meshIndices.insert(entry.meshIndices.end(), {a, b, c});
        }
        if (entry.meshIndices.empty()) return refuse("no triangle of the mesh has an area");
        entry.meshVertices.reserve(vertices.size() * 3);
        for (const Vector3& v : vertices) {
            Vector3 p = Vector3::scale(v, entry.scale);
            entry.meshVertices.insert(entry.meshVertices.end(), {p.x, p.y, p.z});
        }
        // Bullet reads both lists in place: they must not change or move while the shape lives, so
        // they are filled completely before their addresses are taken. Six indices make two
        // triangles; the strides are the bytes from one row of three values to the next.
        entry.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(entry.meshIndices.size() / 3), entry.meshIndices.data(), int(3 * sizeof(int)),
            static_cast<int>(vertices.size()), entry.meshVertices.data(), int(3 * sizeof(btScalar)));
        entry.shape = std::make_unique<btBvhTriangleMeshShape>(entry.meshArray.get(), true);
        return true;
    }
    }
    return refuse("its shape is of no known kind");
}

void PhysicsWorldImpl::build(ColliderEntry& entry) {
    using Role = ColliderEntry::Role;
    Collider& collider = *entry.collider;
    // It claims its body again below if it still may; a build that fails leaves the body free.
    if (entry.role == Role::Body && entry.body && entry.body->bodyCollider_ == &collider) entry.body->bodyCollider_ = nullptr;
    // Starts from a bare static entry, so that the early returns below leave no claim on a body
    // behind.
    entry.role = Role::Static;
    entry.body = nullptr;
    entry.dynamic = false;
    Transform* t = collider.transform();
    GameObject* object = collider.gameObject();
    const Vector3 position = t->position();
    const Quaternion rotation = t->rotation();
    const Vector3 scale = t->lossyScale();
    entry.layer = object->layer();
    if (!finite(position) || !finite(rotation) || !finite(scale)) {
        // One line per bad spell: the flag stays up until the transform is finite again, and
        // sync() then queues the entry for another build.
        if (!entry.poisoned)
            log::error("the transform of '{}' is not finite: its {} keeps out of the physics world until it is",
                       object->name(), collider.typeName());
        entry.poisoned = true;
        return;
    }
    entry.poisoned = false;
    entry.scale = scale;
    const ColliderShape shape = collider.shape();
    entry.center = shape.center;
    // A mesh collider waits quietly for its mesh.
    if (shape.vertices && shape.vertices->empty()) return;
    if (!makeShape(entry, shape, std::string(collider.typeName()).c_str())) return;
    entry.refused = false;

    Rigidbody* body = collider.attachedRigidbody();
    entry.trigger = collider.isTrigger();
    // A controller stays a controller whatever body it belongs to. Otherwise one collider on the
    // Rigidbody's own object becomes the simulated body and the rest follow it: on an object with
    // a box and a sphere, the first one built is Body and the other Follower, as are colliders on
    // child objects.
    if (dynamic_cast<CharacterController*>(&collider)) {
        entry.role = Role::Controller;
    } else if (body && body->gameObject() == object &&
               (body->bodyCollider_ == nullptr || body->bodyCollider_ == &collider)) {
        entry.role = Role::Body;
        entry.body = body;
    } else if (body) {
        entry.role = Role::Follower;
        entry.body = body;
    } else {
        entry.role = Role::Static;
    }

    const btTransform placed = placement(entry, position, rotation);
    if (entry.role == Role::Body) {
        const bool kinematic = body->isKinematic();
        // To Bullet a mass of zero means immovable, which suits a kinematic body. A dynamic one
        // gets at least 1e-7, or a mass of zero would freeze it.
        const btScalar mass = kinematic ? 0 : std::max(body->mass(), 1e-7f);
        btVector3 inertia(0, 0, 0);
        if (!kinematic && !entry.shape->isConcave()) entry.shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, entry.shape.get(), inertia);
        info.m_startWorldTransform = placed;
        auto rigid = std::make_unique<btRigidBody>(info);
        body->body_ = rigid.get();
        body->bodyCollider_ = &collider;
        entry.dynamic = !kinematic;
        if (kinematic) {
            rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet puts still bodies to sleep, but this one may be moved by its transform at any
            // time, so it is kept awake.
            rigid->setActivationState(DISABLE_DEACTIVATION);
        }
        entry.object = std::move(rigid);
    } else {
        entry.object = std::make_unique<btCollisionObject>();
        entry.object->setCollisionShape(entry.shape.get());
        entry.object->setWorldTransform(placed);
        if (entry.role == Role::Static) {
            entry.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            entry.object->setActivationState(ISLAND_SLEEPING);
        } else {
            entry.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            entry.object->setActivationState(DISABLE_DEACTIVATION);
        }
    }
    // Contacts of a trigger are still found, and gatherPairs() reads them, but the solver pushes
    // nothing apart for them.
    if (entry.trigger)
        entry.object->setCollisionFlags(entry.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Set before the object joins the world: entryOf() leads from Bullet's object back to the
    // entry, and the pair filter can need that during the joining.
    entry.object->setUserPointer(&entry);
    entry.mayOverlap = true;
    entry.placedPosition = position;
    entry.placedRotation = rotation;
    if (auto* rigid = btRigidBody::upcast(entry.object.get())) {
        world->addRigidBody(rigid);
        // After joining: the world gives every body its gravity then.
        body->changed();
        rigid->setLinearVelocity(toBt(body->velocity_));
        rigid->setAngularVelocity(toBt(body->angularVelocity_));
    } else {
        world->addCollisionObject(entry.object.get());
    }
}

// ---- the step ----

void PhysicsWorld::step(float seconds) {
    PhysicsWorldImpl& impl = *impl_;
    // A step from inside a callback would change the pair lists under the delivery that called it.
    // The comparison is written so that NaN is turned away along with zero and negative times.
    if (impl.delivering || !(seconds > 0)) return;
    if (impl.takeLayerMatrix())
        for (auto& entry : impl.entries) impl.markDirty(*entry);
    impl.flush();
    impl.sync(seconds);
    // A second time, for the entries that sync() found with a new layer or scale or with no object
    // yet.
    impl.flush();
    // The solver changes these speeds, and callbacks report how fast the bodies met, so they are
    // noted before it runs.
    for (auto& entry : impl.entries)
        if (entry->dynamic)
            if (auto* body = btRigidBody::upcast(entry->object.get())) entry->velocityBefore = fromBt(body->getLinearVelocity());
    // No substeps: Bullet advances once by exactly the given time and keeps no remainder for the
    // next call.
    impl.world->stepSimulation(seconds, 0);
    // Transforms are written before the callbacks, so that these read the positions after the
    // step.
    impl.writeBack();
    impl.gatherPairs();
    impl.deliver();
    impl.flush();
}

void PhysicsWorldImpl::sync(float seconds) {
    using Role = ColliderEntry::Role;
    for (auto& owned : entries) {
        ColliderEntry& entry = *owned;
        Transform* t = entry.collider->transform();
        Rigidbody* body = entry.role == Role::Body ? entry.body : nullptr;
        if (body && entry.object) {
            // Moves asked for by movePosition/moveRotation take the transform with them.
            if (body->targetPosition_) t->setPosition(*body->targetPosition_);
            if (body->targetRotation_) t->setRotation(*body->targetRotation_);
        }
        const Vector3 position = t->position();
        const Quaternion rotation = t->rotation();
        const Vector3 scale = t->lossyScale();
        if (!finite(position) || !finite(rotation) || !finite(scale)) {
            if (!entry.poisoned)
                log::error("the transform of '{}' is not finite: its {} stays where the physics world last placed it",
                           entry.collider->gameObject()->name(), entry.collider->typeName());
            entry.poisoned = true;
            if (body) body->targetPosition_.reset(), body->targetRotation_.reset();
            continue;
        }
        entry.poisoned = false;
        if (!entry.object) {
            // An entry with neither an object nor a refusal is waiting for something, such as a
            // mesh or a finite transform, so it is tried again at each step.
            if (!entry.refused) markDirty(entry);
            continue;
        }
        // The scale is baked into the shape and the layer decides which pairs Bullet keeps, so a
        // change of either needs a rebuild.
        if (entry.layer != entry.collider->gameObject()->layer() || !(scale == entry.scale)) {
            markDirty(entry);
            continue;
        }
        const bool moved = !(position == entry.placedPosition) || !(rotation == entry.placedRotation);
        if (!moved) {
            if (body) body->targetPosition_.reset(), body->targetRotation_.reset();
            continue;
        }
        const btTransform placed = placement(entry, position, rotation);
        if (auto* rigid = btRigidBody::upcast(entry.object.get()); rigid && entry.role == Role::Body) {
            if (!entry.dynamic && (body->targetPosition_ || body->targetRotation_)) {
                // A kinematic move sweeps: the solver sees the speed it moves at.
                rigid->setLinearVelocity(toBt((Vector3(placed.getOrigin().x(), placed.getOrigin().y(),
                                                       placed.getOrigin().z()) -
                                               fromBt(rigid->getWorldTransform().getOrigin())) /
                                              seconds));
            }
            rigid->setWorldTransform(placed);
            rigid->setInterpolationWorldTransform(placed);
            rigid->activate(true);
            body->targetPosition_.reset();
            body->targetRotation_.reset();
        } else {
            entry.object->setWorldTransform(placed);
            // The bounds of resting objects are not refreshed by the step, so without this the
            // static collider would still be looked for at its old place.
            if (entry.role == Role::Static) world->updateSingleAabb(entry.object.get());
        }
        entry.placedPosition = position;
        entry.placedRotation = rotation;
    }
}

void PhysicsWorldImpl::writeBack() {
    for (auto& owned : entries) {
        ColliderEntry& entry = *owned;
        // A sleeping body has not moved, and kinematic bodies, followers and controllers take
        // their place from the transform, not the other way round.
        if (!entry.dynamic || !entry.object || !entry.object->isActive()) continue;
        const btTransform& w = entry.object->getWorldTransform();
        const Quaternion rotation = fromBt(w.getRotation());
        // placement() backwards: origin (10, 1, 0) with scale (2, 2, 2), centre (0, 0.5, 0) and no
        // rotation gives the position (10, 0, 0) again.
        const Vector3 position = fromBt(w.getOrigin()) - rotation * Vector3::scale(entry.scale, entry.center);
        Transform* t = entry.collider->transform();
        t->setPosition(position);
        t->setRotation(rotation);
        // What the transform holds after its own rounding, so that the next step sees no move.
        entry.placedPosition = t->position();
        entry.placedRotation = t->rotation();
    }
}

void PhysicsWorldImpl::gatherPairs() {
    touching.clear();
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        // Bullet keeps a manifold for two objects whose bounds overlap, so having one does not yet
        // mean touching.
        if (points == 0) continue;
        ColliderEntry* e0 = entryOf(manifold->getBody0());
        ColliderEntry* e1 = entryOf(manifold->getBody1());
        if (!e0 || !e1 || !e0->alive || !e1->alive) continue;
        const bool trigger = e0->trigger || e1->trigger;
        const float limit = trigger ? 0.0f : kTouchDistance;
        bool touches = false;
        for (int p = 0; p < points && !touches; ++p) touches = manifold->getContactPoint(p).getDistance() <= limit;
        if (!touches) continue;
        ContactPair pair;
        pair.key = pairKey(*e0, *e1);
        // The older collider is always side a, whatever order Bullet uses, so entered[] keeps
        // meaning the same side from step to step.
        pair.a = e0->serial < e1->serial ? e0 : e1;
        pair.b = e0->serial < e1->serial ? e1 : e0;
        pair.manifold = manifold;
        pair.trigger = trigger;
        touching.push_back(pair);
    }
    // Sorted by key like the pairs of the last step, which lets the loop below walk both lists
    // once.
    std::sort(touching.begin(), touching.end(), [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
    touching.erase(std::unique(touching.begin(), touching.end(),
                               [](const ContactPair& x, const ContactPair& y) { return x.key == y.key; }),
                   touching.end());
    // What began, went on and ended, against the pairs of the last step.
    exiting.clear();
    // A merge of two sorted lists. With keys 1, 3, 5 before and 3, 4 now: 1 is passed and exits, 3
    // is in both and stays, 4 is new and enters, and 5 is left over at the end and exits.
    size_t before = 0;
    for (ContactPair& now : touching) {
        while (before < pairs.size() && pairs[before].key < now.key) {
            if (!pairs[before].closed) exiting.push_back(pairs[before]);
            ++before;
        }
        const bool same = before < pairs.size() && pairs[before].key == now.key;
        if (same && !pairs[before].closed && pairs[before].trigger == now.trigger) {
            now.fresh = false;
            now.entered[0] = now.entered[1] = true;
        } else {
            // A collider that became a trigger, or stopped being one, ends the old kind of
            // contact and begins the other.
            if (same && !pairs[before].closed) exiting.push_back(pairs[before]);
            now.fresh = true;
        }
        if (same) ++before;
    }
    for (; before < pairs.size(); ++before)
        if (!pairs[before].closed) exiting.push_back(pairs[before]);
    // The pair may no longer have a manifold in Bullet, so an exit carries no contact points and a
    // zero impulse.
    for (ContactPair& gone : exiting) gone.manifold = nullptr;
    pairs.swap(touching);
}

void PhysicsWorldImpl::deliver() {
    ++delivering;
    // Exits come before enters and stays, so a collider that turned into a trigger ends its old
    // contact before the new one begins.
    for (size_t i = 0; i < exiting.size(); ++i)
        if (!exiting[i].closed) closePair(exiting[i]);
    // Closed is tested on each round, because a hook for one pair may withdraw a collider and so
    // close pairs further on.
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].closed) continue;
        deliverPair(pairs[i], pairs[i].fresh ? 0 : 1);
    }
    --delivering;
    for (ContactPair& pair : pairs) pair.manifold = nullptr;  // Bullet may drop them from now on
    std::erase_if(pairs, [](const ContactPair& pair) { return pair.closed; });
}

void PhysicsWorldImpl::closePair(ContactPair& pair) {
    // Set before the hooks run: if one of them withdraws a collider of this pair, the exit is not
    // delivered a second time.
    pair.closed = true;
    pair.manifold = nullptr;
    deliverPair(pair, 2);
}

Vector3 PhysicsWorldImpl::velocityOf(const ColliderEntry& entry) const {
    // Dynamic bodies answer with their speed from before the solver ran. Static colliders,
    // kinematic bodies and followers count as still.
    if (entry.dynamic) return entry.velocityBefore;
    if (entry.role == ColliderEntry::Role::Controller)
        return static_cast<const CharacterController*>(entry.collider)->velocity();
    return {};
}

Collision& PhysicsWorldImpl::recordFor(const ContactPair& pair, bool sideA) {
    // One record per nesting level, so that an exit raised inside a callback does not overwrite
    // what that callback is reading. deliver() and deliverPair() have raised the count to 2, which
    // gives records[1]; a withdraw() inside the callback raises it to 4 and gives records[3]. The
    // list holds pointers, so growing it moves no record.
    const size_t depth = size_t(std::max(delivering - 1, 0));
    while (records.size() <= depth) records.push_back(std::make_unique<Collision>());
    Collision& record = *records[depth];
    const ColliderEntry& self = sideA ? *pair.a : *pair.b;
    const ColliderEntry& other = sideA ? *pair.b : *pair.a;
    record.collider = other.collider;
    record.colliderRef = ObjectRef<Collider>(other.collider);
    record.rigidbody = other.collider->attachedRigidbody();
    record.rigidbodyRef = ObjectRef<Rigidbody>(record.rigidbody);
    record.relativeVelocity = velocityOf(other) - velocityOf(self);
    record.impulse = {};
    record.contacts.clear();
    if (const btPersistentManifold* manifold = pair.manifold) {
        const bool selfIsBody0 = manifold->getBody0() == self.object.get();
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            if (point.getDistance() > kTouchDistance) continue;
            // Bullet's normal points from body 1 toward body 0.
            Vector3 normal = fromBt(point.m_normalWorldOnB);
            // Turned for the side that is body 1, so that the normal points toward the receiver
            // for both.
            if (!selfIsBody0) normal = -normal;
            ContactPoint contact;
            // Halfway between the two surfaces: shapes that overlap from height 0.98 to 1.00 meet
            // at 0.99, with a separation of -0.02.
            contact.point = (fromBt(point.getPositionWorldOnA()) + fromBt(point.getPositionWorldOnB())) * 0.5f;
            contact.normal = normal;
            contact.thisCollider = self.collider;
            contact.otherCollider = other.collider;
            contact.separation = point.getDistance();
            contact.thisColliderRef = ObjectRef<Collider>(self.collider);
            contact.otherColliderRef = record.colliderRef;
            // Impulses along the normal only; friction is not part of the sum. Two contacts of 3
            // each with normal (0, 1, 0) give (0, 6, 0).
            record.impulse += normal * point.getAppliedImpulse();
            record.contacts.push_back(std::move(contact));
        }
    }
    return record;
}

void PhysicsWorldImpl::deliverPair(ContactPair& pair, int kind) {
    static constexpr const char* kTriggerHooks[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
    static constexpr const char* kCollisionHooks[] = {"onCollisionEnter", "onCollisionStay", "onCollisionExit"};
    for (int side = 0; side < 2; ++side) {
        ColliderEntry* self = side == 0 ? pair.a : pair.b;
        ColliderEntry* other = side == 0 ? pair.b : pair.a;
        auto valid = [&] {
            // An exit reaches both sides whatever happens meanwhile; enters and stays stop as soon
            // as either collider leaves (its leaving has delivered the exits).
            return kind == 2 || (self->alive && other->alive && !pair.closed);
        };
        // An exit goes only to a side that was told of the enter. If the first side's enter hook
        // removes a collider, the second side hears neither.
        if (kind == 2 && !pair.entered[side]) continue;
        if (!valid()) return;
        // Before the hooks, so that if one of them ends the contact, this side still gets the exit
        // that belongs to its enter.
        if (kind == 0) pair.entered[side] = true;
        GameObject& object = *self->collider->gameObject();
        Collider& otherCollider = *other->collider;
        if (pair.trigger) {
            forEachComponent(object, kTriggerHooks[kind], [&](Component& c) {
                if (kind == 0) c.onTriggerEnter(otherCollider);
                else if (kind == 1) c.onTriggerStay(otherCollider);
                else c.onTriggerExit(otherCollider);
            }, valid);
        } else {
            ++delivering;  // a record of its own for callbacks that run inside these
            Collision& record = recordFor(pair, side == 0);
            forEachComponent(object, kCollisionHooks[kind], [&](Component& c) {
                if (kind == 0) c.onCollisionEnter(record);
                else if (kind == 1) c.onCollisionStay(record);
                else c.onCollisionExit(record);
            }, valid);
            --delivering;
        }
    }
}

Bounds PhysicsWorld::boundsOf(const Collider& collider) const {
    const ColliderEntry* entry = PhysicsWorldImpl::entryOf(collider);
    // Without an object in the world the answer is an empty box at the transform's position.
    // Otherwise it is where Bullet last had the shape; a transform moved since then shows up after
    // the next step.
    if (!entry || !entry->object) return Bounds(collider.transform()->position(), {});
    btVector3 lo, hi;
    entry->shape->getAabb(entry->object->getWorldTransform(), lo, hi);
    return Bounds::fromMinMax(fromBt(lo), fromBt(hi));
}

// ---- queries ----

namespace {

struct RayFilter {
    const PhysicsWorldImpl* impl;
    int mask;
    bool triggers;
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, RayFilter f) : ClosestRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.impl->seen(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter.mask,
                                 filter.triggers, nullptr);
    }
    RayFilter filter;
};

struct AllRays : btCollisionWorld::AllHitsRayResultCallback {
    AllRays(const btVector3& from, const btVector3& to, RayFilter f) : AllHitsRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.impl->seen(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter.mask,
                                 filter.triggers, nullptr);
    }
    RayFilter filter;
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, RayFilter f) : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.impl->seen(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter.mask,
                                 filter.triggers, nullptr);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // Returning the closest fraction so far leaves the search as it was, so a hit further
        // along can still be found.
        if (result.m_hitFraction <= 0) return m_closestHitFraction;  // started inside: not a hit
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    RayFilter filter;
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    explicit Overlaps(RayFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.impl->seen(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter.mask,
                                 filter.triggers, nullptr);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > 0) return 0;
        // Bullet may pass the probe as either side, so the other one is picked by comparison.
        const btCollisionObject* other = a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        if (ColliderEntry* entry = PhysicsWorldImpl::entryOf(other))
            if (std::find(found.begin(), found.end(), entry->collider) == found.end()) found.push_back(entry->collider);
        return 0;
    }
    RayFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<Collider*> found;
};

RaycastHit hitOf(const btCollisionObject* object, Vector3 point, Vector3 normal, float distance) {
    RaycastHit hit;
    hit.point = point;
    hit.normal = normal.normalized();
    hit.distance = distance;
    if (ColliderEntry* entry = PhysicsWorldImpl::entryOf(object)) hit.colliderRef = ObjectRef<Collider>(entry->collider);
    return hit;
}

// The ray's length: what was asked, within the world's limit; negative or NaN reads as zero.
float rayLength(float maxDistance) {
    return maxDistance > 0 ? std::min(maxDistance, PhysicsWorld::kMaxQueryDistance) : 0.0f;
}

}  // namespace

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers) {
    const Vector3 dir = direction.normalized();
    const float length = rayLength(maxDistance);
    // The direction may have any length except zero. When the ray is turned away, as when it meets
    // nothing, hit is left as the caller had it.
    if (dir.sqrMagnitude() == 0 || length == 0 || !finite(origin)) return false;
    // Colliders queued since the last step are built first, unless callbacks are running.
    // Transforms moved since then are not brought in before the next step(), so the ray meets such
    // colliders at their old place.
    impl_->flush();
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    ClosestRay callback(from, to, {impl_.get(), layerMask, impl_->hitsTriggers(triggers)});
    impl_->world->rayTest(from, to, callback);
    if (!callback.hasHit()) return false;
    hit = hitOf(callback.m_collisionObject, fromBt(callback.m_hitPointWorld), fromBt(callback.m_hitNormalWorld),
                callback.m_closestHitFraction * length);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    const Vector3 dir = direction.normalized();
    const float length = rayLength(maxDistance);
    if (dir.sqrMagnitude() == 0 || length == 0 || !finite(origin)) return hits;
    impl_->flush();
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    AllRays callback(from, to, {impl_.get(), layerMask, impl_->hitsTriggers(triggers)});
    impl_->world->rayTest(from, to, callback);
    for (int i = 0; i < callback.m_collisionObjects.size(); ++i)
        hits.push_back(hitOf(callback.m_collisionObjects[i], fromBt(callback.m_hitPointWorld[i]),
                             fromBt(callback.m_hitNormalWorld[i]), callback.m_hitFractions[i] * length));
    // Bullet reports the hits in no useful order, so they are sorted from near to far.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return hits;
}

bool PhysicsWorld::sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                              int layerMask, QueryTriggerInteraction triggers) {
    const Vector3 dir = direction.normalized();
    const float length = rayLength(maxDistance);
    if (dir.sqrMagnitude() == 0 || length == 0 || !finite(origin) || !(radius > 0) || !std::isfinite(radius))
        return false;
    impl_->flush();
    btSphereShape ball(radius);
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * length));
    ClosestSweep callback(from.getOrigin(), to.getOrigin(), {impl_.get(), layerMask, impl_->hitsTriggers(triggers)});
    impl_->world->convexSweepTest(&ball, from, to, callback);
    if (!callback.hasHit()) return false;
    // The distance is how far the centre travels, the point is where the surfaces touch: a ball of
    // radius 1 sent 10 down from height 6 onto a floor at 0 has the fraction 0.5, the distance 5
    // and a point at height 0.
    hit = hitOf(callback.m_hitCollisionObject, fromBt(callback.m_hitPointWorld), fromBt(callback.m_hitNormalWorld),
                callback.m_closestHitFraction * length);
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vector3 center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) return {};
    impl_->flush();
    btSphereShape ball(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&ball);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    Overlaps callback({impl_.get(), layerMask, impl_->hitsTriggers(triggers)});
    callback.probe = &probe;
    impl_->world->contactTest(&probe, callback);
    // The list is a member of callback, which a plain return would copy; the move hands it over.
    return std::move(callback.found);
}

std::vector<Collider*> PhysicsWorld::overlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                                int layerMask, QueryTriggerInteraction triggers) {
    const Vector3 half = absolute(halfExtents);
    if (!finite(center) || !finite(half) || !finite(orientation)) return {};
    impl_->flush();
    // Extents of zero are lifted as in makeShape(), so half-extents of (0, 1, 1) still test a slab
    // 0.0002 thick.
    btBoxShape box(toBt(Vector3{std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)}));
    box.setMargin(std::min({kShapeMargin, std::max(half.x, kMinExtent), std::max(half.y, kMinExtent),
                            std::max(half.z, kMinExtent)}));
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(btTransform(toBt(orientation.normalized()), toBt(center)));
    Overlaps callback({impl_.get(), layerMask, impl_->hitsTriggers(triggers)});
    callback.probe = &probe;
    impl_->world->contactTest(&probe, callback);
    return std::move(callback.found);
}

int PhysicsWorld::moveController(CharacterController& controller, Vector3 motion) {
    return impl_->moveController(controller, motion);
}

}  // namespace engine
