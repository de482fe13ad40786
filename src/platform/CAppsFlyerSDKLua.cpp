// What scripts see of CAppsFlyerSDK: static attribution events.
#include "engine/lua/ClassBinder.h"
#include "platform/CAppsFlyerSDK.h"
#include "platform/PlatformLua.h"

namespace quillmoor {

void registerCAppsFlyerSDK(engine::LuaState& lua) {
    engine::ClassBinder<CAppsFlyerSDK>(lua, "CAppsFlyerSDK")
        .componentClass()
        .staticFunction("InitSDK", &CAppsFlyerSDK::InitSDK)
        .staticFunction("afCustomEvent", &CAppsFlyerSDK::afCustomEvent)
        .staticFunction("afCustomEvent2", &CAppsFlyerSDK::afCustomEvent2);
}

}  // namespace quillmoor
