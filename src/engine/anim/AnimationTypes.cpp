#include "engine/anim/AnimationTypes.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationAssets.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"

#include <functional>
#include <string_view>

namespace engine {

namespace {

// A template's number for an enumeration that ends at `last`: a number outside it is refused
// with an error line naming the field, and the value stays.
template <class C, class E, class Set>
std::function<void(C&, int)> enumSetter(std::string_view field, E last, Set set) {
    return [field, last, set](C& c, int value) {
        if (value < 0 || value > static_cast<int>(last))
            return log::error("{}: {} is not one of 0 to {}", field, value, static_cast<int>(last));
        set(c, static_cast<E>(value));
    };
}

}  // namespace

void registerAnimationTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    AnimationAssets::registerLoaders();
    auto& r = ComponentRegistry::instance();
    r.add<Animator>("Animator")
        .field("controller", &Animator::controllerName, &Animator::setControllerName)
        .field("speed", &Animator::speed)
        .field<int>("updateMode", [](const Animator& a) { return static_cast<int>(a.updateMode); },
                    enumSetter<Animator>("Animator updateMode", AnimatorUpdateMode::AnimatePhysics,
                                         [](Animator& a, AnimatorUpdateMode mode) { a.updateMode = mode; }));
    r.add<Animation>("Animation")
        .field("clips", &Animation::clipNames, &Animation::setClipNames)
        .field("playAutomatically", &Animation::playAutomatically)
        .field<int>("wrapMode", [](const Animation& a) { return static_cast<int>(a.wrapMode()); },
                    enumSetter<Animation>("Animation wrapMode", AnimationWrapMode::ClampForever,
                                          [](Animation& a, AnimationWrapMode mode) {
                                              // Fields apply in name order: the template's clips are in already.
                                              a.setWrapMode(mode);
                                              for (const auto& state : a.states()) state->wrapMode = mode;
                                          }));
}

}  // namespace engine
