#pragma once
// After-image settings of a unit, for the scripts, and the step that turns a copy of the unit's
// pose into a fading after-image (InitFadeInObj). It makes no after-images on its own.
#include "engine/base/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Component.h"

#include <vector>

namespace quillmoor {

class CAfterimage : public engine::Component {
    QM_COMPONENT(CAfterimage)
public:
    bool isValid = false;
    float interval = 0.1f;
    float lifeCycle = 2;
    float lastCombinedTime = 0;
    // Found before the first frame on the object and its active descendants.
    std::vector<engine::ObjectRef<engine::MeshFilter>> meshFilters;
    std::vector<engine::ObjectRef<engine::MeshRenderer>> meshRenderers;
    std::vector<engine::ObjectRef<engine::SkinnedMeshRenderer>> skinedMeshRenderers;

    // Hides `go` and keeps it out of saved scenes (hide flags 61), places it at the world
    // position and rotation, and lets it fade out over `lifeCycle` seconds.
    void InitFadeInObj(engine::GameObject* go, engine::Vector3 position, engine::Quaternion rotation, float lifeCycle);

protected:
    void start() override;
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
