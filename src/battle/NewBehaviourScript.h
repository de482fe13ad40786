#pragma once
// A test component: turns about its own up axis toward `target` at `rotateSpeed` degrees per
// second, and logs its trigger, collision and controller contacts.
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace quillmoor {

class NewBehaviourScript : public engine::Component {
    QM_COMPONENT(NewBehaviourScript)
public:
    float angles = 90;  // not used
    engine::ObjectRef<engine::Transform> target;
    float rotateSpeed = 30;

    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onControllerColliderHit(const engine::ControllerColliderHit& hit) override;

protected:
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
