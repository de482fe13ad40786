#include "engine/anim/AnimationTypes.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationAssets.h"
#include "engine/anim/Animator.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerAnimationTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    AnimationAssets::registerLoaders();
    auto& r = ComponentRegistry::instance();
    r.add<Animator>("Animator")
        .field("controller", &Animator::controllerName, &Animator::setControllerName)
        .field("speed", &Animator::speed)
        .field("updateMode", &Animator::updateMode);
    r.add<Animation>("Animation")
        .field("clips", &Animation::clipNames, &Animation::setClipNames)
        .field("playAutomatically", &Animation::playAutomatically);
}

}  // namespace engine
