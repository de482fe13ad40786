// 200 units, each a character controller with a trigger capsule around it, walking among 500
// static boxes (every tenth a trigger): one physics step with the units' moves and the contact
// events, against Bullet stepping the same world with the same moves made by plain sweeps and no
// event delivery (our overhead). A unit turns a quarter when it walks into something. Heap
// allocations per step at steady state are counted by the allocation counter.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

// The three sizes and the step are shared by both benchmarks, so a change here alters both worlds
// alike. One step moves a unit 3 * 0.02 = 0.06.
constexpr int kUnits = 200;
constexpr int kBoxes = 500;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 3;

// Boxes on a 25 x 20 grid, 4 apart; units start between them, heading along x or z.
Vector3 boxAt(int i) { return {float(i % 25) * 4.0f, 1, float(i / 25) * 4.0f}; }
Vector3 unitAt(int i) { return {float(i % 20) * 5.0f + 2, 1, float(i / 20) * 8.0f + 2}; }
Vector3 headingOf(int i) { return i % 2 ? Vector3{1, 0, 0} : Vector3{0, 0, 1}; }
// Keeps the length, so the speed never changes: (1, 0, 0) becomes (0, 0, 1), then (-1, 0, 0), and
// the fourth turn restores the first heading.
Vector3 turned(Vector3 d) { return {-d.z, 0, d.x}; }
// Full edge lengths. Centred at y = 1, a box of height 2 stands from 0 to 2.
const Vector3 kBoxSize{1.5f, 2, 1.5f};

// What counts events: the units' and the boxes' contact hooks.
class Counter : public Component {
    QM_COMPONENT(Counter)
public:
    // Only ever grows; callers take the difference of two readings. Enter, stay and exit weigh the
    // same.
    int events = 0;
    void onTriggerEnter(Collider&) override { ++events; }
    void onTriggerStay(Collider&) override { ++events; }
    void onTriggerExit(Collider&) override { ++events; }

protected:
    // No bits set: the class overrides contact hooks only, and the benchmark steps the world
    // directly without running an engine frame.
    unsigned frameHooks() const override { return 0; }
};

void ourWorld(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& world = PhysicsWorld::of(engine);
    std::vector<Counter*> counters;
    for (int i = 0; i < kBoxes; ++i) {
        GameObject* o = GameObject::create(engine.scene(), "Box" + std::to_string(i));
        o->transform()->setPosition(boxAt(i));
        auto* box = o->addComponent<BoxCollider>();
        box->setSize(kBoxSize);
        box->setIsTrigger(i % 10 == 0);
        // Solid boxes get no counter, which leaves 50 trigger boxes and 200 units counting.
        if (i % 10 == 0) counters.push_back(o->addComponent<Counter>());
    }
    struct Unit {
        CharacterController* controller;
        Vector3 heading;
    };
    std::vector<Unit> units;
    for (int i = 0; i < kUnits; ++i) {
        GameObject* o = GameObject::create(engine.scene(), "Unit" + std::to_string(i));
        o->transform()->setPosition(unitAt(i));
        auto* capsule = o->addComponent<CapsuleCollider>();
        capsule->setRadius(0.6f);
        capsule->setIsTrigger(true);
        counters.push_back(o->addComponent<Counter>());
        units.push_back({o->addComponent<CharacterController>(), headingOf(i)});
    }
    auto frame = [&] {
        // All units move before the world steps. Only a hit on the sides turns a unit, and the new
        // heading first applies in the next frame.
        for (Unit& u : units)
            if (u.controller->move(u.heading * (kSpeed * kStep)) & CollidedSides) u.heading = turned(u.heading);
        world.step(kStep);
    };
    // 50 steps are one simulated second, run untimed so that first contacts and growing buffers
    // stay out of the figures.
    for (int i = 0; i < 50; ++i) frame();
    auto events = [&] {
        long total = 0;
        for (Counter* c : counters) total += c->events;
        return total;
    };
    // Read after the warm-up, whose events would otherwise be spread over the timed steps.
    const long before = events();
    allocationcounter::start();
    for (auto _ : state) frame();
    state.counters["allocs_per_step"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
    state.counters["events_per_step"] = static_cast<double>(events() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(ourWorld)->Unit(benchmark::kMicrosecond);

// The same world in Bullet alone: statics, kinematic capsules moved by one sweep each.
void bulletAlone(benchmark::State& state) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    // Bullet then refreshes the bounds of active objects only, sparing the sleeping boxes.
    // Whatever moves while asleep must have its bounds updated by hand.
    world.setForceUpdateAllAabbs(false);
    btBoxShape boxShape(btVector3(kBoxSize.x, kBoxSize.y, kBoxSize.z) * 0.5f);
    // Bullet's capsule height excludes the round ends: 1.0 + 2 * 0.5 and 0.8 + 2 * 0.6 both stand
    // 2 tall.
    btCapsuleShape controllerShape(0.5f, 1.0f);
    btCapsuleShape triggerShape(0.6f, 0.8f);
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    auto add = [&](btCollisionShape* shape, Vector3 at, int flags, int activation) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        o->setCollisionFlags(flags);
        o->setActivationState(activation);
        world.addCollisionObject(o.get());
        // The vector owns the object while the world holds a bare pointer. The returned pointer
        // survives the vector's growth, since only the unique_ptr moves.
        objects.push_back(std::move(o));
        return objects.back().get();
    };
    for (int i = 0; i < kBoxes; ++i)
        add(&boxShape, boxAt(i),
            btCollisionObject::CF_STATIC_OBJECT | (i % 10 == 0 ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0),
            ISLAND_SLEEPING);
    struct Unit {
        btCollisionObject* controller;
        btCollisionObject* trigger;
        Vector3 position, heading;
    };
    std::vector<Unit> units;
    for (int i = 0; i < kUnits; ++i) {
        Unit u{add(&controllerShape, unitAt(i), btCollisionObject::CF_KINEMATIC_OBJECT, DISABLE_DEACTIVATION),
               add(&triggerShape, unitAt(i), btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                   ISLAND_SLEEPING),
               unitAt(i), headingOf(i)};
        units.push_back(u);
    }
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        Sweep(const btVector3& from, const btVector3& to, const btCollisionObject* self)
            : ClosestConvexResultCallback(from, to), self(self) {}
        // Replaces the default group and mask test. Without the self check a sweep would hit the
        // capsule it starts in; skipping objects without contact response lets units walk through
        // triggers, while other controllers still block.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o != self && !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        const btCollisionObject* self;
    };
    auto frame = [&] {
        for (Unit& u : units) {
            Vector3 move = u.heading * (kSpeed * kStep);
            btVector3 from(u.position.x, u.position.y, u.position.z);
            btVector3 to = from + btVector3(move.x, move.y, move.z);
            Sweep sweep(from, to, u.controller);
            world.convexSweepTest(&controllerShape, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), sweep);
            // A blocked unit stays where it is for this step, even if part of the way was free.
            if (sweep.hasHit()) {
                u.heading = turned(u.heading);
            } else {
                u.position += move;
            }
            btTransform placed(btQuaternion::getIdentity(), btVector3(u.position.x, u.position.y, u.position.z));
            u.controller->setWorldTransform(placed);
            u.trigger->setWorldTransform(placed);
            // The trigger is flagged static and asleep, so the step would leave its bounds behind.
            // The controller never deactivates, and the step refreshes it.
            world.updateSingleAabb(u.trigger);
        }
        // Zero substeps makes Bullet take one step of exactly kStep instead of dividing the time
        // into its default 1/60 pieces.
        world.stepSimulation(kStep, 0);
    };
    for (int i = 0; i < 50; ++i) frame();
    allocationcounter::start();
    for (auto _ : state) frame();
    state.counters["allocs_per_step"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
    // The objects are destroyed before the world, which was declared earlier, and its destructor
    // still visits whatever is registered.
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(bulletAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
