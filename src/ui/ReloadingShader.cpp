/*
 * Stops the system before playing it on each activation; an unset ps does nothing.
 */
#include "ui/ReloadingShader.h"

namespace quillmoor {

void ReloadingShader::onEnable() {
    if (engine::ParticleSystem* system = ps.get()) {
        system->stop();
        system->play();
    }
}

}  // namespace quillmoor
