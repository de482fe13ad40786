#pragma once
// On each activation sends copies of the child `WayChild` outward from its object in
// `DirectionWay` evenly spread headings (360 / DirectionWay whole degrees apart, starting at the
// object's own local y angle), 10 units a second for 3 seconds. The copies are made once, under
// `effectRoot`, and reused on later activations.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <cstdint>
#include <vector>

namespace quillmoor {

class EffectNWayMotion : public engine::Component {
    QM_COMPONENT(EffectNWayMotion)
public:
    int32_t DirectionWay = 8;
    engine::ObjectRef<engine::Transform> WayChild;
    float stopEffectsTime = 0;
    engine::ObjectRef<engine::GameObject> effectRoot;  // made as a child named "effectRoot" when unset
    std::vector<engine::ObjectRef<engine::Transform>> effectTransList;

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }

private:
    void buildWayMotion();
};

}  // namespace quillmoor
