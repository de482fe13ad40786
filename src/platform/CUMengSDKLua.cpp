// What scripts see of CUMengSDK: static event reports; constructible, though it has no state.
#include "engine/lua/ClassBinder.h"
#include "platform/CUMengSDK.h"
#include "platform/PlatformLua.h"

namespace quillmoor {

void registerCUMengSDK(engine::LuaState& lua) {
    engine::ClassBinder<CUMengSDK>(lua, "CUMengSDK")
        .constructor<>()
        .staticFunction("InitSDK", &CUMengSDK::InitSDK)
        .staticFunction("CustomEvent", &CUMengSDK::CustomEvent, {"str"})
        .staticFunction("FinishLevel", &CUMengSDK::FinishLevel, {"str"})
        .staticFunction("StartLevel", &CUMengSDK::StartLevel, {"str"})
        .staticFunction("FailLevel", &CUMengSDK::FailLevel, {"str"})
        .staticFunction("Pay", &CUMengSDK::Pay, {"price", "paySource", "productName", "diamondNum"})
        .staticFunction("SetPlayerLevel", &CUMengSDK::SetPlayerLevel, {"str"});
}

}  // namespace quillmoor
