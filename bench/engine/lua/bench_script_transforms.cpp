// Transforms moved from scripts, beside the same Lua code on plain tables in the same run:
// - a local position written and read back, against a field of a plain table written and read;
// - a frame of 1,000 objects that each move their transform, against the same loop over 1,000
//   plain tables holding a position.
// Each Lua-loop benchmark runs `kLoop` rounds per iteration; ns per round = time / kLoop.
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

namespace {

constexpr int kLoop = 1000;
constexpr int kObjects = 1000;

struct Fixture {
    Fixture() {
        engine::BindingRegistry registry;
        engine::addEngineBindings(registry);
        registry.registerAll(state);
        state.start();
        lua_State* L = state.raw();
        lua_createtable(L, kObjects, 0);
        for (int i = 1; i <= kObjects; ++i) {
            engine::GameObject* go = engine::GameObject::create(engine.scene(), "Mover" + std::to_string(i));
            engine::detail::pushArgument(L, go->transform());
            lua_rawseti(L, -2, i);
        }
        lua_setglobal(L, "transforms");
        state.doString(R"(
tr = transforms[1]
plain = {localPosition = Vector3.New(0, 0, 0)}
tables = {}
for i = 1, #transforms do tables[i] = {localPosition = Vector3.New(i, 0, 0)} end
)");
    }
    engine::LuaFunction compile(const std::string& code) {
        luaL_loadbuffer(state.raw(), code.data(), code.size(), "=bench");
        return engine::LuaFunction::fromStack(state.raw(), -1, true);
    }
    engine::Engine engine;
    engine::LuaState state;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void luaLoop(benchmark::State& s, const std::string& body, int rounds) {
    auto loop = fixture().compile("local n = ... local v = Vector3.New(1, 2, 3) for i = 1, n do " + body + " end");
    for (auto _ : s) loop.call(rounds);
    s.SetItemsProcessed(s.iterations() * rounds);
}

void BM_PositionWriteRead_Ours(benchmark::State& s) {
    luaLoop(s, "tr.localPosition = v local p = tr.localPosition", kLoop);
}
void BM_PositionWriteRead_PlainTable(benchmark::State& s) {
    luaLoop(s, "plain.localPosition = v local p = plain.localPosition", kLoop);
}

const char* kMove = R"(
local objects, dt = ...
for i = 1, #objects do
    local o = objects[i]
    local p = o.localPosition
    p.x = p.x + dt
    o.localPosition = p
end)";

void moveAll(benchmark::State& s, const char* global) {
    auto move = fixture().compile(kMove);
    engine::LuaTable objects = fixture().state.globalTable(global);
    for (auto _ : s) move.call(objects, 0.01);
    s.SetItemsProcessed(s.iterations() * kObjects);
    s.counters["objects"] = kObjects;
}
void BM_MoveObjects_Ours(benchmark::State& s) { moveAll(s, "transforms"); }
void BM_MoveObjects_PlainTables(benchmark::State& s) { moveAll(s, "tables"); }

}  // namespace

BENCHMARK(BM_PositionWriteRead_Ours);
BENCHMARK(BM_PositionWriteRead_PlainTable);
BENCHMARK(BM_MoveObjects_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveObjects_PlainTables)->Unit(benchmark::kMicrosecond);
