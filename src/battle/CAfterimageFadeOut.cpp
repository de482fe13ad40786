/*
 * Fades by game time: start() notes the time and takes hold of the material, and update() writes
 * the remaining seconds into it until they run out.
 */
#include "battle/CAfterimageFadeOut.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace quillmoor {

void CAfterimageFadeOut::start() {
    startTime = static_cast<float>(gameObject()->scene().time().time());
    auto* renderer = gameObject()->getComponent<engine::MeshRenderer>();
    mat = renderer ? renderer->material() : nullptr;
    if (!mat) {
        setEnabled(false);
        return;
    }
    mat->setShaderName("Pellam/EUnlitOutline");
}

void CAfterimageFadeOut::update() {
    const float elapsed = static_cast<float>(gameObject()->scene().time().time()) - startTime;
    if (lifeCycle < elapsed) {
        gameObject()->scene().destroy(gameObject());
        return;
    }
    // With a lifeCycle of 2, half a second in writes 1.5. At exactly 2 seconds it writes 0, and
    // the object goes in the next frame that is later.
    if (mat) mat->setFloat("_AlphaValue", lifeCycle - elapsed);
}

}  // namespace quillmoor
