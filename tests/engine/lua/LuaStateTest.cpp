/*
 * Runs a Lua state from C++ and checks what comes back: script output and errors, files and
 * modules found on a search path, reloads, functions looked up by dotted path, and which LuaState
 * owns a lua_State. Tests feed it code with doString or doFile, then read the result with eval,
 * which compiles "return " plus an expression and converts its value. Failures reach C++ as
 * LuaError, whose message and traceback are checked separately. No test here calls start(), so
 * what they check holds for a state that has only been constructed.
 */
#include "engine/lua/LuaState.h"

#include "LuaTestSupport.h"
#include "engine/base/Log.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/SupportScripts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using engine::LogLevel;
using engine::LuaError;
using engine::LuaState;
using testsupport::errorOf;
using testsupport::eval;

TEST(LuaState, OpensStandardAndLuaJitLibraries) {
    LuaState state;
    // The four type names are joined without separators, so one comparison covers all four
    // lookups.
    EXPECT_EQ(eval<std::string>(state, "type(string.format) .. type(bit.band) .. type(jit.version) .. "
                                       "type(require('ffi').new)"),
              "functionfunctionstringfunction");
}

TEST(LuaState, PrintJoinsArgumentsWithTabsIntoTheInfoLog) {
    LuaState state;
    engine::LogCapture capture;
    // The nil in the middle must not end the argument list, and the table has to print through its
    // __tostring.
    state.doString("print('a', 1, nil, true, setmetatable({}, {__tostring = function() return 'T' end}))");
    EXPECT_TRUE(capture.contains(LogLevel::Info, "a\t1\tnil\ttrue\tT"));
    state.doString("print()");
    EXPECT_TRUE(capture.contains(LogLevel::Info, ""));
}

TEST(LuaState, ScriptErrorsCarryMessageAndTraceback) {
    LuaState state;
    try {
        state.doString("local function inner() error('broken here') end\nlocal function outer() inner() end\nouter()",
                       "@panel.lua");
        // FAIL() records the failure and returns from the test, so a script that wrongly succeeds
        // cannot pass by skipping the catch block.
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "panel.lua:1: broken here");
        EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.traceback().find("in function 'inner'"), std::string::npos);
        EXPECT_NE(e.traceback().find("panel.lua:2"), std::string::npos);
        EXPECT_EQ(std::string(e.what()), e.message() + "\n" + e.traceback());
    }
    // Non-string error values keep a readable message.
    EXPECT_EQ(errorOf(state, "error(setmetatable({}, {__tostring = function() return 'custom' end}))"), "custom");
    // A table without __tostring has no text of its own, so the message names its type instead.
    EXPECT_EQ(errorOf(state, "error({})"), "(error object is a table value)");
    // A syntax error has a message and no traceback.
    try {
        // Nothing has run when compiling fails, so there is no call stack to report. The = prefix
        // makes Lua show the chunk name as it stands.
        state.doString("local = 1", "=chunk");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("chunk:1:"), std::string::npos);
        EXPECT_TRUE(e.traceback().empty());
    }
}

// They are embedded compiled, so that no start parses them, and still name their lines.
TEST(LuaState, SupportScriptsRunAsBytecodeThatKeepsItsLines) {
    // LuaJIT bytecode begins with the bytes 0x1b, 'L', 'J'. The hex escape ends at L because L is
    // not a hex digit.
    for (const auto& script : engine::detail::supportScripts())
        EXPECT_EQ(script.bytecode.substr(0, 3), "\x1bLJ") << script.chunkName;
    LuaState state;
    try {
        // The nil arguments make the call fail inside the support script, so one of its frames
        // appears in the traceback with a line number taken from the bytecode.
        state.doString("local f = require('bridge.int64').fromHalves\nf(nil, nil)", "@caller.lua");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(e.traceback().find("bridge/int64.lua:"), std::string::npos) << e.traceback();
    }
}

class LuaFiles : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
    // Members are initialised in declaration order, so dir_ must stay above root_, which reads its
    // path. state_ comes last and is destroyed first, while dir_ still exists.
    std::string root_ = dir_.path().string();
    LuaState state_;
};

TEST_F(LuaFiles, DoFileResolvesSlashAndDotNamesAgainstTheSearchPath) {
    // The script counts its own runs in a global. Unlike require, doFile runs the file at each
    // call, so the slash and dotted names together bring ran to 2.
    testsupport::writeFile(root_ + "/framework/luaMain.lua", "ran = (ran or 0) + 1");
    testsupport::writeFile(root_ + "/framework/util/init.lua", "return {answer = 42}");
    state_.addSearchPath(root_);
    state_.addSearchPath(root_);  // a second time changes nothing
    state_.doFile("framework/luaMain.lua");
    state_.doFile("framework.luaMain");
    EXPECT_EQ(eval<int>(state_, "ran"), 2);
    EXPECT_EQ(eval<int>(state_, "require('framework.util').answer"), 42);
    std::string path = eval<std::string>(state_, "package.path");
    // Only the folder added, once: nothing of the machine's own Lua folders or the working directory.
    EXPECT_EQ(path, root_ + "/?.lua;" + root_ + "/?/init.lua");
    EXPECT_EQ(eval<std::string>(state_, "package.cpath"), "");
}

TEST_F(LuaFiles, AReloadedModuleRunsAgainAndReplacesItsLoadedEntry) {
    // runs tells whether the file was executed again, and damage tells which version of it is
    // loaded.
    testsupport::writeFile(root_ + "/game/rules.lua", "runs = (runs or 0) + 1 return {damage = 1}");
    state_.addSearchPath(root_);
    state_.doString("rules = require('game.rules')");
    // The module name is the path below a search folder, with dots for slashes and no extension.
    // An init.lua takes the name of its folder, and a file of another type or outside the search
    // path gets an empty name.
    EXPECT_EQ(state_.moduleNameOf(root_ + "/game/rules.lua"), "game.rules");
    EXPECT_EQ(state_.moduleNameOf(root_ + "/game/init.lua"), "game");
    EXPECT_EQ(state_.moduleNameOf(root_ + "/game/rules.txt"), "");
    EXPECT_EQ(state_.moduleNameOf(dir_.path().parent_path().string() + "/elsewhere.lua"), "");

    testsupport::writeFile(root_ + "/game/rules.lua", "runs = (runs or 0) + 1 return {damage = 2}");
    EXPECT_TRUE(state_.reloadModule("game.rules"));
    EXPECT_EQ(eval<int>(state_, "runs"), 2);
    EXPECT_EQ(eval<int>(state_, "require('game.rules').damage"), 2);
    EXPECT_EQ(eval<int>(state_, "rules.damage"), 1);  // what a script kept is its own to replace
    // A module that was never loaded gives false, not an error.
    EXPECT_FALSE(state_.reloadModule("game.never_loaded"));

    // A file that no longer compiles, or fails as it runs, leaves the loaded module as it was.
    for (const char* broken : {"return {damage = = 3}", "error('not today')"}) {
        testsupport::writeFile(root_ + "/game/rules.lua", broken);
        try {
            state_.reloadModule("game.rules");
            FAIL() << broken;
        } catch (const LuaError& e) {
            EXPECT_NE(e.message().find("rules.lua:1:"), std::string::npos) << e.message();
        }
        // The value is still 2, from the last reload that worked.
        EXPECT_EQ(eval<int>(state_, "require('game.rules').damage"), 2) << broken;
    }
}

TEST_F(LuaFiles, MissingFileListsEveryPlaceTried) {
    state_.addSearchPath(root_);
    try {
        state_.doFile("framework/luaMain.lua");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        // Position 0 means that the message starts with this text.
        EXPECT_EQ(e.message().find("cannot find 'framework/luaMain.lua' on package.path:"), 0u);
        // The .lua ending is dropped before the name is put into the path patterns, so the first
        // place tried is luaMain.lua and not luaMain.lua.lua.
        EXPECT_NE(e.message().find("no file '" + root_ + "/framework/luaMain.lua'"), std::string::npos);
        EXPECT_NE(e.message().find("no file '" + root_ + "/framework/luaMain/init.lua'"), std::string::npos);
    }
}

TEST_F(LuaFiles, SyntaxAndRuntimeErrorsOfAFileNameTheFile) {
    testsupport::writeFile(root_ + "/bad.lua", "local x = = 1");
    testsupport::writeFile(root_ + "/fails.lua", "\nerror('at start')");
    state_.addSearchPath(root_);
    try {
        state_.doFile("bad");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("bad.lua:1:"), std::string::npos) << e.message();
    }
    try {
        state_.doFile("fails.lua");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("fails.lua:2: at start"), std::string::npos) << e.message();
        EXPECT_FALSE(e.traceback().empty());
    }
}

namespace {
// A module loader in the form require expects: it leaves one table on the stack and returns 1, and
// require keeps that table in package.loaded.
int openTinyModule(lua_State* L) {
    lua_newtable(L);
    lua_pushstring(L, lua_tostring(L, 1));  // require passes the module name
    // lua_setfield pops the string, leaving the table on top as the result.
    lua_setfield(L, -2, "name");
    return 1;
}
}  // namespace

TEST(LuaState, PreloadedModuleIsFoundByRequireWithoutAFile) {
    LuaState state;
    state.preloadModule("tiny", openTinyModule);
    EXPECT_EQ(eval<std::string>(state, "require('tiny').name"), "tiny");
    // The first require above has already loaded the module, so this one must hand back the stored
    // table.
    EXPECT_TRUE(eval<bool>(state, "require('tiny') == package.loaded.tiny"));
}

TEST(LuaState, FindFunctionResolvesDottedPathsFromTheGlobals) {
    LuaState state;
    state.doString(R"(
        Panel = {onShow = function() return 'shown' end, sub = {deep = function() return 'deep' end}, n = 5}
        setmetatable(Panel, {__index = {inherited = function() return 'meta' end}})
        function top() return 'top' end
        Broken = setmetatable({}, {__index = function() error('no reading here') end})
    )");
    // The rows cover plain and nested fields, a function reached through __index, a value that is
    // no function, indexing a number, missing names, an __index that raises an error, and empty
    // path parts.
    struct Case {
        const char* path;
        const char* result;  // null: no function
    } cases[] = {
        {"top", "top"},        {"Panel.onShow", "shown"}, {"Panel.sub.deep", "deep"}, {"Panel.inherited", "meta"},
        {"Panel.n", nullptr},  {"Panel.n.x", nullptr},    {"Missing.f", nullptr},     {"Panel.missing", nullptr},
        {"Broken.f", nullptr}, {"", nullptr},             {"Panel..onShow", nullptr},
    };
    for (const auto& c : cases) {
        engine::LuaFunction f = state.findFunction(c.path);
        // A path that leads to no function gives an unset LuaFunction, even where reading it
        // raises a Lua error.
        EXPECT_EQ(f.isSet(), c.result != nullptr) << c.path;
        if (c.result) {
            EXPECT_EQ(f.call<std::string>(), c.result) << c.path;
        }
    }
    // Failed lookups must clean up too: a value left behind by one of the rows would show here.
    EXPECT_EQ(lua_gettop(state.raw()), 0);
}

TEST(LuaState, MainStateIsTheFirstOpenStateAndFromFindsTheOwner) {
    // Held by pointer so that it can be closed while second stays open.
    auto first = std::make_unique<LuaState>();
    LuaState second;
    EXPECT_EQ(LuaState::mainState(), first.get());
    EXPECT_EQ(LuaState::from(second.raw()), &second);
    // A coroutine has a lua_State of its own, yet must lead back to the LuaState that it was
    // created in. Its slot on the stack keeps it from being collected, so it is popped only after
    // the check.
    lua_State* thread = lua_newthread(second.raw());
    EXPECT_EQ(LuaState::from(thread), &second);
    lua_pop(second.raw(), 1);
    // Closing the main state passes the role on to the one still open.
    first.reset();
    EXPECT_EQ(LuaState::mainState(), &second);
}
