// Bridge costs beside hand-written baselines in the same run:
// - a method call through our references vs lua_getfield + lua_pcall on a table on the stack;
// - a bound static function, a bound instance method with two arguments and a bound property
//   read, each vs a hand-written lua_CFunction doing the same, called from a Lua loop; the
//   hand-written method is looked up both through a C __index that also serves the property and
//   through an __index that is the methods table itself (the fastest lookup Lua has).
// Each Lua-loop benchmark runs `kLoop` calls per iteration; ns per call = time / kLoop.
// The SideBySide benchmarks run our loop and its baseline's in turn in every iteration and report
// the ratio (x_baseline; goal: at most 1.5): on a shared machine, load changes between two
// separate benchmarks far more than between two halves of one iteration.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>

namespace {

constexpr int kLoop = 1000;

struct Point {
    int add(int a, int b) { return x += a + b; }
    int getX() const { return x; }
    int x = 0;
};

int staticAdd(int a, int b) { return a + b; }

// ---- hand-written glue, the baseline ----
int rawStatic(lua_State* L) {
    lua_pushinteger(L, staticAdd(static_cast<int>(luaL_checkinteger(L, 1)), static_cast<int>(luaL_checkinteger(L, 2))));
    return 1;
}
template <const char* Metatable>
Point* rawSelf(lua_State* L) {
    return *static_cast<Point**>(luaL_checkudata(L, 1, Metatable));
}
constexpr char kRawPoint[] = "RawPoint";
constexpr char kRawPointMethods[] = "RawPointMethods";
template <const char* Metatable>
int rawAdd(lua_State* L) {
    Point* p = rawSelf<Metatable>(L);
    lua_pushinteger(L, p->add(static_cast<int>(luaL_checkinteger(L, 2)), static_cast<int>(luaL_checkinteger(L, 3))));
    return 1;
}
int rawIndex(lua_State* L) {  // methods table first, then the property, as a bound class does
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    const char* key = lua_tostring(L, 2);
    if (key && key[0] == 'x' && key[1] == 0) {
        lua_pushinteger(L, rawSelf<kRawPoint>(L)->getX());
        return 1;
    }
    return 0;
}

struct Fixture {
    Fixture() {
        engine::ClassBinder<Point>(state, "Point")
            .staticFunction("staticAdd", &staticAdd)
            .function("add", &Point::add)
            .property("x", &Point::getX);
        lua_State* L = state.raw();
        // The same class by hand: a userdata holding a pointer, a metatable with methods.
        luaL_newmetatable(L, kRawPoint);
        lua_newtable(L);
        lua_pushcfunction(L, rawAdd<kRawPoint>);
        lua_setfield(L, -2, "add");
        lua_pushcclosure(L, rawIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, rawStatic);
        lua_setfield(L, -2, "staticAdd");
        lua_setglobal(L, "RawPoint");
        pushRawPoint(L, kRawPoint);
        lua_setglobal(L, "raw");
        // The same method with the methods table as __index (which cannot serve a property).
        luaL_newmetatable(L, kRawPointMethods);
        lua_newtable(L);
        lua_pushcfunction(L, rawAdd<kRawPointMethods>);
        lua_setfield(L, -2, "add");
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        pushRawPoint(L, kRawPointMethods);
        lua_setglobal(L, "rawMethods");
        compile("bound = ...").call(std::make_shared<Point>());
        state.doString("t = {} function t:update() end");
        table = state.globalTable("t");
    }
    void pushRawPoint(lua_State* L, const char* metatable) {
        auto** box = static_cast<Point**>(lua_newuserdata(L, sizeof(Point*)));
        *box = &rawPoint;
        luaL_getmetatable(L, metatable);
        lua_setmetatable(L, -2);
    }
    engine::LuaFunction compile(const std::string& code) {
        luaL_loadbuffer(state.raw(), code.data(), code.size(), "=bench");
        return engine::LuaFunction::fromStack(state.raw(), -1, true);
    }
    engine::LuaState state;
    Point rawPoint;
    engine::LuaTable table;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void luaLoop(benchmark::State& s, const std::string& body) {
    auto loop = fixture().compile("local n = ... for i = 1, n do " + body + " end");
    for (auto _ : s) loop.call(kLoop);
    s.SetItemsProcessed(s.iterations() * kLoop);
}

// Argument: 0 the static function, 1 the method against the methods-table __index, 2 the
// method against the C __index, 3 the property read.
void BM_SideBySide(benchmark::State& s) {
    static const std::pair<const char*, const char*> kPairs[] = {
        {"Point.staticAdd(i, 1)", "RawPoint.staticAdd(i, 1)"},
        {"bound:add(1, 2)", "rawMethods:add(1, 2)"},
        {"bound:add(1, 2)", "raw:add(1, 2)"},
        {"local x = bound.x", "local x = raw.x"},
    };
    const auto& [oursBody, baselineBody] = kPairs[s.range(0)];
    auto ours = fixture().compile(std::string("local n = ... for i = 1, n do ") + oursBody + " end");
    auto baseline = fixture().compile(std::string("local n = ... for i = 1, n do ") + baselineBody + " end");
    using Clock = std::chrono::steady_clock;
    double oursTotal = 0, baselineTotal = 0;
    for (auto _ : s) {
        auto start = Clock::now();
        ours.call(kLoop);
        auto middle = Clock::now();
        baseline.call(kLoop);
        auto end = Clock::now();
        const double o = std::chrono::duration<double>(middle - start).count();
        oursTotal += o;
        baselineTotal += std::chrono::duration<double>(end - middle).count();
        s.SetIterationTime(o);
    }
    s.SetItemsProcessed(s.iterations() * kLoop);
    s.counters["x_baseline"] = oursTotal / baselineTotal;
}

void BM_CallMethod_Ours(benchmark::State& s) {
    const engine::LuaTable& t = fixture().table;
    for (auto _ : s) engine::callMethod(t, "update");
}
void BM_CallMethod_Baseline(benchmark::State& s) {
    lua_State* L = fixture().state.raw();
    lua_getglobal(L, "t");
    int table = lua_gettop(L);
    for (auto _ : s) {
        lua_getfield(L, table, "update");
        lua_pushvalue(L, table);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
    lua_settop(L, table - 1);
}
void BM_StaticFunction_Ours(benchmark::State& s) { luaLoop(s, "Point.staticAdd(i, 1)"); }
void BM_StaticFunction_Baseline(benchmark::State& s) { luaLoop(s, "RawPoint.staticAdd(i, 1)"); }
void BM_Method2Args_Ours(benchmark::State& s) { luaLoop(s, "bound:add(1, 2)"); }
void BM_Method2Args_Baseline(benchmark::State& s) { luaLoop(s, "raw:add(1, 2)"); }
void BM_Method2Args_MethodsTableBaseline(benchmark::State& s) { luaLoop(s, "rawMethods:add(1, 2)"); }
void BM_PropertyRead_Ours(benchmark::State& s) { luaLoop(s, "local x = bound.x"); }
void BM_PropertyRead_Baseline(benchmark::State& s) { luaLoop(s, "local x = raw.x"); }

}  // namespace

BENCHMARK(BM_CallMethod_Ours);
BENCHMARK(BM_CallMethod_Baseline);
BENCHMARK(BM_StaticFunction_Ours);
BENCHMARK(BM_StaticFunction_Baseline);
BENCHMARK(BM_Method2Args_Ours);
BENCHMARK(BM_Method2Args_Baseline);
BENCHMARK(BM_Method2Args_MethodsTableBaseline);
BENCHMARK(BM_PropertyRead_Ours);
BENCHMARK(BM_PropertyRead_Baseline);
BENCHMARK(BM_SideBySide)->ArgName("pair")->DenseRange(0, 3)->UseManualTime();
