#pragma once
// Baked lighting kept with an object template: when the object is created, its renderers get
// back their lightmap index and scale-offset and its lightmaps become the scene's (in the
// non-directional mode). SaveLightmap captures both from the object and the scene as they are.
#include "engine/base/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillmoor {

class PrefabLightmapData : public engine::Component {
    QM_COMPONENT(PrefabLightmapData)
public:
    struct RendererInfo {
        engine::ObjectRef<engine::Renderer> renderer;
        int32_t lightmapIndex = -1;
        engine::Vector4 lightmapOffsetScale{1, 1, 0, 0};
    };

    std::vector<std::shared_ptr<engine::Texture2D>> lightmapTexs;
    std::vector<RendererInfo> mRendererInfoList;

    void SaveLightmap();

protected:
    void awake() override;
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
