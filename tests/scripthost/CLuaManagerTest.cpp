/*
 * Checks the script host by writing a small luaMain.lua into a scratch directory, starting the
 * host on it and reading back the log, where the script's print output arrives as Info lines. The
 * host is a singleton that outlives a fixture, so the destructor resets it between tests. Each
 * test writes its script before start(), because the start is what runs it, and then calls the
 * manager as the application would. Clearing the log after the start separates what later calls
 * report from what the start reported.
 */
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "scripthost/CLuaManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>

namespace quillmoor {
namespace {

using engine::LogLevel;

// The script host on its own: an engine with a scene, a scratch script directory, and the
// bridge's own classes as the only bindings. start() and frames() make the calls that the
// application's entry makes.
class CLuaManagerTest : public ::testing::Test {
protected:
    // The engine has to exist before start(), which puts the update pump object into its scene.
    CLuaManagerTest() : engine_(std::make_unique<engine::Engine>()) {}
    ~CLuaManagerTest() override {
        // The scene goes first: the update pump in it points into the Lua state.
        engine_.reset();
        CLuaManager::resetForTests();
    }

    void mainScript(const std::string& code) {
        // start() passes dir_/lua as the script root, so the host finds its entry script at
        // framework/luaMain.lua below that.
        testsupport::writeFile(dir_ / "lua/framework/luaMain.lua", code);
    }
    // The host's start; true when it returned normally.
    bool start() {
        try {
            CLuaManager::Inst().InitStart(bindings_, (dir_ / "lua").string());
            return true;
        } catch (const std::exception& e) {
            // Records a failure without ending the test, so the tests that ignore the result of
            // start() still fail when it throws.
            ADD_FAILURE() << "start failed: " << e.what();
            return false;
        }
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // One engine frame of 1/45 s, about 22 ms, and then the host's own update, which is
            // what reaches luaMain:update.
            engine_->runFrame(1.0f / 45.0f);
            CLuaManager::Inst().Update();
        }
    }
    // For use after start(): the host's pointer is dereferenced here and must not be null.
    engine::LuaState& lua() { return *CLuaManager::Inst().GetLuaState(); }
    bool printed(const std::string& text) const { return log_.contains(LogLevel::Info, text); }

    testsupport::TempDir dir_;
    // Declared before engine_ and so built first, which lets it capture what the engine logs while
    // it is constructed.
    engine::LogCapture log_;
    // No test adds a class to this registry, so modules such as cjson that the scripts require
    // come from the host's own start.
    engine::BindingRegistry bindings_;
    std::unique_ptr<engine::Engine> engine_;
};

// Both functions are declared with a colon and so have a hidden self parameter. start receives
// luaMain in it, but getAudioManager prints nil, because the host calls that one without an
// argument.
TEST_F(CLuaManagerTest, StartsTheMainTableInOrder) {
    mainScript(R"(
        print("entry ran")
        luaMain = {}
        local audio = {}
        function luaMain:start() print("start self is luaMain: " .. tostring(self == luaMain)) end
        function luaMain:getAudioManager() print("getAudioManager self: " .. tostring(self)); return audio end
        function audio:playSound(name, force) print("playSound " .. name .. " " .. tostring(force)) end
    )");
    ASSERT_TRUE(start());
    auto lines = log_.lines();
    std::vector<std::string> order;
    // The start logs other lines too, such as its timing, so only the three whose order matters
    // are kept.
    for (auto& line : lines)
        if (line.text == "entry ran" || line.text.rfind("start self", 0) == 0 ||
            line.text.rfind("getAudioManager", 0) == 0)
            order.push_back(line.text);
    EXPECT_EQ(order, (std::vector<std::string>{"entry ran", "start self is luaMain: true",
                                               "getAudioManager self: nil"}));
    EXPECT_TRUE(log_.containsSubstring("Register lua type cost time: "));

    // playSound is also declared with a colon: "click" lands in name only if the host passes the
    // audio table first.
    CLuaManager::Inst().PlaySound("click", false);
    EXPECT_TRUE(printed("playSound click false"));
}

TEST_F(CLuaManagerTest, AnAudioManagerThatIsNoTableIsLeftUnset) {
    mainScript(R"(
        luaMain = {}
        function luaMain.getAudioManager() return 42 end
    )");
    // A wrong return type is an error in the log, not a failed start.
    EXPECT_TRUE(start());
    EXPECT_FALSE(CLuaManager::Inst().audioManager().isSet());
    EXPECT_TRUE(log_.contains(LogLevel::Error, "getAudioManager returned a number, not a table: no audio manager"));
}

TEST_F(CLuaManagerTest, TheScriptEnvironmentHasItsModules) {
    mainScript(R"(
        local cjson = require "cjson"
        print("json " .. cjson.encode({1, 2}))
        print("bit " .. bit.band(6, 3) .. " ffi " .. type(require("ffi").new) .. " jit " .. type(jit.version))
        luaMain = {}
    )");
    start();
    // In the line below, 6 is 110 and 3 is 011 in binary, so bit.band gives 010, which is 2.
    EXPECT_TRUE(printed("json [1,2]"));
    EXPECT_TRUE(printed("bit 2 ffi function jit string"));
}

TEST_F(CLuaManagerTest, MissingMainTableIsLoggedAndEveryCallSkipped) {
    mainScript("function helper(args) return {args[1] * 2} end");
    EXPECT_TRUE(start());
    EXPECT_TRUE(log_.contains(LogLevel::Error, "luaMainTable is nil"));
    // Drops the error of the start, so the empty log expected below speaks for the skipped calls
    // alone.
    log_.clear();
    frames(3);
    auto& manager = CLuaManager::Inst();
    manager.OnConnectServer(101);
    manager.PlaySound("x", true);
    manager.GameQuit();
    EXPECT_TRUE(log_.lines().empty());

    // The state itself still serves lookups by name.
    auto args = engine::LuaTable::create(lua());
    args.set(1, 21);
    auto result = manager.CallLuaFunction("helper", args);
    // The helper doubles args[1], 21 to 42, and returns a table; that table is itself the result,
    // so 42 is at index 1.
    EXPECT_EQ(result.get<int>(1), 42);
}

TEST_F(CLuaManagerTest, ConnectionCallbacksUseTheirExactNames) {
    // Three of the callbacks are defined in both spellings and each prints its own key, so a call
    // that used the wrong case would show in the log.
    mainScript(R"(
        luaMain = {}
        for _, name in ipairs({"onConnectServer", "onDisconnectServer", "onUserDisconnectServer",
                               "OnReconnectServer", "OnConnectException",
                               "OnConnectServer", "onReconnectServer", "onConnectException"}) do
            luaMain[name] = function(self, value) print(name .. " " .. tostring(value)) end
        end
    )");
    start();
    auto& manager = CLuaManager::Inst();
    manager.OnConnectServer(101);
    manager.OnDisconnectServer(103);
    manager.OnUserDisconnectServer(105);
    manager.OnReconnectServer(104);
    manager.OnConnectException("reset by peer");
    EXPECT_TRUE(printed("onConnectServer 101"));
    EXPECT_TRUE(printed("onDisconnectServer 103"));
    EXPECT_TRUE(printed("onUserDisconnectServer 105"));
    EXPECT_TRUE(printed("OnReconnectServer 104"));
    EXPECT_TRUE(printed("OnConnectException reset by peer"));
    EXPECT_FALSE(log_.containsSubstring("OnConnectServer"));
    EXPECT_FALSE(log_.containsSubstring("onReconnectServer"));
    EXPECT_FALSE(log_.containsSubstring("onConnectException"));
}

TEST_F(CLuaManagerTest, MissingFunctionsAreSkippedSilently) {
    // Two ways to lack a usable function: update is present but is a number, and there is no
    // getAudioManager at all. onApplicationQuit exists only behind __index, so a raw lookup in
    // luaMain would miss it.
    mainScript(R"(
        luaMain = { update = 42 }
        setmetatable(luaMain, { __index = { onApplicationQuit = function(self) print("quit via metatable") end } })
    )");
    start();
    log_.clear();
    frames(5);
    CLuaManager::Inst().PlaySound("no audio table", false);
    EXPECT_TRUE(log_.lines().empty());
    CLuaManager::Inst().GameQuit();
    EXPECT_TRUE(printed("quit via metatable"));
}

TEST_F(CLuaManagerTest, CallLuaFunctionByDottedName) {
    mainScript(R"(
        luaMain = {}
        Panel = { onShow = function(args) print("onShow " .. #args .. " " .. args[2]); return "shown" end }
    )");
    start();
    auto args = engine::LuaTable::create(lua());
    args.set(1, "a");
    args.set(2, "b");
    auto result = CLuaManager::Inst().CallLuaFunction("Panel.onShow", args);
    EXPECT_TRUE(printed("onShow 2 b"));
    // A plain return value is found at index 1 of the result table, unlike a returned table, which
    // is the result itself.
    EXPECT_EQ(result.get<std::string>(1), "shown");

    log_.clear();
    // A missing field and a missing table end alike: an unset result and one error with the full
    // dotted name.
    EXPECT_FALSE(CLuaManager::Inst().CallLuaFunction("Panel.onHide", args).isSet());
    EXPECT_FALSE(CLuaManager::Inst().CallLuaFunction("Nowhere.onShow", args).isSet());
    EXPECT_EQ(log_.count(LogLevel::Error, "Lua function Panel.onHide not exists"), 1u);
    EXPECT_EQ(log_.count(LogLevel::Error, "Lua function Nowhere.onShow not exists"), 1u);
    EXPECT_EQ(log_.lines().size(), 2u);
}

TEST_F(CLuaManagerTest, AnExistingPumpObjectIsKept) {
    // Created before the start, so that the host finds an object of this name already in the
    // scene.
    auto* existing = engine::GameObject::create(engine_->scene(), "~LuaLooper");
    mainScript("luaMain = {}");
    start();
    int pumps = 0;
    for (auto* root : engine_->scene().roots())
        if (root->name() == "~LuaLooper") ++pumps;
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(engine_->scene().find("~LuaLooper"), existing);
}

TEST_F(CLuaManagerTest, ThePumpIsPersistent) {
    mainScript("luaMain = {}");
    start();
    auto* pump = engine_->scene().find("~LuaLooper");
    ASSERT_NE(pump, nullptr);
    EXPECT_TRUE(engine_->scene().isPersistent(pump));
}

TEST_F(CLuaManagerTest, ScriptErrorsAbandonOnlyTheirCallAndKeepTheStackBalanced) {
    mainScript(R"(
        luaMain = { n = 0 }
        function luaMain:update()
            self.n = self.n + 1
            if self.n % 2 == 1 then error("odd frame " .. self.n) end
        end
    )");
    start();
    lua_State* L = lua().raw();
    // The baseline for the check at the end: a single slot left behind by each failed call would
    // raise the top by 5000.
    const int top = lua_gettop(L);
    int errors = 0;
    for (int i = 0; i < 10000; ++i) {
        try {
            // Called directly, not through frames(), so that the LuaError which Update() lets out
            // can be caught and counted per call.
            CLuaManager::Inst().Update();
        } catch (const engine::LuaError& e) {
            ++errors;
            if (i == 0) {
                EXPECT_NE(std::string(e.what()).find("odd frame 1"), std::string::npos);
                EXPECT_NE(std::string(e.what()).find("stack traceback"), std::string::npos);
            }
        }
    }
    // n runs from 1 to 10000 and the script raises on odd values, which is half of them. The count
    // also shows that n keeps its increment when the call fails and that the next call still runs.
    EXPECT_EQ(errors, 5000);
    EXPECT_EQ(lua_gettop(L), top);
}

}  // namespace
}  // namespace quillmoor
