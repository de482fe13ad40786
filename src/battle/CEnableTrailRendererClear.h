#pragma once
// On each activation clears its trail, so that a reused object does not draw a streak from its
// old place. Without a trail renderer set, it takes the one on its own object.
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Component.h"

namespace quillmoor {

class CEnableTrailRendererClear : public engine::Component {
    QM_COMPONENT(CEnableTrailRendererClear)
public:
    engine::ObjectRef<engine::TrailRenderer> tr;

protected:
    void onEnable() override;
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
