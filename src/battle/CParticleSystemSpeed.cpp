/*
 * Collects the particle systems once in start and sets their speed on request; systems added later
 * are not reached.
 */
#include "battle/CParticleSystemSpeed.h"

#include "battle/ComponentsBelow.h"
#include "engine/base/Log.h"

namespace quillmoor {

void CParticleSystemSpeed::start() {
    if (isInited) return;
    psArr.clear();
    for (auto* ps : componentsBelow<engine::ParticleSystem>(*gameObject(), true)) psArr.emplace_back(ps);
    isInited = true;
}

void CParticleSystemSpeed::SetSpeed(float n) {
    if (!isInited) {
        engine::log::error("粒子速度控制器未初始化");
        return;
    }
    for (const auto& ps : psArr)
        if (auto* system = ps.get()) system->setPlaybackSpeed(n);
}

}  // namespace quillmoor
