#pragma once
// What scripts see of the animation types, under the module table "Engine": Animator with its
// state and clip information and update modes, and legacy Animation with its clips and states.
// Each family waits for its first use.
namespace engine {

class BindingRegistry;
class LuaState;

void registerAnimators(LuaState& lua);   // Animator, AnimatorStateInfo, AnimatorClipInfo, AnimatorUpdateMode
void registerAnimation(LuaState& lua);   // Animation, AnimationClip, AnimationState, PlayMode, QueueMode,
                                         // AnimationBlendMode, WrapMode

// Also registers the component types and bundle loaders, so templates and addComponent("Animator")
// work before any script uses the classes.
void addAnimBindings(BindingRegistry& registry);

}  // namespace engine
