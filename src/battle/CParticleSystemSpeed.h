#pragma once
// Sets one playback speed on every particle system under its object: the active ones found
// before its first frame.
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"

#include <vector>

namespace quillmoor {

class CParticleSystemSpeed : public engine::Component {
    QM_COMPONENT(CParticleSystemSpeed)
public:
    std::vector<engine::ObjectRef<engine::ParticleSystem>> psArr;
    bool isInited = false;

    // Before the first frame: the error "粒子速度控制器未初始化", and nothing changes.
    void SetSpeed(float n);

protected:
    void start() override;
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
