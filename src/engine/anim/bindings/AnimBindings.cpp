/*
 * Registers the animation component types at once and leaves the two families of script classes to
 * be bound when one of their names is first used.
 */
#include "engine/anim/bindings/AnimBindings.h"

#include "engine/anim/AnimationTypes.h"
#include "engine/lua/BindingRegistry.h"

namespace engine {

void addAnimBindings(BindingRegistry& registry) {
    registerAnimationTypes();
    // Each list must name what its function binds, so a class added there belongs here too.
    registry.addOnFirstUse("Engine.Animator",
                           {"Engine.Animator", "Engine.AnimatorStateInfo", "Engine.AnimatorClipInfo",
                            "Engine.AnimatorUpdateMode"},
                           registerAnimators);
    registry.addOnFirstUse("Engine.Animation, AnimationClip, AnimationState",
                           {"Engine.Animation", "Engine.AnimationClip", "Engine.AnimationState", "Engine.PlayMode",
                            "Engine.QueueMode", "Engine.AnimationBlendMode", "Engine.WrapMode"},
                           registerAnimation);
}

}  // namespace engine
