// Frame timing for scripts: Engine.Time (read-only but for the time scale and the frame rate).
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {
// Fetched from the running engine at each access, so no getter or setter below holds on to a Time
// of its own.
Time& time() { return bindings::runningEngine().time(); }
}  // namespace

void registerTime(LuaState& lua) {
    // Everything is static: scripts read the engine's one clock and need no instance. timeScale,
    // fixedDeltaTime and targetFrameRate have setters that write straight through to it; the
    // others have only a getter.
    ClassBinder<Time>(lua, "Time", "Engine")
        .fastStaticProperty("deltaTime", [] { return time().deltaTime(); })
        .fastStaticProperty("unscaledDeltaTime", [] { return time().unscaledDeltaTime(); })
        .fastStaticProperty("timeScale", [] { return time().timeScale(); }, [](float scale) { time().setTimeScale(scale); })
        .fastStaticProperty("time", [] { return time().time(); })
        .fastStaticProperty("unscaledTime", [] { return time().unscaledTime(); })
        .fastStaticProperty("fixedDeltaTime", [] { return time().fixedDeltaTime(); },
                        [](float step) { time().setFixedDeltaTime(step); })
        .fastStaticProperty("fixedTime", [] { return time().fixedTime(); })
        .staticProperty("frameCount", [] { return time().frameCount(); })
        .fastStaticProperty("targetFrameRate", [] { return time().targetFrameRate(); },
                        [](int fps) { time().setTargetFrameRate(fps); });
}

}  // namespace engine
