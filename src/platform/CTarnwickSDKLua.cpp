// What scripts see of CTarnwickSDK: the requests (static), and the two answers that scripts may
// also call on the component.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"
#include "platform/CTarnwickSDK.h"
#include "platform/PlatformComponentTypes.h"
#include "platform/PlatformLua.h"

namespace quillmoor {

void registerCTarnwickSDK(engine::LuaState& lua) {
    registerPlatformComponentTypes();
    engine::ClassBinder<CTarnwickSDK>(lua, "CTarnwickSDK")
        .base<engine::Component>()
        .componentClass()
        .staticFunction("InitSDK", &CTarnwickSDK::InitSDK)
        .staticFunction("Login", &CTarnwickSDK::Login)
        .staticFunction("Pay", &CTarnwickSDK::Pay)
        .staticFunction("ResetPay", &CTarnwickSDK::ResetPay)
        .staticFunction("createRole", &CTarnwickSDK::createRole)
        .staticFunction("enterGame", &CTarnwickSDK::enterGame)
        .staticFunction("updateRoleInfo", &CTarnwickSDK::updateRoleInfo)
        .staticFunction("ShowAd", &CTarnwickSDK::ShowAd)
        .staticFunction("bindAccount", &CTarnwickSDK::bindAccount)
        .staticFunction("SdkService", &CTarnwickSDK::SdkService)
        .staticFunction("SDKAppReview", &CTarnwickSDK::SDKAppReview)
        .staticFunction("SDKQuestionnaire", &CTarnwickSDK::SDKQuestionnaire)
        .staticFunction("SDKNetCheck", &CTarnwickSDK::SDKNetCheck)
        .staticFunction("GetQuestionnaireBtnShowtype", &CTarnwickSDK::GetQuestionnaireBtnShowtype)
        .staticFunction("GetInviteCode", &CTarnwickSDK::GetInviteCode)
        .function("GetInviteCodeCall", &CTarnwickSDK::GetInviteCodeCall)
        .staticFunction("ShareInviteCode", &CTarnwickSDK::ShareInviteCode)
        .staticFunction("CheckInviteCode", &CTarnwickSDK::CheckInviteCode)
        .function("CheckInviteCodeCall", &CTarnwickSDK::CheckInviteCodeCall);
}

}  // namespace quillmoor
