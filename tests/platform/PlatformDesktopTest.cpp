// The platform services bridge over the desktop host, the device facts and the system language.
#include "PlatformScripts.h"

#include "engine/java/DesktopHost.h"
#include "platform/DeviceFacts.h"
#include "platform/SystemLanguage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace quillmoor::testing {
namespace {

using engine::LogLevel;

class PlatformDesktopTest : public PlatformScripts {
protected:
    // One sdkPay call is answered with two messages, so a single payment request reaches both
    // payCall and resetPayCall.
    PlatformDesktopTest()
        : desktop_(engine::DesktopHostAnswers::parse(R"({
              "SDKLogin": {"messages": [{"object": "~TarnwickSDK", "message": "loginCallBack", "payload": "ok"}]},
              "sdkPay": {"messages": [{"object": "~TarnwickSDK", "message": "payCallBack", "payload": "1"},
                                      {"object": "~TarnwickSDK", "message": "resetPayCallBack", "payload": "2"}]}})")) {
        boot(desktop_, "com.example.Main");
    }
    // desktop_ is destroyed before the base class's destructor runs, so the host has to be
    // detached here. The base detaches again, which then finds no host.
    ~PlatformDesktopTest() override { detach(); }
    engine::DesktopHost desktop_;
};

TEST_F(PlatformDesktopTest, LoginAndPayAnswerOnTheNextFrame) {
    // ResetPay goes to the host as sdkPay. Both calls are logged at once, while the answers wait
    // for the next frame.
    run("CTarnwickSDK.Login('me'); CTarnwickSDK.ResetPay('order')");
    EXPECT_TRUE(log_.contains(LogLevel::Info, "host call: com.example.Main.SDKLogin(me)"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "host call: com.example.Main.sdkPay(order)"));
    frames(1);
    EXPECT_EQ(log_.count(LogLevel::Info, "got loginEventCall ok"), 1u);
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got payCall 1"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got resetPayCall 2"));
}

TEST_F(PlatformDesktopTest, AnswerWithoutAFunctionLogsItsText) {
    struct Case {
        const char* message;
        const char* field;
        const char* error;
    };
    // Each row pairs a message with the script field it calls and the error logged when that field
    // is nil. The spellings have to match the script table exactly, as in getInvteCodeCall.
    const Case cases[] = {
        {"payCallBack", "payCall", "Pellam 充值回调函数为空"},
        {"resetPayCallBack", "resetPayCall", "Pellam 充值回调函数为空"},
        {"loginCallBack", "loginEventCall", "Pellam 登录回调函数为空"},
        {"showAdCall", "showAdCall", "Pellam 视频回调函数为空"},
        {"SDKLogoutCall", "logOut", "Pellam logOut Callback is nil"},
        {"SDKAppReviewCall", "appReviewCall", "Pellam 评分回调函数为空"},
        {"SDKQuestionnaireCall", "questionnaireCall", "Pellam 问卷调查回调函数为空"},
        {"GetQuestionnaireBtnShowtypeCall", "getQuestionnaireBtnShowtypeCall", "Pellam 问卷调查回调函数为空"},
        {"GetInviteCodeCall", "getInvteCodeCall", "Pellam 获取邀请码回调函数为空"},
        {"CheckInviteCodeCall", "checkInviteCodeCall", "Pellam 校验回调函数为空"},
    };
    for (const Case& c : cases) {
        // With the function: it gets (table, text). Without: the error text, nothing called.
        engine_->scene().postMessage("~TarnwickSDK", c.message, "t");
        frames(1);
        EXPECT_TRUE(log_.contains(LogLevel::Info, std::string("got ") + c.field + " t")) << c.message;
        // The field stays nil for the rest of the test, which is harmless because each row uses
        // its own.
        run(std::string("sdk.") + c.field + " = nil");
        // Without this, the "got" line of the first half would still be in the log and fail the
        // check that nothing was called.
        log_.clear();
        engine_->scene().postMessage("~TarnwickSDK", c.message, "t");
        frames(1);
        EXPECT_TRUE(log_.contains(LogLevel::Error, c.error)) << c.message;
        EXPECT_FALSE(log_.containsSubstring("got ")) << c.message;
    }
    engine_->scene().postMessage("~TarnwickSDK", "vedioPriceUpLoad", "v");
    frames(1);
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got vedioPriceUpLoad v"));
}

TEST_F(PlatformDesktopTest, ScriptsCallTheInviteCodeAnswersOnTheComponent) {
    // Called directly on the component, the answers reach the script within the call, so no frame
    // is run before the checks.
    run("local sdk = Engine.GameObject.find('~TarnwickSDK'):getComponent('CTarnwickSDK') "
        "sdk:GetInviteCodeCall('code1') sdk:CheckInviteCodeCall('data2')");
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got getInvteCodeCall code1"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got checkInviteCodeCall data2"));
}

TEST(SystemLanguage, DesktopLocalesMapOntoTheNumbering) {
    struct Case {
        const char* locale;
        int number;
    };
    // For Chinese the region decides, TW and HK giving 41, CN and SG 40, and plain zh 6, but a
    // Hant script wins over the region CN. What follows a dot or an @ does not matter, and "C", an
    // empty text or an unknown language gives 42.
    const Case cases[] = {
        {"zh_TW.UTF-8", 41}, {"zh_HK", 41}, {"zh-Hant-CN", 41}, {"zh_CN.UTF-8", 40}, {"zh_SG", 40},
        {"zh", 6},           {"pt_BR", 28}, {"th_TH.UTF-8", 36}, {"en_US.UTF-8", 10}, {"af_ZA", 0},
        {"vi_VN", 39},       {"nb_NO", 26}, {"sr_RS@latin", 31}, {"he_IL", 17},      {"C", 42},
        {"", 42},            {"tlh", 42},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<int>(systemLanguageFromLocale(c.locale)), c.number) << c.locale;
}

TEST(SystemLanguage, ComesFromTheEnvironmentInPosixOrder) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // A missing value is kept apart from an empty one, so that a variable that was unset is unset
    // again at the end.
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        unsetenv(name);
    }
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    // LC_MESSAGES wins over LANG: the result is the Japanese number, not the German one.
    EXPECT_EQ(static_cast<int>(currentSystemLanguage()), 22);
    setenv("LC_ALL", "C", 1);
    setenv("LANGUAGE", "fr_FR:en", 1);
    // LANGUAGE wins even though LC_ALL is "C", which alone would map to 42, and its first entry
    // counts: fr_FR gives 14, while en would give 10.
    EXPECT_EQ(static_cast<int>(currentSystemLanguage()), 14);
    // The expectations above do not stop the test when they fail, so the environment is restored
    // in that case too.
    for (const Saved& s : saved) {
        if (s.value) setenv(s.name, s.value->c_str(), 1);
        else unsetenv(s.name);
    }
}

TEST(DeviceFacts, ReachabilityAndAddressFromTheInterfaceList) {
    // The fields are the name, whether the address is IPv4, the address, whether the interface is
    // up and whether it is loopback.
    const InterfaceAddress lo{"lo", true, "127.0.0.1", true, true};
    const InterfaceAddress eth{"eth0", true, "192.168.1.5", true, false};
    const InterfaceAddress ethDown{"eth1", true, "10.0.0.2", false, false};
    const InterfaceAddress ethLinkLocal{"eth2", false, "fe80::1", true, false};
    const InterfaceAddress wwan{"wwan0", true, "100.64.0.7", true, false};
    const InterfaceAddress wlanV6{"wlan0", false, "2001:db8::5", true, false};
    struct Case {
        std::vector<InterfaceAddress> list;
        NetworkReachability reach;
        const char* ip;
    };
    const Case cases[] = {
        {{}, NetworkReachability::NotReachable, ""},
        {{lo}, NetworkReachability::NotReachable, "127.0.0.1"},
        {{lo, ethDown, ethLinkLocal}, NetworkReachability::NotReachable, "10.0.0.2"},
        {{lo, wwan}, NetworkReachability::ReachableViaCarrierDataNetwork, "100.64.0.7"},
        {{wwan, eth, lo}, NetworkReachability::ReachableViaLocalAreaNetwork, "127.0.0.1"},
        {{lo, eth, wlanV6}, NetworkReachability::ReachableViaLocalAreaNetwork, "192.168.1.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceFacts::reachabilityOf(c.list), c.reach);
        EXPECT_EQ(DeviceFacts::lastIPv4(c.list), c.ip);
    }
}

TEST(DeviceFacts, RealSystemFacts) {
    const std::string id = DeviceFacts::deviceUniqueIdentifier();
    EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{32}"));
    // A second call has to give the same identifier, so it cannot be made up anew on each call.
    EXPECT_EQ(DeviceFacts::deviceUniqueIdentifier(), id);
    EXPECT_FALSE(DeviceFacts::deviceModel().empty());
    // Loopback counts, so a machine with lo up has an address.
    EXPECT_FALSE(DeviceFacts::interfaceAddresses().empty());
    EXPECT_FALSE(DeviceFacts::clientIPv4().empty());
}

}  // namespace
}  // namespace quillmoor::testing
