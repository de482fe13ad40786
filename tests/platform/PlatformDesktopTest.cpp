// The platform services bridge over the desktop host, and the device and scene utilities.
#include "PlatformShell.h"

#include "app/CGameUtil.h"
#include "app/Colors.h"
#include "engine/base/PhysicsSettings.h"
#include "engine/base/TextDictionary.h"
#include "engine/java/DesktopHost.h"
#include "engine/web/WebRequest.h"
#include "platform/DeviceFacts.h"
#include "platform/SystemLanguage.h"
#include "support/HttpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

namespace quillmoor::testing {
namespace {

using engine::LogLevel;
using namespace std::chrono_literals;

class PlatformDesktopTest : public PlatformShell {
protected:
    PlatformDesktopTest()
        : desktop_(engine::DesktopHostAnswers::parse(R"({
              "SDKLogin": {"messages": [{"object": "~TarnwickSDK", "message": "loginCallBack", "payload": "ok"}]},
              "sdkPay": {"messages": [{"object": "~TarnwickSDK", "message": "payCallBack", "payload": "1"},
                                      {"object": "~TarnwickSDK", "message": "resetPayCallBack", "payload": "2"}]},
              "getGaId": {"result": "abc"}, "getIPhoneNotchScreenHeight": {"result": 44}})")) {
        boot(desktop_, "com.example.Main");
    }
    ~PlatformDesktopTest() override { detach(); }
    engine::DesktopHost desktop_;
};

TEST_F(PlatformDesktopTest, LoginAndPayAnswerOnTheNextFrame) {
    run("CTarnwickSDK.Login('me'); CTarnwickSDK.ResetPay('order')");
    EXPECT_TRUE(log_.contains(LogLevel::Info, "host call: com.example.Main.SDKLogin(me)"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "host call: com.example.Main.sdkPay(order)"));
    frames(1);
    EXPECT_EQ(log_.count(LogLevel::Info, "got loginEventCall ok"), 1u);
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got payCall 1"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got resetPayCall 2"));
    run("assert(CGameUtil.GetGaId() == 'abc'); assert(CGameUtil.GetIPhoneNotchScreenHeight() == 44)");
    run("assert(CGameUtil.GetAppsflyerId() == '')");  // no entry: the empty text
}

TEST_F(PlatformDesktopTest, AnswerWithoutAFunctionLogsItsText) {
    struct Case {
        const char* message;
        const char* field;
        const char* error;
    };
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
        run(std::string("sdk.") + c.field + " = nil");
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
    run("local sdk = Engine.GameObject.find('~TarnwickSDK'):getComponent('CTarnwickSDK') "
        "sdk:GetInviteCodeCall('code1') sdk:CheckInviteCodeCall('data2')");
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got getInvteCodeCall code1"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "got checkInviteCodeCall data2"));
}

TEST_F(PlatformDesktopTest, HostMessagesToTheApplicationAreRouted) {
    run(R"lua(
        function router:login(p) print("router login [" .. p .. "]") end
        function router:logout(p) print("router logout [" .. p .. "]") end
        function router:x(p) print("router x [" .. p .. "]") end
    )lua");
    for (const char* message : {"login|a|b", "logout", "x|", "missing|1"})
        engine_->scene().postMessage("App", "AndroidCallLua", message);
    frames(1);
    EXPECT_TRUE(log_.contains(LogLevel::Info, "router login [a|b]"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "router logout []"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "router x []"));
    EXPECT_TRUE(log_.contains(LogLevel::Error, "Pellam: luaFunction(missing) is null"));
}

TEST_F(PlatformDesktopTest, CallMethodDropsTheCloneSuffix) {
    run(R"lua(
        Panel = {}
        function Panel.onShow(args) return {args[1] + 1, "shown"} end
    )lua");
    run(R"lua(
        local r = CGameUtil.CallMethod("Panel(Clone)", "onShow", {41})
        assert(r[1] == 42 and r[2] == "shown")
        assert(CGameUtil.CallMethod("Pan(Clone)el(Clone)", "onShow", {1})[1] == 2)
        assert(CGameUtil.CallMethod("Nobody", "here", {}) == nil)
    )lua");
}

TEST_F(PlatformDesktopTest, SceneObjectsAndOtherValues) {
    run(R"lua(
        local app = Engine.GameObject.find("App")
        assert(CGameUtil.ObjToGameObject(app) == app)
        assert(CGameUtil.ObjToGameObject(7) == nil)
        assert(CGameUtil.ObjToGameObject(nil) == nil)
        assert(CGameUtil.GetPlatform() == 3)
        assert(CGameUtil.ToLong(9007199254740993) == 9007199254740993)
        assert(type(CGameUtil.IsWifi) == "boolean" and type(CGameUtil.NetAvailable) == "boolean")
        assert(#CGameUtil.DeviceID() == 32)
    )lua");
}

TEST(CGameUtilScene, MergeLayerSetsBitNAnd31) {
    struct Case {
        std::vector<int32_t> layers;
        int32_t mask;
    };
    const Case cases[] = {{{0, 5, 37}, 0x21}, {{31}, static_cast<int32_t>(0x80000000u)}, {{-1}, static_cast<int32_t>(0x80000000u)},
                          {{3, 3}, 0x8}};
    for (const Case& c : cases) EXPECT_EQ(CGameUtil::MergeLayer(c.layers), c.mask);
    EXPECT_THROW(CGameUtil::MergeLayer({}), std::invalid_argument);
}

TEST(CGameUtilScene, TimeStampCutsTheFractionOff) {
    using namespace std::chrono;
    EXPECT_EQ(CGameUtil::GetTimeStamp(system_clock::time_point(1900ms)), 1);
    EXPECT_EQ(CGameUtil::GetTimeStamp(system_clock::time_point(seconds(1700000000) + 999ms)), 1700000000);
    const auto now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(CGameUtil::GetTimeStamp(), now, 1);
}

TEST(CGameUtilScene, ReflectAndLayerCollisions) {
    EXPECT_EQ(CGameUtil::Reflect({1, -1, 0}, {0, 1, 0}), engine::Vector3(1, 1, 0));
    auto& physics = engine::PhysicsSettings::instance();
    CGameUtil::SetLayerCollision(8, 9, true);
    EXPECT_TRUE(physics.getIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(physics.getIgnoreLayerCollision(8, 8));
    CGameUtil::SetLayerCollision(9, 8, false);
    EXPECT_FALSE(physics.getIgnoreLayerCollision(8, 9));
    EXPECT_THROW(CGameUtil::SetLayerCollision(32, 0, true), std::out_of_range);
}

TEST(Colors, HexToColour) {
    struct Case {
        const char* hex;
        engine::Color color;
    };
    const Case cases[] = {
        {"#FF0000", {1, 0, 0, 1}},
        {"FF000080", {1, 0, 0, 128 / 255.0f}},
        {"fff", {0xF0 / 255.0f, 0xF0 / 255.0f, 0xF0 / 255.0f, 1}},
        {"#abcd", {0xA0 / 255.0f, 0xB0 / 255.0f, 0xC0 / 255.0f, 0xD0 / 255.0f}},
        {"#12345", {0, 0, 0, 1}},
        {"1234567", {0, 0, 0, 1}},
        {"zz0000", {0, 0, 0, 1}},
        {"", {0, 0, 0, 1}},
        {"##FF0000", {0, 0, 0, 1}},  // only one "#" is taken off
    };
    for (const Case& c : cases) EXPECT_EQ(Colors::hex2color(c.hex), c.color) << c.hex;
}

TEST(Colors, ColourToHexRoundsHalvesToEven) {
    struct Case {
        engine::Color color;
        const char* hex;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, "#FFFFFFFF"},
        {{1, 0.5f, 0, 1}, "#FF8000FF"},          // 127.5 goes to 128
        {{0.5f / 255 * 5, 0, 0, 0}, "#02000000"},  // 2.5 goes to 2
        {{2, 0, 0, 1}, "#1FE0000FF"},             // not clamped
    };
    for (const Case& c : cases) EXPECT_EQ(Colors::color2hex(c.color), c.hex);
}

TEST(SystemLanguage, DesktopLocalesMapOntoTheNumbering) {
    struct Case {
        const char* locale;
        int number;
    };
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
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        unsetenv(name);
    }
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    EXPECT_EQ(CGameUtil::GetSystemLanguage(), 22);
    setenv("LC_ALL", "C", 1);
    setenv("LANGUAGE", "fr_FR:en", 1);
    EXPECT_EQ(CGameUtil::GetSystemLanguage(), 14);
    for (const Saved& s : saved) {
        if (s.value) setenv(s.name, s.value->c_str(), 1);
        else unsetenv(s.name);
    }
}

TEST(DeviceFacts, ReachabilityAndAddressFromTheInterfaceList) {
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
    EXPECT_EQ(DeviceFacts::deviceUniqueIdentifier(), id);
    EXPECT_FALSE(DeviceFacts::deviceModel().empty());
    // Loopback counts, so a machine with lo up has an address.
    EXPECT_FALSE(DeviceFacts::interfaceAddresses().empty());
    EXPECT_FALSE(CGameUtil::GetClientIP().empty());
}

TEST(CGameUtilWeb, GetWWWSendsAGetWithoutBodyAndAPostWithTheBytes) {
    testsupport::HttpTestServer server;
    server.route("GET", "/cfg", [](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text("g"); });
    server.route("POST", "/cfg", [](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text("p"); });
    engine::TextDictionary headers;
    headers.set("X-Game", "1");
    auto get = CGameUtil::GetWWW(server.url("/cfg"), "", headers);
    auto post = CGameUtil::GetWWW(server.url("/cfg"), "{\"k\":\"é\"}", headers);
    for (int i = 0; i < 500 && !(get->isDone() && post->isDone()); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(get->isDone() && post->isDone());
    EXPECT_EQ(get->text(), "g");
    EXPECT_EQ(post->text(), "p");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.header("X-Game"), "1");
        EXPECT_EQ(r.body, r.method == "GET" ? "" : "{\"k\":\"é\"}");
    }
}

}  // namespace
}  // namespace quillmoor::testing
