// What scripts see of CUMengSDK: static event reports; constructible, though it has no state.
#include "engine/lua/ClassBinder.h"
#include "platform/CUMengSDK.h"
#include "platform/PlatformLua.h"

namespace quillmoor {

void registerCUMengSDK(engine::LuaState& lua) {
    engine::ClassBinder<CUMengSDK>(lua, "CUMengSDK")
        .constructor<>()
        .staticFunction("InitSDK", &CUMengSDK::InitSDK)
        .staticFunction("CustomEvent", &CUMengSDK::CustomEvent)
        .staticFunction("FinishLevel", &CUMengSDK::FinishLevel)
        .staticFunction("StartLevel", &CUMengSDK::StartLevel)
        .staticFunction("FailLevel", &CUMengSDK::FailLevel)
        .staticFunction("Pay", &CUMengSDK::Pay)
        .staticFunction("SetPlayerLevel", &CUMengSDK::SetPlayerLevel);
}

}  // namespace quillmoor
