/*
 * Carries script requests out to the host activity and brings the host's answers back to script
 * functions. A request is one static call with a single string and returns nothing; its result, if
 * there is one, arrives later through receiveMessage on the component that InitSDK created. From
 * there a route picks the member for that message, and the member names the script function that
 * answer looks up in the shared table. InitSDK therefore has to run before answers can reach
 * scripts, while the requests themselves do not check for it.
 */
#include "platform/CTarnwickSDK.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "platform/HostActivity.h"

#include <stdexcept>

namespace quillmoor {

// One table for the whole process, shared by the static requests' side and every component
// instance. It is built on first use and holds no handlers until InitSDK assigns it.
engine::LuaTable& CTarnwickSDK::lt_() {
    static engine::LuaTable table;
    return table;
}

// Throws before anything is changed when no engine is running, so a failed early call leaves the
// previous table in place.
void CTarnwickSDK::InitSDK(const engine::LuaTable& luaT) {
    engine::Engine* running = engine::Engine::current();
    if (!running) throw std::runtime_error("CTarnwickSDK.InitSDK: no scene is running");
    engine::GameObject::create(running->scene(), ObjectName)->addComponent<CTarnwickSDK>();
    // Stored last: if creating the object or its component throws, the old handlers stay in force.
    lt_() = luaT;
}

void CTarnwickSDK::Login(const std::string& param) { HostActivity::call("SDKLogin", param); }
void CTarnwickSDK::Pay(const std::string& param) { HostActivity::call("sdkPay", param); }
// Reaches the host under the same method name as Pay, so there only the text can tell the two
// apart. The answer has its own message, resetPayCallBack.
void CTarnwickSDK::ResetPay(const std::string& param) { HostActivity::call("sdkPay", param); }
void CTarnwickSDK::createRole(const std::string& param) { HostActivity::call("createRole", param); }
void CTarnwickSDK::enterGame(const std::string& param) { HostActivity::call("enterGame", param); }
void CTarnwickSDK::updateRoleInfo(const std::string& param) { HostActivity::call("updateRoleInfo", param); }
void CTarnwickSDK::ShowAd(const std::string& param) { HostActivity::call("updateRoleInfo", param); }
void CTarnwickSDK::bindAccount(const std::string& param) { HostActivity::call("sdkUserCenter", param); }
void CTarnwickSDK::SdkService(const std::string& param) { HostActivity::call("sdkService", param); }
void CTarnwickSDK::SDKAppReview(const std::string& param) { HostActivity::call("SDKAppReview", param); }
void CTarnwickSDK::SDKQuestionnaire(const std::string& param) { HostActivity::call("SDKQuestionnaire", param); }
void CTarnwickSDK::SDKNetCheck(const std::string& param) { HostActivity::call("SDKNetCheck", param); }
void CTarnwickSDK::GetQuestionnaireBtnShowtype(const std::string& param) {
    HostActivity::call("SDKGetQuestionnaireBtnShowtype", param);
}
void CTarnwickSDK::GetInviteCode() { HostActivity::call("sdkGetInviteCode", ""); }
void CTarnwickSDK::ShareInviteCode(const std::string& inviteCode) { HostActivity::call("sdkShareInviteCode", inviteCode); }
void CTarnwickSDK::CheckInviteCode(const std::string& inviteCode) {
    engine::log::error("Pellam CheckInviteCode: " + inviteCode);
    HostActivity::call("sdkCheckInviteCode", inviteCode);
}

// An answer without a handler is logged and dropped, not queued: a handler set afterwards does not
// receive it.
void CTarnwickSDK::answer(const char* function, const std::string& text, const char* missing) {
    const engine::LuaTable& table = lt_();
    // Looked up again for every answer: scripts may replace their handlers at any time.
    engine::LuaFunction handler = table.isSet() ? table.getFunction(function) : engine::LuaFunction();
    // Covers both a table never given and a table without this function; the first yields an empty
    // handler without touching the table.
    if (!handler.isSet()) {
        engine::log::error(missing);
        return;
    }
    // The table goes first as self, so a script can declare its handler with a colon, as in
    // function t:payCall(text).
    handler.call(table, text);
}

void CTarnwickSDK::loginCallBack(const std::string& str) { answer("loginEventCall", str, "Pellam 登录回调函数为空"); }
void CTarnwickSDK::showAdCall(const std::string& str) { answer("showAdCall", str, "Pellam 视频回调函数为空"); }
void CTarnwickSDK::payCallBack(const std::string& str) { answer("payCall", str, "Pellam 充值回调函数为空"); }
void CTarnwickSDK::resetPayCallBack(const std::string& str) { answer("resetPayCall", str, "Pellam 充值回调函数为空"); }
void CTarnwickSDK::SDKLogoutCall(const std::string& param) { answer("logOut", param, "Pellam logOut Callback is nil"); }
void CTarnwickSDK::vedioPriceUpLoad(const std::string& param) {
    answer("vedioPriceUpLoad", param, "Pellam vedioPriceUpLoad Callback is nil");
}
void CTarnwickSDK::SDKAppReviewCall(const std::string& str) { answer("appReviewCall", str, "Pellam 评分回调函数为空"); }
void CTarnwickSDK::SDKQuestionnaireCall(const std::string& str) {
    answer("questionnaireCall", str, "Pellam 问卷调查回调函数为空");
}
void CTarnwickSDK::GetQuestionnaireBtnShowtypeCall(const std::string& str) {
    answer("getQuestionnaireBtnShowtypeCall", str, "Pellam 问卷调查回调函数为空");
}
// The key is spelt "getInvteCodeCall", and scripts must define their handler under exactly that
// spelling.
void CTarnwickSDK::GetInviteCodeCall(const std::string& inviteCode) {
    answer("getInvteCodeCall", inviteCode, "Pellam 获取邀请码回调函数为空");
}
void CTarnwickSDK::CheckInviteCodeCall(const std::string& data) {
    answer("checkInviteCodeCall", data, "Pellam 校验回调函数为空");
}

// Message names are the host's side of the contract and the keys given to answer are the scripts'
// side; they often differ, as with "loginCallBack" and "loginEventCall". A new answer needs a
// member and a row here, or its message is not recognised.
bool CTarnwickSDK::receiveMessage(std::string_view method, std::string_view argument) {
    using Answer = void (CTarnwickSDK::*)(const std::string&);
    struct Route {
        std::string_view message;
        Answer handler;
    };
    static constexpr Route routes[] = {
        {"loginCallBack", &CTarnwickSDK::loginCallBack},
        {"showAdCall", &CTarnwickSDK::showAdCall},
        {"payCallBack", &CTarnwickSDK::payCallBack},
        {"resetPayCallBack", &CTarnwickSDK::resetPayCallBack},
        {"SDKLogoutCall", &CTarnwickSDK::SDKLogoutCall},
        {"vedioPriceUpLoad", &CTarnwickSDK::vedioPriceUpLoad},
        {"SDKAppReviewCall", &CTarnwickSDK::SDKAppReviewCall},
        {"SDKQuestionnaireCall", &CTarnwickSDK::SDKQuestionnaireCall},
        {"GetQuestionnaireBtnShowtypeCall", &CTarnwickSDK::GetQuestionnaireBtnShowtypeCall},
        {"GetInviteCodeCall", &CTarnwickSDK::GetInviteCodeCall},
        {"CheckInviteCodeCall", &CTarnwickSDK::CheckInviteCodeCall},
    };
    for (const Route& route : routes) {
        // Compares the whole name, case included: "paycallback" would not match "payCallBack".
        if (route.message == method) {
            (this->*route.handler)(std::string(argument));
            return true;
        }
    }
    // Tells the caller that this component has no route for the message; nothing is logged here.
    return false;
}

}  // namespace quillmoor
