#pragma once
// On each activation moves its object in a straight line from the local position `pos1` to
// `pos2` in `duration` seconds, ending exactly on `pos2`. A duration of 0 or less ends on `pos2`
// in the first frame.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace quillmoor {

class CEnableMoveAnimation : public engine::Component {
    QM_COMPONENT(CEnableMoveAnimation)
public:
    engine::Vector3 pos1{0, 0, 0};
    engine::Vector3 pos2{0, 0, 0};
    float duration = 0;
    bool isPlayAnima = false;
    float speed = 0;
    engine::Vector3 dir{0, 0, 0};
    float timer = 0;

protected:
    void onEnable() override;
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
