#pragma once
// One Lua interpreter and everything the bridge keeps per interpreter: the search path, the
// embedded support library, the class bindings and the cached references the conversions use.
// A state is used only on the thread that created it (checked in debug builds).
#include "engine/lua/LuaError.h"

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace engine {

class LuaTable;
class LuaFunction;
class LuaProfiler;

namespace detail {
struct ClassRegistry;
// Lua's LUA_NOREF, for the reference fields of headers that do not include Lua's.
inline constexpr int kNoRef = -2;
// Pushes the arguments 1..top through tostring joined by tabs.
void joinWithTostring(lua_State* L);
// lua_CFunctions writing their tostring'd, tab-joined arguments to the log; also the module
// "bridge.log" ({info, warn, error, scriptError}) that the support library uses (scriptError
// also counts as a script error, see ScriptErrors).
int logInfo(lua_State* L);
int logWarn(lua_State* L);
int logError(lua_State* L);

// Shared by the state and every reference into it; the state clears `L` when it closes, so a
// reference that outlives its state sees that and does nothing.
struct StateAnchor {
    lua_State* L = nullptr;
    std::thread::id thread;
    int tracebackRef = kNoRef;  // registry reference of the protected calls' message handler
};

// Registry references the conversions and the pump need, filled by start().
struct SupportRefs {
    int int64FromHalves = kNoRef, int64ToHalves = kNoRef;
    int vector2 = kNoRef, vector3 = kNoRef, vector4 = kNoRef, quaternion = kNoRef, color = kNoRef, rect = kNoRef;
    int frameEvent = kNoRef, lateFrameEvent = kNoRef, physicsEvent = kNoRef;
};
}  // namespace detail

class LuaState {
public:
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* raw() const { return L_; }
    // The first state created that is still open (the game has exactly one).
    static LuaState* mainState();
    // The state that owns `L` (its main thread or any coroutine of it); null for a foreign state.
    static LuaState* from(lua_State* L);

    // Prepends "dir/?.lua;dir/?/init.lua" to package.path; a directory already added is ignored.
    // A new state's package.path and package.cpath are empty: scripts find only what is added here
    // and the modules preloaded, never files that happen to lie on the machine.
    void addSearchPath(const std::string& dir);
    // The module that `file` is required as when it lies below a folder given to addSearchPath
    // ("DIR/a/b.lua" is "a.b", "DIR/a/init.lua" is "a"); empty for any other file.
    std::string moduleNameOf(const std::string& file) const;
    // Runs the loaded module `name` again through require's searchers and replaces its entry in
    // package.loaded; false (and nothing run) when it is not loaded. LuaError when the file does
    // not compile (the message names file and line) or fails as it runs: the old entry stays.
    bool reloadModule(const std::string& name);
    // Makes require(name) return the module that `open` leaves on the stack, with no file.
    void preloadModule(const std::string& name, lua_CFunction open);
    // The file that `name` ("framework/luaMain.lua" or "framework.luaMain") names on package.path;
    // LuaError listing every place tried when there is none.
    std::string resolveFile(std::string_view name) const;
    // Resolves, loads and runs a script file protected; LuaError on a missing file, a syntax
    // error or a runtime error.
    void doFile(std::string_view name);
    void doString(std::string_view code, std::string_view chunkName = "=(string)");

    // Runs the support library (value types, int64, frame events, timers, routines) and caches
    // what the conversions need. Call after the bindings are registered; a second call does nothing.
    void start();
    bool started() const { return started_; }

    LuaTable globals() const;
    // The global of that name when it is a table, else an unset reference.
    LuaTable globalTable(std::string_view name) const;
    // Resolves "Panel.onShow" field by field from the globals; unset when any step is missing,
    // not indexable, or the end is not a function.
    LuaFunction findFunction(std::string_view dottedPath) const;
    // The same lookup leaving the function on the stack, without a reference: true when it pushed
    // one, false (and nothing pushed) when there is none.
    bool pushFunction(std::string_view dottedPath) const;

    LuaProfiler& profiler() { return *profiler_; }

    // Aborts in debug builds when called from a thread other than the creator's.
    void checkThread() const;

    // --- bridge internals (used by the reference, conversion and binder templates) ---
    const std::shared_ptr<detail::StateAnchor>& anchor() const { return anchor_; }
    detail::ClassRegistry& classes() { return *classes_; }
    const detail::SupportRefs& support() const { return support_; }
    // Pushes the message handler that protected calls use; its stack index is the caller's to pass.
    static void pushTraceback(lua_State* L);
    // Protected call of the function below `nargs` arguments on top of the stack, with the
    // traceback handler; on error pops everything it pushed and throws LuaError.
    static void protectedCall(lua_State* L, int nargs, int nresults);
    // The same with the message handler already on the stack at `handler` (below the function);
    // on error the handler is removed too.
    static void callWithHandler(lua_State* L, int nargs, int nresults, int handler);

private:
    void loadSupportModules();
    void cacheSupportRefs();

    lua_State* L_;
    std::shared_ptr<detail::StateAnchor> anchor_;
    std::unique_ptr<detail::ClassRegistry> classes_;
    std::unique_ptr<LuaProfiler> profiler_;
    std::vector<std::string> searchDirs_;
    detail::SupportRefs support_;
    bool started_ = false;
};

}  // namespace engine
