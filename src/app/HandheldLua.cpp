// The handheld's functions for scripts: Engine.Handheld. Bound by the shell, not the engine: the
// vibration goes to the shell's own vibrator class on the host, the same way CGameUtil.NativeShake
// does.
#include "app/CGameUtil.h"
#include "app/HandheldLua.h"
#include "engine/lua/ClassBinder.h"

namespace quillmoor {
namespace {

struct Handheld {
    // A short buzz, felt but not long enough to read as an alarm.
    static constexpr int kVibrationMilliseconds = 400;
};

}  // namespace

void registerHandheld(engine::LuaState& lua) {
    engine::ClassBinder<Handheld>(lua, "Handheld", "Engine")
        .staticFunction("vibrate", [] { CGameUtil::NativeShake(Handheld::kVibrationMilliseconds); });
}

}  // namespace quillmoor
