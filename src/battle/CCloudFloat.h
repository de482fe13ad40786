#pragma once
// A cloud drifting around its start point: it waits as many seconds as its index among its
// siblings, then drifts in a random direction until it is `radius` away, pauses half a second,
// and drifts on roughly back toward its start (turned by up to 90 degrees either way).
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace quillmoor {

class CCloudFloat : public engine::Component {
    QM_COMPONENT(CCloudFloat)
public:
    enum State : int32_t { Waiting = 0, Drifting = 1, Pausing = 2 };

    float radius = 1;
    float speed = 5;
    int32_t state = Waiting;
    float timer = 0;
    engine::Vector3 dir{0, 0, 0};
    engine::Vector3 originPos{0, 0, 0};  // local position before the first frame

protected:
    void start() override;
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
