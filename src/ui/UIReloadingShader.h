#pragma once
// A slot for the particle system of a UI effect, set in the scene; it does nothing by itself
// (ReloadingShader is the one that restarts its system).
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"

namespace quillmoor {

class UIReloadingShader : public engine::Component {
    QM_COMPONENT(UIReloadingShader)
public:
    engine::ObjectRef<engine::ParticleSystem> ps;

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
