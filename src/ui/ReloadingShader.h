#pragma once
// Restarts a particle system each time its object is activated, so that an effect on a panel
// plays from its beginning whenever the panel is shown again.
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"

namespace quillmoor {

class ReloadingShader : public engine::Component {
    QM_COMPONENT(ReloadingShader)
public:
    engine::ObjectRef<engine::ParticleSystem> ps;

protected:
    void onEnable() override;
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
