// The application over the desktop host: CGameUtil's host calls and scene utilities, the host's
// messages to the application object, and the colours.
#include "app/CGameUtil.h"
#include "app/Colors.h"
#include "app/HostShell.h"
#include "engine/base/PhysicsSettings.h"
#include "engine/base/TextDictionary.h"
#include "engine/java/DesktopHost.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillmoor::testing {
namespace {

using engine::LogLevel;
using namespace std::chrono_literals;

// Boots the application over a desktop host that has prepared answers for two calls, so that each
// test can drive it through scripts or scene messages and read the results from script asserts or
// the log.
class CGameUtilHostTest : public HostShell {
protected:
    CGameUtilHostTest()
        : desktop_(engine::DesktopHostAnswers::parse(
              R"({"getGaId": {"result": "abc"}, "getIPhoneNotchScreenHeight": {"result": 44}})")) {
        // boot() runs in the body because desktop_, a member of this class, is built only after
        // the HostShell base.
        boot(desktop_, "com.example.Main");
    }
    // desktop_ is destroyed before the base class's destructor runs, so detach() is called here,
    // while the host still exists.
    ~CGameUtilHostTest() override { detach(); }
    engine::DesktopHost desktop_;
};

TEST_F(CGameUtilHostTest, HostResultsReachTheScripts) {
    run("assert(CGameUtil.GetGaId() == 'abc'); assert(CGameUtil.GetIPhoneNotchScreenHeight() == 44)");
    run("assert(CGameUtil.GetAppsflyerId() == '')");  // no entry: the empty text
}

TEST_F(CGameUtilHostTest, HostMessagesToTheApplicationAreRouted) {
    run(R"lua(
        function router:login(p) print("router login [" .. p .. "]") end
        function router:logout(p) print("router logout [" .. p .. "]") end
        function router:x(p) print("router x [" .. p .. "]") end
    )lua");
    // The first "|" ends the function name and the rest is its argument, further bars included:
    // "login|a|b" calls login with "a|b". Without a bar, or with nothing after it, the argument is
    // empty.
    for (const char* message : {"login|a|b", "logout", "x|", "missing|1"})
        engine_->scene().postMessage("App", "AndroidCallLua", message);
    frames(1);
    EXPECT_TRUE(log_.contains(LogLevel::Info, "router login [a|b]"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "router logout []"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "router x []"));
    EXPECT_TRUE(log_.contains(LogLevel::Error, "Pellam: luaFunction(missing) is null"));
}

TEST_F(CGameUtilHostTest, CallMethodDropsTheCloneSuffix) {
    run(R"lua(
        Panel = {}
        function Panel.onShow(args) return {args[1] + 1, "shown"} end
    )lua");
    // Each "(Clone)" is removed, not just one at the end: "Pan(Clone)el(Clone)" also finds Panel.
    // A table that does not exist gives nil rather than an error.
    run(R"lua(
        local r = CGameUtil.CallMethod("Panel(Clone)", "onShow", {41})
        assert(r[1] == 42 and r[2] == "shown")
        assert(CGameUtil.CallMethod("Pan(Clone)el(Clone)", "onShow", {1})[1] == 2)
        assert(CGameUtil.CallMethod("Nobody", "here", {}) == nil)
    )lua");
}

TEST_F(CGameUtilHostTest, SceneObjectsAndOtherValues) {
    // 9007199254740993 is 2^53 + 1, the smallest positive whole number that a double cannot hold
    // exactly.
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
    // Only the low five bits of a layer count: 37 & 31 is 5, so {0, 5, 37} gives 0x01 | 0x20 =
    // 0x21, and -1 & 31 is 31, the sign bit. A repeated layer sets its bit once, so {3, 3} gives
    // 8, not 16.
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
    // The clock is read twice and may pass into the next second in between, hence the tolerance of
    // 1.
    EXPECT_NEAR(CGameUtil::GetTimeStamp(), now, 1);
}

TEST(CGameUtilScene, ReflectAndLayerCollisions) {
    // The dot product with the normal is -1, so the result is the vector plus twice the normal:
    // (1, -1 + 2, 0).
    EXPECT_EQ(CGameUtil::Reflect({1, -1, 0}, {0, 1, 0}), engine::Vector3(1, 1, 0));
    auto& physics = engine::PhysicsSettings::instance();
    // True means that the pair is ignored, not that it collides. The pair has no order: it is set
    // as (8, 9), read as (9, 8) and cleared as (9, 8), which also resets it in the shared
    // settings.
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
    // In the short forms a digit fills only the high half of its byte, so "f" is 0xF0 and not
    // 0xFF. A wrong length or a character that is no hex digit gives opaque black.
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
    // Channels are scaled by 255 and written with at least two digits: 2 becomes 510, which is
    // 1FE, so that text is one digit longer than the others.
    const Case cases[] = {
        {{1, 1, 1, 1}, "#FFFFFFFF"},
        {{1, 0.5f, 0, 1}, "#FF8000FF"},          // 127.5 goes to 128
        {{0.5f / 255 * 5, 0, 0, 0}, "#02000000"},  // 2.5 goes to 2
        {{2, 0, 0, 1}, "#1FE0000FF"},             // not clamped
    };
    for (const Case& c : cases) EXPECT_EQ(Colors::color2hex(c.color), c.hex);
}

TEST(CGameUtilWeb, GetWWWSendsAGetWithoutBodyAndAPostWithTheBytes) {
    testsupport::HttpTestServer server;
    // Both methods share one path but answer differently, so the reply shows which method was
    // used: an empty body sends a GET, any other a POST.
    server.route("GET", "/cfg", [](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text("g"); });
    server.route("POST", "/cfg", [](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text("p"); });
    engine::TextDictionary headers;
    headers.set("X-Game", "1");
    auto get = CGameUtil::GetWWW(server.url("/cfg"), "", headers);
    auto post = CGameUtil::GetWWW(server.url("/cfg"), "{\"k\":\"é\"}", headers);
    // Waits at most about 5 seconds (500 steps of 10 ms) and stops as soon as both requests are
    // done.
    for (int i = 0; i < 500 && !(get->isDone() && post->isDone()); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(get->isDone() && post->isDone());
    EXPECT_EQ(get->text(), "g");
    EXPECT_EQ(post->text(), "p");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The two requests run at the same time and may arrive in either order, so the expected body
    // is chosen by method, not by position.
    for (const auto& r : requests) {
        EXPECT_EQ(r.header("X-Game"), "1");
        EXPECT_EQ(r.body, r.method == "GET" ? "" : "{\"k\":\"é\"}");
    }
}

}  // namespace
}  // namespace quillmoor::testing
