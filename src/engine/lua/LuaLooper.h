#pragma once
// The script update pump: a component that drives the support library's frame events
// (Looper.onFrame/onLateFrame/onPhysicsStep handlers, Timer, Routine) from the engine's hooks,
// with the frame's scaled and unscaled delta time or the fixed step, and runs one step of the
// Lua garbage collector per frame, protected. Script errors (a finalizer's too) are logged; the
// pump carries on.
#include "engine/scene/Component.h"

#include <memory>

namespace engine {

class LuaState;
namespace detail {
struct StateAnchor;
}

class LuaLooper final : public Component {
    QM_COMPONENT(LuaLooper)

public:
    explicit LuaLooper(LuaState& state);

    // The data argument of the per-frame lua_gc(LUA_GCSTEP) (0: one basic step).
    void setGcStepSize(int size) { gcStepSize_ = size; }

protected:
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;

private:
    // Calls the support library's event function `ref` with up to two numbers.
    void fire(int ref, int count, double a, double b);

    LuaState* state_;
    std::shared_ptr<detail::StateAnchor> anchor_;  // tells whether the state is still open
    int gcStepSize_ = 0;
};

}  // namespace engine
