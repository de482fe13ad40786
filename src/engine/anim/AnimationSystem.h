#pragma once
// Advances every enabled animation component once a frame: in the frame's animation stage with
// scaled or unscaled time, or in each physics step with the fixed step, as the component asks.
// One handler per stage drives them all, on the engine that is current when the first of them
// is enabled (or a later engine, once the earlier one is gone).
#include <vector>

namespace engine {

class Engine;

enum class AnimatorUpdateMode { Normal, UnscaledTime, AnimatePhysics };

class AnimationPlayer {
public:
    virtual ~AnimationPlayer() = default;
    virtual AnimatorUpdateMode animationUpdateMode() const { return AnimatorUpdateMode::Normal; }
    // Moves on by `deltaSeconds` and writes the resulting pose.
    virtual void advanceAnimation(float deltaSeconds) = 0;
};

class AnimationSystem {
public:
    static void enlist(AnimationPlayer& player);
    static void withdraw(AnimationPlayer& player);
    // Runs one stage's players (what the stage handlers call).
    static void advance(bool physicsStep, float deltaSeconds);

private:
    static void attach(Engine& engine);
};

}  // namespace engine
