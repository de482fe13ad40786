#pragma once
// Before its first frame puts its object's sprite renderer on the sorting layer "Terrain"
// (`layer` 0) or "Default" (`layer` 1); other values leave the layer as it is.
#include "engine/scene/Component.h"

#include <cstdint>

namespace quillmoor {

class TerrainSortingLayer : public engine::Component {
    QM_COMPONENT(TerrainSortingLayer)
public:
    int32_t layer = 0;

protected:
    void start() override;
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
