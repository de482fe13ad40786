#pragma once
// An after-image copy that fades out and destroys itself: its mesh renderer's own material is
// drawn with "Pellam/EUnlitOutline", whose "_AlphaValue" is the seconds it has left; the object
// is destroyed in the first frame after `lifeCycle` seconds of game time. Without a mesh renderer
// or material it switches itself off and never destroys the object.
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <memory>

namespace quillmoor {

class CAfterimageFadeOut : public engine::Component {
    QM_COMPONENT(CAfterimageFadeOut)
public:
    float lifeCycle = 2;
    float startTime = 0;  // scaled game time when it started
    std::shared_ptr<engine::Material> mat;

protected:
    void start() override;
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
