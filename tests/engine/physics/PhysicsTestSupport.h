#pragma once
// What the physics tests build worlds from: a component that writes down every contact event its
// object gets, and helpers that make colliders and bodies in one line.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::physicstest {

// Writes "triggerEnter Other", "collisionStay Other", "hit Other" ... in the order they come.
class Recorder : public Component {
    QM_COMPONENT(Recorder)
public:
    std::vector<std::string> events;
    std::vector<Collision> collisions;
    std::vector<ControllerColliderHit> hits;
    // Runs after recording, for tests that act inside a callback.
    std::function<void(const std::string& event)> then;

    void onTriggerEnter(Collider& other) override { note("triggerEnter", other); }
    void onTriggerStay(Collider& other) override { note("triggerStay", other); }
    void onTriggerExit(Collider& other) override { note("triggerExit", other); }
    void onCollisionEnter(const Collision& c) override { collisions.push_back(c); note("collisionEnter", *c.collider); }
    void onCollisionStay(const Collision& c) override { collisions.push_back(c); note("collisionStay", *c.collider); }
    void onCollisionExit(const Collision& c) override { collisions.push_back(c); note("collisionExit", *c.collider); }
    void onControllerColliderHit(const ControllerColliderHit& hit) override {
        hits.push_back(hit);
        note("hit", *hit.collider);
    }

    // The events since the last call.
    std::vector<std::string> take() { return std::exchange(events, {}); }

protected:
    unsigned frameHooks() const override { return 0; }

private:
    void note(const char* what, Collider& other) {
        std::string event = std::string(what) + " " + other.gameObject()->name();
        events.push_back(event);
        if (then) then(event);
    }
};

inline GameObject* object(Engine& engine, const char* name, Vector3 position) {
    GameObject* o = GameObject::create(engine.scene(), name);
    o->transform()->setPosition(position);
    return o;
}

inline BoxCollider* box(GameObject* o, Vector3 size, bool trigger = false) {
    auto* b = o->addComponent<BoxCollider>();
    b->setSize(size);
    b->setIsTrigger(trigger);
    return b;
}

inline SphereCollider* sphere(GameObject* o, float radius, bool trigger = false) {
    auto* s = o->addComponent<SphereCollider>();
    s->setRadius(radius);
    s->setIsTrigger(trigger);
    return s;
}

inline Rigidbody* body(GameObject* o, bool kinematic) {
    auto* r = o->addComponent<Rigidbody>();
    r->setIsKinematic(kinematic);
    return r;
}

}  // namespace engine::physicstest
