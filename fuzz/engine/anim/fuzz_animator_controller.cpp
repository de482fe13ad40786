// Animator controllers come from bundles made by content makers: any bytes must either be
// refused with a reason or give a controller that an animator plays without a fault, whatever
// its parameters are set to.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Engine engine;
    std::string error;
    auto controller =
        engine::AnimatorController::fromJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", error);
    if (!controller) {
        if (error.empty()) std::abort();
        return 0;
    }
    engine::GameObject* object = engine::GameObject::create(engine.scene(), "Fuzzed");
    auto* animator = object->addComponent<engine::Animator>();
    animator->setController(controller);
    for (int step = 0; step < 8; ++step) {
        for (const engine::AnimatorParameter& p : controller->parameters) {
            switch (p.type) {
            case engine::AnimatorParameterType::Float: animator->setFloat(p.name, static_cast<float>(step)); break;
            case engine::AnimatorParameterType::Int: animator->setInteger(p.hash, step); break;
            case engine::AnimatorParameterType::Bool: animator->setBool(p.name, step & 1); break;
            case engine::AnimatorParameterType::Trigger: animator->setTrigger(p.name); break;
            }
        }
        animator->advanceAnimation(0.3f);
        for (int l = 0; l < animator->layerCount(); ++l) {
            animator->currentStateInfo(l);
            animator->nextStateInfo(l);
            animator->currentClipInfo(l);
        }
    }
    engine.scene().destroyImmediate(object);
    return 0;
}
