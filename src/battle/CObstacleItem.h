#pragma once
// Marks an obstacle object of the battle scene; it has no fields and no behaviour.
#include "engine/scene/Component.h"

namespace quillmoor {

class CObstacleItem : public engine::Component {
    QM_COMPONENT(CObstacleItem)
protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
