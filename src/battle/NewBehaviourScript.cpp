/*
 * Turns its object toward a target every frame and reports contacts to the error log. The turning
 * needs a target; the contact hooks work without one.
 */
#include "battle/NewBehaviourScript.h"

#include "battle/LocalRotation.h"
#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace quillmoor {

void NewBehaviourScript::update() {
    auto* aim = target.get();
    if (!aim) return;
    const engine::Vector3 forward = transform()->rotation() * engine::Vector3{0, 0, 1};
    // Positive when the target lies to the right: facing along z with the target 2 units toward x
    // gives 2, so the turn is by a positive angle. Within 0.1 either way the object stands still,
    // which avoids swinging back and forth across the line.
    const float s = engine::Vector3::cross(forward, aim->position() - transform()->position()).y;
    const float dt = gameObject()->scene().time().deltaTime();
    if (s > 0.1f) rotateAboutLocalAxis(*transform(), {0, 1, 0}, rotateSpeed * dt);
    else if (s < -0.1f) rotateAboutLocalAxis(*transform(), {0, 1, 0}, -rotateSpeed * dt);
}

void NewBehaviourScript::onTriggerEnter(engine::Collider& other) {
    engine::log::error("enter tizi");
    if (other.gameObject() && other.gameObject()->name() == "player1") engine::log::error("enter tizi");
}

void NewBehaviourScript::onCollisionEnter(const engine::Collision&) { engine::log::error("enter collision"); }

void NewBehaviourScript::onControllerColliderHit(const engine::ControllerColliderHit& hit) {
    engine::log::error("enter OnControllerColliderHit({:.1f}, {:.1f}, {:.1f})", hit.point.x, hit.point.y, hit.point.z);
}

}  // namespace quillmoor
