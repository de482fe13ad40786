#pragma once
// Spins a bullet about a random axis of its own, one turn per second; each activation draws a
// new axis, so a pooled bullet spins differently on reuse.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace quillmoor {

class CBulletRotate : public engine::Component {
    QM_COMPONENT(CBulletRotate)
public:
    engine::Vector3 dir{0, 0, 0};

protected:
    void onEnable() override;
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
