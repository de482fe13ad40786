/*
 * Empties the trail on activation, keeping the renderer it finds for later activations.
 */
#include "battle/CEnableTrailRendererClear.h"

#include "engine/scene/GameObject.h"

namespace quillmoor {

void CEnableTrailRendererClear::onEnable() {
    if (!tr) tr = gameObject()->getComponent<engine::TrailRenderer>();
    if (auto* trail = tr.get()) trail->clear();
}

}  // namespace quillmoor
