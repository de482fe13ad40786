/*
 * Collects a unit's mesh components and turns a given object into a fading after-image by
 * attaching CAfterimageFadeOut to it.
 */
#include "battle/CAfterimage.h"

#include "battle/CAfterimageFadeOut.h"
#include "battle/ComponentsBelow.h"
#include "engine/scene/GameObject.h"

namespace quillmoor {

void CAfterimage::start() {
    // Cleared first, so that running start() again would not list the same filters twice.
    meshFilters.clear();
    for (auto* filter : componentsBelow<engine::MeshFilter>(*gameObject(), true)) meshFilters.emplace_back(filter);
    skinedMeshRenderers.clear();
    for (auto* skinned : componentsBelow<engine::SkinnedMeshRenderer>(*gameObject(), true))
        skinedMeshRenderers.emplace_back(skinned);
}

void CAfterimage::InitFadeInObj(engine::GameObject* go, engine::Vector3 position, engine::Quaternion rotation,
                                float fadeLifeCycle) {
    if (!go) return;
    go->setHideFlags(engine::Object::HideAndDontSave);
    go->transform()->setPosition(position);
    go->transform()->setRotation(rotation);
    // lifeCycle can be set after the component is added because its update() reads it and its
    // start() does not.
    go->addComponent<CAfterimageFadeOut>()->lifeCycle = fadeLifeCycle;
}

}  // namespace quillmoor
