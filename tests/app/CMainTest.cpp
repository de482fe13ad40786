/*
 * Drives the application object of a test shell from before its activation to quitting, and checks
 * how frames, host messages, bundle loads and HTTP posts reach the Lua entry table luaMain. A test
 * stores its entry script first and calls start() afterwards, since activation is what runs the
 * script. The scripts report with print, and the tests read those lines back from the log. Loads
 * and posts finish in real time, not after a fixed number of frames, so their tests keep running
 * frames until the expected line appears.
 */
#include "app/ShellFixture.h"
#include "engine/scene/Scene.h"
#include "support/HttpTestServer.h"
#include "support/ZipWriter.h"

#include <chrono>

namespace quillmoor {
namespace {

using engine::LogLevel;

class CMainTest : public testing::ShellFixture {
protected:
    bool printed(const std::string& text) const { return log_.contains(LogLevel::Info, text); }

    // Runs frames until `done` holds (real time passes for the worker threads), at most ~5 s.
    template <class F>
    bool framesUntil(F done) {
        // 500 rounds of 10 ms sleep make the 5 s; the frames' own time comes on top. The condition
        // is asked before each round, so one that already holds costs no frame.
        for (int i = 0; i < 500 && !done(); ++i) {
            frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Asked once more so that the last round's frame counts too; the condition must therefore
        // be repeatable without side effects.
        return done();
    }

    void writeBundle(const std::string& relative, const std::string& entry, const std::string& text) {
        const std::string path = (dir_ / relative).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::writeZip(path, {{entry, text}});
    }
};

TEST_F(CMainTest, NothingRunsBeforeTheApplicationObjectIsActivated) {
    mainScript(R"(print("entry ran"); luaMain = {}; function luaMain:update() print("update") end)");
    frames(3);
    EXPECT_EQ(CMain::Inst(), nullptr);
    // The Lua state does not exist yet either, so there is nothing a frame could call.
    EXPECT_EQ(CLuaManager::Inst().GetLuaState(), nullptr);
    EXPECT_FALSE(log_.containsSubstring("entry ran"));
    EXPECT_TRUE(screen_->activeSelf());
}

TEST_F(CMainTest, ActivationAppliesTheRunSettingsAndStartsTheScripts) {
    auto& app = engine::Application::instance();
    // These start out different from the values checked later, so the test would fail if
    // activation left them alone.
    app.setMultiTouchEnabled(true);
    app.setRunInBackground(false);
    app.setSleepTimeout(engine::Application::kSystemSleepSetting);
    mainScript(R"(
        luaMain = { frames = 0 }
        function luaMain:start() print("start") end
        function luaMain:update() self.frames = self.frames + 1; print("update " .. self.frames) end
    )");
    start();
    EXPECT_EQ(CMain::Inst(), main_);
    EXPECT_TRUE(main_->isInitFramework);
    EXPECT_FALSE(screen_->activeSelf());
    EXPECT_TRUE(engine_->scene().isPersistent(appObject_));
    EXPECT_FALSE(app.multiTouchEnabled());
    EXPECT_EQ(app.sleepTimeout(), engine::Application::kNeverSleep);
    EXPECT_EQ(engine_->time().targetFrameRate(), 45);
    EXPECT_TRUE(printed("start"));
    EXPECT_FALSE(app.runInBackground());  // set before the first frame, not at creation

    frames(2);
    EXPECT_TRUE(app.runInBackground());
    EXPECT_TRUE(printed("update 1"));
    // The count is kept in luaMain, so reaching 2 shows that both frames passed the same table as
    // self.
    EXPECT_TRUE(printed("update 2"));
}

TEST_F(CMainTest, AStartThatFailsLeavesTheFramesEmpty) {
    struct Case {
        const char* name;
        const char* entry;  // null: no entry file at all
        const char* expected;
    };
    const Case cases[] = {
        {"missing entry file", nullptr, "framework/luaMain.lua"},
        {"syntax error", "luaMain = {", "luaMain.lua"},
        {"runtime error", "error('boom at load')", "boom at load"},
        {"failing start", "luaMain = {}; function luaMain:start() error('boom in start') end", "boom in start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager is one shared instance; a state kept from the case before would still hold
        // that case's luaMain.
        CLuaManager::resetForTests();
        std::filesystem::remove_all(dir_ / "quillmoor");
        // The added update would print if a frame reached it. When the script fails to load, the
        // function is never defined. In the "failing start" case it is defined, and the failed
        // start alone must keep the frames from running it.
        if (c.entry) mainScript(std::string(c.entry) + "\nfunction luaMain.update() print('update ran') end");
        log_.clear();
        main_->isInitFramework = false;
        appObject_->setActive(false);
        // Shown again so that the check below proves a failed start hides the screen too.
        screen_->setActive(true);
        main_->StartFramework();
        EXPECT_FALSE(main_->isInitFramework);
        EXPECT_FALSE(screen_->activeSelf());
        bool reported = false;
        for (auto& line : log_.lines())
            if (line.level == LogLevel::Error && line.text.find(c.expected) != std::string::npos) reported = true;
        EXPECT_TRUE(reported);
        // The object was inactive during StartFramework, so it is switched on here; otherwise the
        // frames would pass it by and prove nothing.
        appObject_->setActive(true);
        frames(3);
        EXPECT_FALSE(log_.containsSubstring("update ran"));
    }
}

TEST_F(CMainTest, AnErrorInUpdateIsLoggedAndTheNextFrameRuns) {
    mainScript(R"(
        luaMain = { n = 0 }
        function luaMain:update()
            self.n = self.n + 1
            if self.n == 1 then error("first frame fails") end
            print("frame " .. self.n)
        end
    )");
    start();
    frames(2);
    bool logged = false;
    for (auto& line : log_.lines())
        if (line.level == LogLevel::Error && line.text.find("first frame fails") != std::string::npos &&
            line.text.find("stack traceback") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);
    // n is raised before the error, so the second call sees 2 and gets past the check.
    EXPECT_TRUE(printed("frame 2"));
}

TEST_F(CMainTest, QuitReachesTheScripts) {
    mainScript(R"(luaMain = {}; function luaMain:onApplicationQuit() print("quit") end)");
    start();
    engine_->applicationQuit();
    EXPECT_EQ(log_.count(LogLevel::Info, "quit"), 1u);
}

TEST_F(CMainTest, HostMessagesReachTheRegisteredTable) {
    mainScript(R"(
        luaMain = {}
        local callbacks = {}
        function callbacks:login(payload) print("login [" .. payload .. "] " .. tostring(self == callbacks)) end
        function callbacks:logout(payload) print("logout [" .. payload .. "]") end
        function luaMain:start() CSDKMangaer.Init(callbacks) end
    )");
    start();
    EXPECT_TRUE(log_.contains(LogLevel::Info, "Pellam: SDKManagerInit...."));
    // The name ends at the first bar: "login|a|b" calls login with "a|b". Without a bar the
    // payload is empty, and a name the table lacks, such as pay, is logged as an error instead.
    engine_->scene().postMessage("App", "AndroidCallLua", "login|a|b");
    engine_->scene().postMessage("App", "AndroidCallLua", "logout");
    engine_->scene().postMessage("App", "AndroidCallLua", "pay|x");
    // Posted messages wait for a frame, so the checks on the callbacks come after one.
    frames();
    EXPECT_TRUE(printed("login [a|b] true"));
    EXPECT_TRUE(printed("logout []"));
    EXPECT_TRUE(log_.contains(LogLevel::Error, "Pellam: luaFunction(pay) is null"));
}

TEST_F(CMainTest, LoadResByAsyncReportsTheRequest) {
    // The script asks for this entry as "hello", without its folder and extension.
    writeBundle("quillmoor/ui.bundle", "ui/hello.txt", "hello from a bundle");
    mainScript(R"(
        luaMain = {}
        local owner = { tag = "owner" }
        function luaMain:start()
            CGameUtil.StartLoadResByAsync(CGameUtil.DataPath .. "ui.bundle", function(a, b)
                print("with table: " .. a.tag .. " " .. b.assetBundle:loadAsset("hello").text)
            end, owner)
            CGameUtil.StartLoadResByAsync(CGameUtil.DataPath .. "ui.bundle", function(...)
                print("without table: " .. select("#", ...) .. " " .. tostring(select(1, ...).isDone))
            end)
            CGameUtil.StartLoadResByAsync(CGameUtil.DataPath .. "missing.bundle", function(request)
                print("failed load: " .. tostring(request.assetBundle))
            end)
        end
    )");
    start();
    ASSERT_TRUE(framesUntil([&] { return log_.containsSubstring("failed load") && log_.containsSubstring("without table"); }));
    ASSERT_TRUE(framesUntil([&] { return log_.containsSubstring("with table"); }));
    EXPECT_TRUE(printed("with table: owner hello from a bundle"));
    // With no owner table the request is the sole argument; with one, the table comes first and
    // the request second.
    EXPECT_TRUE(printed("without table: 1 true"));
    // A failed load still calls back, with a request whose assetBundle is nil, so a script has to
    // test for that.
    EXPECT_TRUE(printed("failed load: nil"));
}

TEST_F(CMainTest, PostsHandTheAnswerToTheScript) {
    testsupport::HttpTestServer server;
    server.route("POST", "/cfg", [](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text(""); });
    server.route("POST", "/typed", [](const testsupport::HttpRequest&) {
        return testsupport::HttpResponse::text("{\"ok\":true}");
    });
    server.route("POST", "/event", [](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text("", 204); });
    mainScript("BASE = '" + server.url("") + R"('
        luaMain = {}
        function luaMain:start()
            local headers = Collections.TextDictionary.New()
            CGameUtil.DowloadGlobalCfg(BASE .. "/cfg", "{\"a\":1}", headers, function(text)
                print("cfg answer [" .. text .. "]")
            end)
            local typed = Collections.TextDictionary.New()
            typed:set("Content-Type", "application/json")
            typed:set("X-Token", "t1")
            CGameUtil.DowloadGlobalCfg(BASE .. "/typed", "{}", typed, function(text) print("typed " .. text) end)
            CGameUtil.DowloadGlobalCfg(BASE .. "/missing", "{}", headers, function(text) print("missing called") end)
            CGameUtil.CorvelEvent(BASE .. "/event", "{\"e\":\"x\"}", headers)
        end
    )");
    start();
    // Four posts are sent, but /missing has no route and must not call back, so the wait counts
    // requests at the server as well as answers in the log.
    ASSERT_TRUE(framesUntil([&] {
        return printed("cfg answer []") && printed("typed {\"ok\":true}") && server.requests().size() == 4;
    }));
    // The server can have seen all four requests before the reply to /missing is handled, so a few
    // more frames give a wrong callback the chance to show.
    frames(5);
    EXPECT_FALSE(log_.containsSubstring("missing called"));

    for (const auto& request : server.requests()) {
        SCOPED_TRACE(request.target);
        EXPECT_EQ(request.method, "POST");
        EXPECT_TRUE(request.hasHeader("Content-Length"));
        EXPECT_FALSE(request.hasHeader("Transfer-Encoding"));
        if (request.path == "/typed") {
            EXPECT_EQ(request.header("Content-Type"), "application/json");
            EXPECT_EQ(request.header("X-Token"), "t1");
        } else {
            // This is the default when the script's dictionary names no type; /typed above shows
            // that a type given there replaces it.
            EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        }
        if (request.path == "/cfg") {
            EXPECT_EQ(request.body, "{\"a\":1}");
        }
        if (request.path == "/event") {
            EXPECT_EQ(request.body, "{\"e\":\"x\"}");
        }
    }
}

TEST_F(CMainTest, JobsReportInTheOrderTheirRequestsComplete) {
    testsupport::HttpTestServer server;
    server.route("POST", "/slow", [](const testsupport::HttpRequest&) {
        auto response = testsupport::HttpResponse::text("slow");
        // The delay makes the request posted first the last to finish. If the posts ran one at a
        // time, "answer slow" would be logged first.
        response.delay = std::chrono::milliseconds(300);
        return response;
    });
    server.route("POST", "/fast", [](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text("fast"); });
    mainScript("BASE = '" + server.url("") + R"('
        luaMain = {}
        function luaMain:start()
            local headers = Collections.TextDictionary.New()
            CGameUtil.DowloadGlobalCfg(BASE .. "/slow", "", headers, function(text) print("answer " .. text) end)
            CGameUtil.DowloadGlobalCfg(BASE .. "/fast", "", headers, function(text) print("answer " .. text) end)
        end
    )");
    start();
    ASSERT_TRUE(framesUntil([&] { return printed("answer slow"); }));
    std::vector<std::string> answers;
    for (auto& line : log_.lines())
        if (line.text.rfind("answer ", 0) == 0) answers.push_back(line.text);
    EXPECT_EQ(answers, (std::vector<std::string>{"answer fast", "answer slow"}));
}

}  // namespace
}  // namespace quillmoor
