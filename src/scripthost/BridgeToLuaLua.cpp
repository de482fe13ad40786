// What scripts see of BridgeToLua: BridgeToLua.New() and the three static operations, each
// taking a sequence made by Tween.sequence() first; TweenTo's callback may be left out.
#include "scripthost/BridgeToLuaLua.h"
#include "engine/lua/ClassBinder.h"
#include "engine/tween/Tween.h"
#include "scripthost/BridgeToLua.h"

namespace quillmoor {

void registerBridgeToLua(engine::LuaState& lua) {
    engine::ClassBinder<BridgeToLua>(lua, "BridgeToLua")
        .constructor<>()
        .staticFunction("TweenTo", &BridgeToLua::TweenTo, {"seq", "start", "end", "time", "setter", "callback"})
        .staticFunction("TweenCallback", &BridgeToLua::TweenCallback, {"seq", "callback"})
        .staticFunction("TweenInterval", &BridgeToLua::TweenInterval, {"seq", "val"});
}

}  // namespace quillmoor
