/*
 * Chooses a sprite's sorting layer once, at start; an object without a sprite renderer is left
 * alone.
 */
#include "battle/TerrainSortingLayer.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace quillmoor {

void TerrainSortingLayer::start() {
    auto* sprite = gameObject()->getComponent<engine::SpriteRenderer>();
    if (!sprite) return;
    if (layer == 0) sprite->setSortingLayerName("Terrain");
    else if (layer == 1) sprite->setSortingLayerName("Default");
}

}  // namespace quillmoor
