// Clips come from bundles made by content makers: any bytes must either be refused with a reason
// or give a clip whose every curve binds and samples without a fault, at any time in every wrap mode.
// The objects carry a renderer with a material and a colour field, so that field names (material
// properties, elements of colours) are read too.
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/AnimationClip.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Engine engine;
    static engine::GameObject* root = [] {
        engine::registerRenderTypes();
        engine::GameObject* r = engine::GameObject::create(engine.scene(), "Root");
        r->addComponent<engine::SpriteRenderer>();
        engine::GameObject* a = engine::GameObject::create(engine.scene(), "A");
        a->transform()->setParent(r->transform(), false);
        auto material = std::make_shared<engine::Material>();
        material->setFloat("_Rimpower", 1);
        material->setVector("_Wind", {1, 2, 3, 4});
        a->addComponent<engine::MeshRenderer>()->setSharedMaterial(material);
        return r;
    }();
    std::string error;
    auto clip = engine::AnimationClip::fromJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", error);
    if (!clip) {
        if (error.empty()) std::abort();
        return 0;
    }
    engine::AnimationBinding binding;
    binding.bind(*root, {clip.get()});
    engine::Pose pose = binding.makePose();
    for (float t : {-1.0f, 0.0f, 0.37f, clip->length(), clip->length() * 2.5f + 0.1f}) {
        float local = clip->wrapTime(t);
        if (std::isfinite(t) && !(local >= 0 && local <= clip->length())) std::abort();
        binding.sample(0, local, pose);
        binding.apply(pose);
    }
    engine::fireClipEvents(*clip, *root, 0, 3);
    return 0;
}
