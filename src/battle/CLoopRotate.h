#pragma once
// Spins its object about a configured axis of its own at `speed` degrees per second.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace quillmoor {

class CLoopRotate : public engine::Component {
    QM_COMPONENT(CLoopRotate)
public:
    engine::Vector3 axis{0, 0, 0};
    float speed = 0;

protected:
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
