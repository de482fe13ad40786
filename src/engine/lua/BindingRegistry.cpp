#include "engine/lua/BindingRegistry.h"

#include "engine/base/Log.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/LuaProfiler.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace {

// The steps of a state that wait for their first use; owned by the state's class registry.
class WaitingSteps final : public detail::BindingBase, public detail::PendingBindings {
public:
    struct Waiting {
        std::string name;
        BindingRegistry::Step step;
        std::vector<std::string> qualifiedNames;
        bool global = false;  // binds classes at global level (the shell's own) only
        bool ran = false;
    };

    explicit WaitingSteps(LuaState& state) : state_(state) {}

    void add(const std::string& name, const BindingRegistry::Step& step, const std::vector<std::string>& names) {
        bool global = true;
        for (const std::string& n : names) {
            stepsNaming_[n].push_back(waiting_.size());
            global = global && n.find('.') == std::string::npos;
        }
        waiting_.push_back({name, step, names, global});
    }

    void runFor(std::string_view qualifiedName) override {
        if (stepsNaming_.empty()) return;
        auto it = stepsNaming_.find(std::string(qualifiedName));
        if (it == stepsNaming_.end()) return;
        const std::vector<size_t> steps = std::move(it->second);
        stepsNaming_.erase(it);
        for (size_t i : steps)
            if (!waiting_[i].ran) run(waiting_[i]);
    }
    // Every step not run yet, in the order they were added.
    void runAll() {
        for (Waiting& w : waiting_)
            if (!w.ran) run(w);
    }
    void runForClassName(std::string_view name) override {
        if (name.empty()) return;
        std::vector<std::string> naming;
        for (const auto& [qualified, steps] : stepsNaming_)
            if (qualified == name || (qualified.ends_with(name) && qualified[qualified.size() - name.size() - 1] == '.'))
                naming.push_back(qualified);
        std::sort(naming.begin(), naming.end());  // the same order in every run
        for (const std::string& qualified : naming) runFor(qualified);
    }
    void runUntil(const std::function<bool()>& done) override {
        // By index, in order: a step never adds to the list. The steps of module classes go
        // first: a class wanted by its C++ type alone is most often a base, and the classes of
        // modules (the engine's) are the bases of the global ones, never the other way round.
        for (bool globals : {false, true})
            for (size_t i = 0; i < waiting_.size() && !done(); ++i)
                if (!waiting_[i].ran && waiting_[i].global == globals) run(waiting_[i]);
    }

private:
    // Marked as run first: a step that fails is not tried again, and one that needs a class of
    // its own while it runs does not run itself twice.
    void run(Waiting& w) {
        w.ran = true;
        detail::CollectorPause paused(state_.raw());
        try {
            w.step(state_);
        } catch (const std::exception& e) {
            throw std::runtime_error(w.name + ": registration failed: " + e.what());
        }
    }

    LuaState& state_;
    std::vector<Waiting> waiting_;
    std::unordered_map<std::string, std::vector<size_t>> stepsNaming_;  // names not yet used
};

// __index of a module with classes bound on first use. Upvalue 1: the WaitingSteps; upvalue 2:
// the module's path; upvalue 3: the module's previous __index (or nil).
int firstUseIndex(lua_State* L) {
    auto* steps = static_cast<WaitingSteps*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* module = lua_tolstring(L, lua_upvalueindex(2), &length);
        std::string qualified(module, length);
        qualified += '.';
        qualified += lua_tostring(L, 2);
        try {
            steps->runFor(qualified);
        } catch (const std::exception& e) {
            detail::pendingError() = e.what();
            return detail::raisePending(L);
        }
        lua_pushvalue(L, 2);
        lua_rawget(L, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
    }
    if (lua_isfunction(L, lua_upvalueindex(3))) {
        lua_pushvalue(L, lua_upvalueindex(3));
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_call(L, 2, 1);
        return 1;
    }
    if (lua_istable(L, lua_upvalueindex(3))) {
        lua_pushvalue(L, 2);
        lua_gettable(L, lua_upvalueindex(3));
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// "Engine.UI" of "Engine.UI.Button".
std::string modulePathOf(const std::string& qualifiedName) {
    const size_t dot = qualifiedName.rfind('.');
    return dot == std::string::npos ? std::string() : qualifiedName.substr(0, dot);
}

struct BridgeLog {};
struct BridgeProfiler {};

}  // namespace

BindingRegistry::BindingRegistry() { add("Bridge", registerBridgeClasses); }

void BindingRegistry::add(std::string name, Step step) { entries_.push_back({std::move(name), std::move(step), {}}); }

void BindingRegistry::addOnFirstUse(std::string name, std::vector<std::string> qualifiedNames, Step step) {
    if (qualifiedNames.empty()) throw std::logic_error(name + ": a step on first use names the classes it binds");
    entries_.push_back({std::move(name), std::move(step), std::move(qualifiedNames)});
}

void BindingRegistry::registerAll(LuaState& state) const {
    state.checkThread();
    auto started = std::chrono::steady_clock::now();
    detail::CollectorPause paused(state.raw());
    for (const auto& entry : entries_)
        if (entry.qualifiedNames.empty()) entry.step(state);

    lua_State* L = state.raw();
    detail::ClassRegistry& classes = state.classes();
    auto& steps = classes.own(std::make_unique<WaitingSteps>(state));
    std::set<std::string> modules, globals;
    for (const auto& entry : entries_) {
        if (entry.qualifiedNames.empty()) continue;
        steps.add(entry.name, entry.step, entry.qualifiedNames);
        for (const std::string& n : entry.qualifiedNames) {
            std::string modulePath = modulePathOf(n);
            if (modulePath.empty()) globals.insert(n);
            else modules.insert(std::move(modulePath));
        }
    }
    if (modules.empty() && globals.empty()) {
        // Nothing waits.
    } else if (detail::ClassRegistry::recordReference) {
        steps.runAll();  // a reference lists every class
    } else {
        classes.pending = &steps;
        for (const std::string& global : globals) {
            // Stack: what the globals hold under the name
            lua_pushlstring(L, global.data(), global.size());
            lua_rawget(L, LUA_GLOBALSINDEX);
            const bool taken = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (taken) throw std::logic_error("the global " + global + " is taken: its class cannot wait for its first use");
            lua_pushlstring(L, global.data(), global.size());
            detail::pushClassPlaceholder(L, steps, global);
            lua_rawset(L, LUA_GLOBALSINDEX);
        }
        for (const std::string& modulePath : modules) {
            // Stack: module, its metatable (the guard drops them)
            detail::StackGuard guard(L);
            detail::pushModuleTable(L, modulePath);
            const int module = lua_gettop(L);
            if (!lua_getmetatable(L, module)) {
                lua_newtable(L);
                lua_pushvalue(L, -1);
                lua_setmetatable(L, module);
            }
            const int meta = lua_gettop(L);
            lua_pushlightuserdata(L, &steps);
            lua_pushlstring(L, modulePath.data(), modulePath.size());
            lua_getfield(L, meta, "__index");
            lua_pushcclosure(L, firstUseIndex, 3);
            lua_setfield(L, meta, "__index");
        }
    }

    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    log::info("Register lua type cost time: {0}", elapsed.count());
}

std::vector<std::string> BindingRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& entry : entries_) out.push_back(entry.name);
    return out;
}

std::vector<std::string> BindingRegistry::classesOnFirstUse() const {
    std::vector<std::string> out;
    for (const auto& entry : entries_) out.insert(out.end(), entry.qualifiedNames.begin(), entry.qualifiedNames.end());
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
