// Frame timing for scripts: Engine.Time (read-only but for the time scale and the frame rate).
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {
Time& time() { return bindings::runningEngine().time(); }
}  // namespace

void registerTime(LuaState& lua) {
    ClassBinder<Time>(lua, "Time", "Engine")
        .staticProperty("deltaTime", [] { return time().deltaTime(); })
        .staticProperty("unscaledDeltaTime", [] { return time().unscaledDeltaTime(); })
        .staticProperty("timeScale", [] { return time().timeScale(); }, [](float scale) { time().setTimeScale(scale); })
        .staticProperty("time", [] { return time().time(); })
        .staticProperty("unscaledTime", [] { return time().unscaledTime(); })
        .staticProperty("fixedDeltaTime", [] { return time().fixedDeltaTime(); },
                        [](float step) { time().setFixedDeltaTime(step); })
        .staticProperty("fixedTime", [] { return time().fixedTime(); })
        .staticProperty("frameCount", [] { return time().frameCount(); })
        .staticProperty("targetFrameRate", [] { return time().targetFrameRate(); },
                        [](int fps) { time().setTargetFrameRate(fps); });
}

}  // namespace engine
