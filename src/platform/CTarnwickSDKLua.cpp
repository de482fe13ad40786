// What scripts see of CTarnwickSDK: the requests (static), and the two answers that scripts may
// also call on the component.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"
#include "platform/CTarnwickSDK.h"
#include "platform/PlatformComponentTypes.h"
#include "platform/PlatformLua.h"

namespace quillmoor {

// The quoted names are what scripts call, so renaming a C++ method leaves scripts working as long
// as its string stays. Of the answers only GetInviteCodeCall and CheckInviteCodeCall are bound,
// and with function rather than staticFunction, so they need a component instance; a script
// calling one runs the same handler lookup as a message from the host. The other answers are
// reached through receiveMessage alone.
void registerCTarnwickSDK(engine::LuaState& lua) {
    // Shared with registerCAppsFlyerSDK: whichever runs first adds both component types, so the
    // two may run in either order.
    registerPlatformComponentTypes();
    // InitSDK must stay bound, as it is how a script hands over its table of answer functions.
    engine::ClassBinder<CTarnwickSDK>(lua, "CTarnwickSDK")
        .base<engine::Component>()
        .componentClass()
        .staticFunction("InitSDK", &CTarnwickSDK::InitSDK, {"luaT"})
        .staticFunction("Login", &CTarnwickSDK::Login, {"param"})
        .staticFunction("Pay", &CTarnwickSDK::Pay, {"param"})
        .staticFunction("ResetPay", &CTarnwickSDK::ResetPay, {"param"})
        .staticFunction("createRole", &CTarnwickSDK::createRole, {"param"})
        .staticFunction("enterGame", &CTarnwickSDK::enterGame, {"param"})
        .staticFunction("updateRoleInfo", &CTarnwickSDK::updateRoleInfo, {"param"})
        .staticFunction("ShowAd", &CTarnwickSDK::ShowAd, {"param"})
        .staticFunction("bindAccount", &CTarnwickSDK::bindAccount, {"param"})
        .staticFunction("SdkService", &CTarnwickSDK::SdkService, {"param"})
        .staticFunction("SDKAppReview", &CTarnwickSDK::SDKAppReview, {"param"})
        .staticFunction("SDKQuestionnaire", &CTarnwickSDK::SDKQuestionnaire, {"param"})
        .staticFunction("SDKNetCheck", &CTarnwickSDK::SDKNetCheck, {"param"})
        .staticFunction("GetQuestionnaireBtnShowtype", &CTarnwickSDK::GetQuestionnaireBtnShowtype, {"param"})
        .staticFunction("GetInviteCode", &CTarnwickSDK::GetInviteCode)
        .function("GetInviteCodeCall", &CTarnwickSDK::GetInviteCodeCall, {"inviteCode"})
        .staticFunction("ShareInviteCode", &CTarnwickSDK::ShareInviteCode, {"inviteCode"})
        .staticFunction("CheckInviteCode", &CTarnwickSDK::CheckInviteCode, {"inviteCode"})
        .function("CheckInviteCodeCall", &CTarnwickSDK::CheckInviteCodeCall, {"data"});
}

}  // namespace quillmoor
