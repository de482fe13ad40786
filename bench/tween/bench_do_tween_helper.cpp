// Creating and completing 10,000 short tweens from Lua through DoTweenHelper (a local move of one
// object), beside a Lua loop that only calls a bound function taking the same arguments: the time
// per tween against the time per bare call. With and without a completion function: with one,
// each completion also calls into Lua.
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/bindings/TweenLua.h"
#include "tween/DoTweenHelperLua.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

constexpr int kTweens = 10000;

// What the baseline calls: the same parameters, nothing done.
struct Bare {};

class Scripts {
public:
    Scripts() {
        static engine::BindingRegistry bindings = [] {
            engine::BindingRegistry r;
            r.add("DoTweenHelper", quillmoor::registerDoTweenHelper);
            r.add("Bare", [](engine::LuaState& lua) {
                engine::ClassBinder<Bare>(lua, "Bare")
                    .constructor<>()
                    .function("LocalMove",
                              [](Bare&, engine::GameObject*, engine::Vector3, int, float, const engine::LuaFunction&,
                                 std::optional<bool>) {},
                              {"go", "endvalue", "etype", "duration", "luafunc", "isFrom"});
            });
            r.add("Tween", engine::registerTween);
            engine::addEngineBindings(r);
            return r;
        }();
        bindings.registerAll(lua_);
        lua_.start();
        lua_.globals().set("go", engine::GameObject::create(engine_.scene(), "Mover"));
        lua_.doString(R"(
            h, bare, target = DoTweenHelper.New(), Bare.New(), Vector3.New(1, 2, 3)
            local function done() end
            function tweens(callback)
                local f = callback and done or nil
                for i = 1, 10000 do h:LocalMove(go, target, 1, 0.01, f) end
            end
            function calls(callback)
                local f = callback and done or nil
                for i = 1, 10000 do bare:LocalMove(go, target, 1, 0.01, f) end
            end
        )");
    }
    engine::LuaState& lua() { return lua_; }
    engine::tween::TweenManager& manager() { return tweens_; }

private:
    engine::Engine engine_;
    engine::tween::TweenManager tweens_;
    engine::LuaState lua_;
};

void report(benchmark::State& state) {
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bareCalls(benchmark::State& state) {
    Scripts s;
    engine::LuaFunction calls = s.lua().findFunction("calls");
    const bool callback = state.range(0) != 0;
    for (auto _ : state) calls.call(callback);
    report(state);
}
BENCHMARK(bareCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Made from Lua, then one update completes them all.
void helperTweens(benchmark::State& state) {
    Scripts s;
    engine::LuaFunction tweens = s.lua().findFunction("tweens");
    const bool callback = state.range(0) != 0;
    for (auto _ : state) {
        tweens.call(callback);
        s.manager().update(1, 1);
    }
    if (s.manager().activeCount() != 0) state.SkipWithError("tweens were left running");
    report(state);
}
BENCHMARK(helperTweens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
