/*
 * Stores and restores the link between renderers and lightmaps. A stored index is a position in
 * lightmapTexs, which SaveLightmap fills in the scene's order and awake installs in that same
 * order, so the list must not be reordered.
 */
#include "battle/PrefabLightmapData.h"

#include "battle/ComponentsBelow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace quillmoor {

void PrefabLightmapData::awake() {
    for (const auto& info : mRendererInfoList)
        if (auto* renderer = info.renderer.get()) {
            renderer->setLightmapIndex(info.lightmapIndex);
            renderer->setLightmapScaleOffset(info.lightmapOffsetScale);
        }
    // With no textures stored, the scene keeps its own lightmaps and mode.
    if (lightmapTexs.empty()) return;
    std::vector<engine::LightmapData> lightmaps;
    lightmaps.reserve(lightmapTexs.size());
    for (const auto& texture : lightmapTexs) lightmaps.push_back({texture, nullptr});
    auto& settings = engine::LightmapSettings::current();
    settings.mode = engine::LightmapSettings::Mode::NonDirectional;
    settings.lightmaps = std::move(lightmaps);
}

void PrefabLightmapData::SaveLightmap() {
    std::vector<RendererInfo> infos;
    // Inactive objects are included; an index of -1 marks a renderer without a lightmap.
    for (auto* renderer : componentsBelow<engine::MeshRenderer>(*gameObject(), false))
        if (renderer->lightmapIndex() != -1)
            infos.push_back({renderer, renderer->lightmapIndex(), renderer->lightmapScaleOffset()});
    mRendererInfoList = std::move(infos);
    lightmapTexs.clear();
    for (const auto& lightmap : engine::LightmapSettings::current().lightmaps) lightmapTexs.push_back(lightmap.lightmapColor);
}

}  // namespace quillmoor
