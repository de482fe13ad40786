#pragma once
// The publisher's services (login, account centre, payment, role reports, review, questionnaire,
// network check, customer service, invite codes) through the host activity. Requests pass the
// script's text to the host unchanged; the host answers with messages to the object
// "~TarnwickSDK", whose component hands each answer to a function of the table given to InitSDK.
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"

#include <string>
#include <string_view>

namespace quillmoor {

class CTarnwickSDK final : public engine::Component {
    QM_COMPONENT(CTarnwickSDK)
public:
    static constexpr const char* ObjectName = "~TarnwickSDK";

    // Creates a new object "~TarnwickSDK" with this component in the running scene and keeps
    // luaT as the table of answer functions (a second call makes another object and replaces it).
    static void InitSDK(const engine::LuaTable& luaT);
    static const engine::LuaTable& lt() { return lt_(); }

    static void Login(const std::string& param);
    static void Pay(const std::string& param);
    static void ResetPay(const std::string& param);
    static void createRole(const std::string& param);
    static void enterGame(const std::string& param);
    static void updateRoleInfo(const std::string& param);
    // The host contract has no advertisement request: this goes to "updateRoleInfo" as well,
    // and the advertisement's answer comes back as "showAdCall".
    static void ShowAd(const std::string& param);
    static void bindAccount(const std::string& param);
    static void SdkService(const std::string& param);
    static void SDKAppReview(const std::string& param);
    static void SDKQuestionnaire(const std::string& param);
    static void SDKNetCheck(const std::string& param);
    static void GetQuestionnaireBtnShowtype(const std::string& param);
    static void GetInviteCode();
    static void ShareInviteCode(const std::string& inviteCode);
    static void CheckInviteCode(const std::string& inviteCode);

    // The host's answers, one string each.
    void loginCallBack(const std::string& str);
    void showAdCall(const std::string& str);
    void payCallBack(const std::string& str);
    void resetPayCallBack(const std::string& str);
    void SDKLogoutCall(const std::string& param);
    void vedioPriceUpLoad(const std::string& param);
    void SDKAppReviewCall(const std::string& str);
    void SDKQuestionnaireCall(const std::string& str);
    void GetQuestionnaireBtnShowtypeCall(const std::string& str);
    void GetInviteCodeCall(const std::string& inviteCode);
    void CheckInviteCodeCall(const std::string& data);

    bool receiveMessage(std::string_view method, std::string_view argument) override;

protected:
    unsigned frameHooks() const override { return 0; }

private:
    static engine::LuaTable& lt_();
    // Calls lt[function](lt, text), or logs `missing` when there is no such function.
    static void answer(const char* function, const std::string& text, const char* missing);
};

}  // namespace quillmoor
