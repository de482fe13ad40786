#include "engine/lua/BindingRegistry.h"

#include "engine/base/Log.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/LuaProfiler.h"

#include <chrono>
#include <map>

namespace engine {

namespace {

// A step waiting for its first use; owned by the state's class registry.
struct LazyBinding final : detail::BindingBase {
    LuaState* state = nullptr;
    std::string qualifiedName;
    BindingRegistry::Step step;
};

bool runLazy(LazyBinding* binding) {
    try {
        binding->step(*binding->state);
        return true;
    } catch (const std::exception& e) {
        detail::pendingError() = binding->qualifiedName + ": registration failed: " + e.what();
        return false;
    }
}

// __index of a module with types registered on first use. Upvalue 1: name → LazyBinding;
// upvalue 2: the module's previous __index (or nil).
int lazyIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    auto* binding = static_cast<LazyBinding*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (binding) {
        lua_pushvalue(L, 2);
        lua_pushnil(L);
        lua_rawset(L, lua_upvalueindex(1));
        if (!runLazy(binding)) return detail::raisePending(L);
        lua_pushvalue(L, 2);
        lua_rawget(L, 1);
        return 1;
    }
    if (lua_isfunction(L, lua_upvalueindex(2))) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_call(L, 2, 1);
        return 1;
    }
    if (lua_istable(L, lua_upvalueindex(2))) {
        lua_pushvalue(L, 2);
        lua_gettable(L, lua_upvalueindex(2));
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

struct BridgeLog {};
struct BridgeProfiler {};

}  // namespace

BindingRegistry::BindingRegistry() { add("Bridge", registerBridgeClasses); }

void BindingRegistry::add(std::string name, Step step) { steps_.push_back({std::move(name), std::move(step)}); }

void BindingRegistry::addOnFirstUse(std::string modulePath, std::string typeName, Step step) {
    lazy_.push_back({std::move(modulePath), std::move(typeName), std::move(step)});
}

void BindingRegistry::registerAll(LuaState& state) const {
    state.checkThread();
    auto started = std::chrono::steady_clock::now();
    detail::CollectorPause paused(state.raw());
    for (const auto& entry : steps_) entry.step(state);

    lua_State* L = state.raw();
    std::map<std::string, std::vector<const LazyEntry*>> byModule;
    for (const auto& entry : lazy_) byModule[entry.modulePath].push_back(&entry);
    for (const auto& [modulePath, entries] : byModule) {
        // Stack: module, pending bindings, module metatable (the guard drops them)
        detail::StackGuard guard(L);
        detail::pushModuleTable(L, modulePath);
        int module = lua_gettop(L);
        lua_newtable(L);
        int pending = lua_gettop(L);
        for (const LazyEntry* entry : entries) {
            auto binding = std::make_unique<LazyBinding>();
            binding->state = &state;
            binding->qualifiedName = modulePath.empty() ? entry->typeName : modulePath + "." + entry->typeName;
            binding->step = entry->step;
            lua_pushlstring(L, entry->typeName.data(), entry->typeName.size());
            lua_pushlightuserdata(L, &state.classes().own(std::move(binding)));
            lua_rawset(L, pending);
        }
        if (!lua_getmetatable(L, module)) {
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setmetatable(L, module);
        }
        int meta = lua_gettop(L);
        lua_pushvalue(L, pending);
        lua_getfield(L, meta, "__index");
        lua_pushcclosure(L, lazyIndex, 2);
        lua_setfield(L, meta, "__index");
    }

    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    log::info("Register lua type cost time: {0}", elapsed.count());
}

std::vector<std::string> BindingRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& entry : steps_) out.push_back(entry.name);
    for (const auto& entry : lazy_)
        out.push_back(entry.modulePath.empty() ? entry.typeName : entry.modulePath + "." + entry.typeName);
    return out;
}

void registerBridgeClasses(LuaState& state) {
    ClassBinder<BridgeLog>(state, "Log", "Bridge")
        .rawFunction("info", detail::logInfo)
        .rawFunction("warn", detail::logWarn)
        .rawFunction("error", detail::logError);

    LuaProfiler* profiler = &state.profiler();
    ClassBinder<BridgeProfiler>(state, "Profiler", "Bridge")
        .staticFunction("beginSample", [profiler](std::string_view name) { profiler->beginSample(name); }, {"name"})
        .staticFunction("endSample",
                        [profiler] {
                            if (!profiler->endSample()) throw std::runtime_error("no sample is open");
                        })
        .staticFunction("report", [profiler] { return profiler->report(); })
        .staticFunction("reset", [profiler] { profiler->reset(); });
}

}  // namespace engine
