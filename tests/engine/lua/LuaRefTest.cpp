/*
 * Checks how C++ holds Lua values and calls Lua functions through references: which arguments a
 * call passes, how results convert, what errors turn into and when a reference counts as unset.
 * The fixture loads a small script and keeps references to two of its tables; the tests call
 * through them and look at the effect from the Lua side with eval. Two rules run through the
 * tests: an unset reference gives default values instead of failing, and a call leaves the Lua
 * stack as deep as it found it, even when it throws.
 */
#include "engine/lua/LuaRef.h"

#include "LuaTestSupport.h"
#include "engine/lua/LuaState.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

using engine::callMethod;
using engine::LuaError;
using engine::LuaFunction;
using engine::LuaState;
using engine::LuaTable;
using testsupport::eval;

class LuaRefs : public ::testing::Test {
protected:
    // Main's functions record their arguments in calls, return values or raise, and one field is a
    // plain number. Derived has only its own name and finds the rest in Main through __index. Each
    // test gets a fresh fixture, so calls starts empty.
    void SetUp() override {
        state_.doString(R"(
            calls = {}
            Main = {name = 'main', notAFunction = 5}
            function Main.plain(...) calls[#calls + 1] = {n = select('#', ...), ...} end
            function Main:method(a, b) calls[#calls + 1] = {self = self, a = a, b = b} end
            function Main:sum(a, b) return a + b, self.name end
            function Main:fail() error('method failed') end
            Derived = setmetatable({name = 'derived'}, {__index = Main})
        )");
        main_ = state_.globalTable("Main");
        derived_ = state_.globalTable("Derived");
    }
    int top() const { return lua_gettop(state_.raw()); }

    // Declared before the tables, so it is destroyed after them and their references are released
    // while the state is still open.
    LuaState state_;
    LuaTable main_, derived_;
};

// plain stores select('#', ...), which counts every argument passed, nil included. A count of 0
// for the empty call therefore shows that no hidden table was added.
TEST_F(LuaRefs, MethodCallPassesTheTableFirstAndPlainCallDoesNot) {
    callMethod(main_, "method", 7, "x");
    EXPECT_TRUE(eval<bool>(state_, "calls[1].self == Main and calls[1].a == 7 and calls[1].b == 'x'"));
    main_.getFunction("plain").call(1, 2);
    EXPECT_TRUE(eval<bool>(state_, "calls[2].n == 2 and calls[2][1] == 1 and calls[2][2] == 2"));
    main_.getFunction("plain").call();
    EXPECT_EQ(eval<int>(state_, "calls[3].n"), 0);
}

// The function comes from Main, but self must be the table the call was made on: self.name gives
// 'derived', not 'main'. Asking for two result types returns both, here 2 + 3 = 5 and the name.
TEST_F(LuaRefs, MethodFoundThroughMetatableIndexGetsTheDerivedTable) {
    auto [sum, name] = callMethod<int, std::string>(derived_, "sum", 2, 3);
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(name, "derived");
}

// A field that holds a number, a missing field and an unset table are treated alike: nothing is
// called, no error is thrown and the result is the type's default, 0 for int.
TEST_F(LuaRefs, NonFunctionFieldsAreSkippedSilently) {
    EXPECT_EQ(callMethod<int>(main_, "notAFunction"), 0);
    EXPECT_EQ(callMethod<int>(main_, "missing", 1), 0);
    callMethod(LuaTable(), "method");
    EXPECT_EQ(eval<int>(state_, "#calls"), 0);
    EXPECT_FALSE(main_.getFunction("notAFunction").isSet());
}

// Mixes successful, failing and skipped calls, because each leaves by a different path. A single
// slot left behind by one of them would show at once in the depth check, and ASSERT stops the loop
// there.
TEST_F(LuaRefs, ScriptErrorsThrowAndTheStackStaysBalanced) {
    int before = top();
    for (int i = 0; i < 10000; ++i) {
        switch (i % 4) {
            case 0: EXPECT_EQ(callMethod<int>(main_, "sum", i, 1), i + 1); break;
            case 1: EXPECT_THROW(callMethod(main_, "fail"), LuaError); break;
            case 2: EXPECT_THROW(main_.getFunction("sum").call<int>(), LuaError); break;  // nil + nil
            case 3: callMethod(main_, "missing"); break;
        }
        ASSERT_EQ(top(), before) << "after call " << i;
    }
    try {
        callMethod(main_, "fail");
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "(string):7: method failed");
        EXPECT_NE(e.traceback().find("(string):7:"), std::string::npos) << e.traceback();
    }
}

// Results are matched to the requested types by position, so the nil in the middle becomes an
// empty string and does not shift 'three'.
TEST_F(LuaRefs, ResultsConvertAndNilGivesDefaults) {
    LuaFunction f = testsupport::compile(state_, "return 1, nil, 'three'");
    auto [a, b, c] = f.call<int, std::string, std::string>();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, "");
    EXPECT_EQ(c, "three");
    // A result C++ cannot convert names the function that gave it.
    auto messageOf = [](auto call) {
        try {
            call();
        } catch (const LuaError& e) {
            return e.message();
        }
        // A call that does not throw gives an empty text, which equals none of the messages
        // expected below.
        return std::string();
    };
    state_.doString("obj = {}\nfunction obj:count() return 'text' end", "=test");
    // The wording depends on how the function was reached: a main chunk by its chunk name, a
    // function by the line where it is defined, and a call through callMethod by the method name.
    EXPECT_EQ(messageOf([&] { testsupport::compile(state_, "return 'text'").call<int>(); }),
              "bad result from main chunk of test: number expected, got string");
    EXPECT_EQ(messageOf([&] { state_.globalTable("obj").get<LuaFunction>("count").call<int>(); }),
              "bad result from function <test:2>: number expected, got string");
    EXPECT_EQ(messageOf([&] { callMethod<int>(state_.globalTable("obj"), "count"); }),
              "bad result from method 'count': number expected, got string");
}

TEST_F(LuaRefs, CallReturningArrayWrapsSingleValues) {
    state_.doString(R"(
        function asTable(args) return {args[1] * 2, args[2] * 2} end
        function asValue(args) return #args end
        function nothing() end
    )");
    LuaTable args = LuaTable::create(state_);
    args.set(1, 10);
    args.set(2, 20);
    // A returned table is handed back as it is: {10, 20} becomes {20, 40}.
    LuaTable doubled = state_.findFunction("asTable").callReturningArray(args);
    EXPECT_EQ(doubled.get<int>(2), 40);
    // #args is the plain number 2, so it arrives as the only element of a new table, {2}.
    LuaTable wrapped = state_.findFunction("asValue").callReturningArray(args);
    EXPECT_EQ(wrapped.rawLength(), 1u);
    EXPECT_EQ(wrapped.get<int>(1), 2);
    // No result at all gives an unset table, not an empty one, so callers can tell the two apart.
    EXPECT_FALSE(state_.findFunction("nothing").callReturningArray(args).isSet());
}

TEST_F(LuaRefs, ReleasedCopiedAndOrphanedReferences) {
    LuaTable copy = main_;
    main_.release();
    main_.release();  // twice is harmless
    EXPECT_FALSE(main_.isSet());
    EXPECT_TRUE(copy.isSet());  // each copy holds its own reference
    EXPECT_EQ(copy.get<std::string>("name"), "main");
    EXPECT_EQ(callMethod<int>(main_, "sum", 1, 2), 0);

    // The registry slot is really given back: the same count of references before and after.
    lua_State* L = state_.raw();
    // Counts the registry's entries from inside Lua. If the 100 temporary copies below kept their
    // slots, the second count would be higher.
    int live = eval<int>(state_, "(function() local n = 0 for _ in pairs(debug.getregistry()) do n = n + 1 end "
                                 "return n end)()");
    for (int i = 0; i < 100; ++i) LuaTable(copy).release();
    EXPECT_EQ(eval<int>(state_, "(function() local n = 0 for _ in pairs(debug.getregistry()) do n = n + 1 end "
                                "return n end)()"),
              live);
    EXPECT_EQ(lua_gettop(L), 0);

    // Both references outlive the state they point into: it is closed at the end of the inner
    // block. From then on they must read as unset, give defaults when called or read, and accept
    // release() without touching the closed state.
    LuaFunction orphan;
    LuaTable orphanTable;
    {
        LuaState temporary;
        temporary.doString("function f() return 1 end t = {f = f}");
        orphan = temporary.findFunction("f");
        orphanTable = temporary.globalTable("t");
    }
    EXPECT_FALSE(orphan.isSet());
    EXPECT_EQ(orphan.call<int>(), 0);
    EXPECT_EQ(callMethod<int>(orphanTable, "f"), 0);
    EXPECT_EQ(orphanTable.get<int>("x"), 0);
    orphan.release();
}

TEST_F(LuaRefs, TableReadWriteLengthAndIteration) {
    LuaTable t = LuaTable::create(state_);
    t.set("name", std::string("n"));
    t.set(1, 10);
    t.set(2, 20);
    t.set(3, 30);
    EXPECT_EQ(t.get<std::string>("name"), "n");
    EXPECT_EQ(t.get<int>(3), 30);
    EXPECT_EQ(t.rawLength(), 3u);
    std::map<int, int> numbered;
    // The key "name" does not convert to int, so that entry is skipped and only the three numbered
    // ones arrive.
    t.forEach<int, int>([&](int k, int v) { numbered[k] = v; });
    EXPECT_EQ(numbered, (std::map<int, int>{{1, 10}, {2, 20}, {3, 30}}));
    std::map<std::string, std::string> named;
    // Here all four entries arrive, with 1 to 10 as "1" to "10". A number key turned into a string
    // in place on the stack would make lua_next lose its position.
    t.forEach<std::string, std::string>([&](std::string k, std::string v) { named[k] = v; });
    // Number keys and values convert to strings as Lua would, without disturbing the traversal.
    EXPECT_EQ(named.size(), 4u);
    EXPECT_EQ(named["name"], "n");

    // Reads and writes go through metatables; errors inside them become LuaError.
    state_.doString(R"(
        log = {}
        Proxy = setmetatable({}, {__index = function(_, k) return k .. '!' end,
                                  __newindex = function(_, k, v) log[#log + 1] = k .. '=' .. v end})
        Guarded = setmetatable({}, {__index = function() error('guarded') end})
    )");
    // Proxy itself stays empty, so both the read and the write reach its metamethods.
    LuaTable proxy = state_.globalTable("Proxy");
    EXPECT_EQ(proxy.get<std::string>("key"), "key!");
    proxy.set("a", 1);
    EXPECT_EQ(eval<std::string>(state_, "log[1]"), "a=1");
    EXPECT_THROW(state_.globalTable("Guarded").get<int>("x"), LuaError);
    EXPECT_EQ(lua_gettop(state_.raw()), 0);
}

TEST_F(LuaRefs, ReferencesCompareByValue) {
    // The two sides are separate references to one table. Main and Derived are different tables
    // and so unequal, while two unset references are equal.
    EXPECT_TRUE(state_.globalTable("Main") == main_);
    EXPECT_FALSE(derived_ == main_);
    EXPECT_TRUE(LuaTable() == LuaTable());
    EXPECT_FALSE(state_.globalTable("calls").isSet() == false);
    EXPECT_FALSE(state_.globalTable("nothing").isSet());
}

// A reference to any value keeps that value, whatever its type, and nil as unset.
TEST_F(LuaRefs, AnyValueIsReferencedAsItIs) {
    lua_State* L = state_.raw();
    state_.doString("values = { 7, 'text', true, Main, print }");
    // Stays on the stack during the loop as the source the references are compared with.
    state_.globalTable("values").push(L);
    for (int k = 1; k <= 5; ++k) {
        lua_rawgeti(L, -1, k);
        engine::LuaRef ref = engine::LuaRef::fromStack(L, -1);
        // fromStack leaves the value where it is, so it is popped here; from now on the reference
        // alone has to supply it.
        lua_pop(L, 1);
        ASSERT_TRUE(ref.isSet()) << k;
        ref.push(L);
        // The table is now one below the top, under the value pushed by the reference.
        // lua_rawequal then compares type and value without metamethods.
        lua_rawgeti(L, -2, k);
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << k;
        // Drops both compared values and brings the table back to the top for the next k.
        lua_pop(L, 2);
    }
    lua_pushnil(L);
    EXPECT_FALSE(engine::LuaRef::fromStack(L, -1).isSet());
    lua_settop(L, 0);
}
