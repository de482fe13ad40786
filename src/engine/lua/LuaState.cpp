/*
 * Runs a LuaJIT interpreter on behalf of the engine: it sets up the interpreter, finds and loads
 * scripts, and turns script errors into C++ exceptions. The constructor fills the registry,
 * replaces print, and loads the support modules that conversions need. start() later loads the
 * "bridge" library and caches references into it. Script calls made here pass through
 * protectedCall, whose message handler leaves a traceback in a thread-local that callWithHandler
 * moves into the LuaError. File lookups go through package.path, which addSearchPath extends.
 */
#include "engine/lua/LuaState.h"

#include "engine/base/Log.h"
#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaProfiler.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/ScriptErrors.h"
#include "engine/lua/SupportScripts.h"

#include <lua.hpp>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace engine {

namespace {

// Only the addresses of these two variables matter. As light userdata keys they cannot collide
// with string keys or luaL_ref numbers in the registry.
char kStateKey;      // registry[&kStateKey] = the owning LuaState (light userdata)
char kTracebackKey;  // registry[&kTracebackKey] = the message handler of protected calls

// Traceback of the last error seen by the message handler. Protected calls read it right after
// lua_pcall returns, before anything else can run on this thread.
thread_local std::string t_lastTraceback;

// Guards the list itself, not the states it points to.
std::mutex g_statesMutex;
std::vector<LuaState*> g_states;  // open states in creation order

// Runs at the point of the error, before the stack unwinds, which is the only time a traceback can
// still be taken. The message is returned alone and the traceback travels through t_lastTraceback.
int messageHandler(lua_State* L) {
    // Keep the message as the script raised it (a string, or tostring of another value).
    if (!lua_isstring(L, 1)) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
            lua_replace(L, 1);
        } else {
            // Drops a __tostring result that was not a string, leaving the original error object
            // at index 1 for its type name.
            lua_settop(L, 1);
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
            lua_replace(L, 1);
        }
    }
    lua_settop(L, 1);
    // Level 1 leaves this handler out of the traceback, and the null message keeps the error text
    // out of it.
    luaL_traceback(L, L, nullptr, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    t_lastTraceback.assign(text ? text : "", length);
    lua_pop(L, 1);
    return 1;
}

// print(...): the arguments through tostring, joined by tabs, to the info log.
int printToLog(lua_State* L) {
    detail::joinWithTostring(L);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    log::info(std::string_view(text, length));
    return 0;
}

// Copies the text before popping, because the collector may free the Lua string once it is off the
// stack.
std::string popMessage(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string message = text ? std::string(text, length) : std::string("(error object is not a string)");
    lua_pop(L, 1);
    return message;
}

// Empty parts are skipped: "a/?.lua;;b/?.lua" gives two patterns.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

namespace detail {
// Expects nothing but the arguments on the stack, since it treats indices 1 to n as the values to
// join. It leaves them there and adds the joined string on top. The global tostring is looked up
// on each call, so a script's replacement takes effect.
void joinWithTostring(lua_State* L) {
    int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    int tostring = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) lua_pushliteral(L, "\t");
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) luaL_error(L, "'tostring' must return a string");
    }
    // n values and n - 1 tabs lie on top: three arguments make 5 pieces. With no arguments the
    // count would be -1, so a string is pushed directly.
    if (n == 0) lua_pushliteral(L, "");
    else lua_concat(L, 2 * n - 1);
    lua_remove(L, tostring);
}

namespace {
// The level is a template argument so that each instance is a plain lua_CFunction needing no
// upvalue.
template <LogLevel Level>
int logArguments(lua_State* L) {
    joinWithTostring(L);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    log::write(Level, std::string_view(text, length));
    return 0;
}

// An error the support library caught itself (a timer's, a routine's, a finalizer's): logged, and
// noticed as every script error is.
int logScriptError(lua_State* L) {
    logArguments<LogLevel::Error>(L);
    ScriptErrors::noticed();
    return 0;
}

// Works as a package.preload loader: require runs it on first use and keeps the returned table.
int openLogModule(lua_State* L) {
    lua_createtable(L, 0, 4);
    lua_pushcfunction(L, logInfo);
    lua_setfield(L, -2, "info");
    lua_pushcfunction(L, logWarn);
    lua_setfield(L, -2, "warn");
    lua_pushcfunction(L, logError);
    lua_setfield(L, -2, "error");
    lua_pushcfunction(L, logScriptError);
    lua_setfield(L, -2, "scriptError");
    return 1;
}
}  // namespace

int logInfo(lua_State* L) { return logArguments<LogLevel::Info>(L); }
int logWarn(lua_State* L) { return logArguments<LogLevel::Warning>(L); }
int logError(lua_State* L) { return logArguments<LogLevel::Error>(L); }
}  // namespace detail

LuaState::LuaState()
    : L_(luaL_newstate()), anchor_(std::make_shared<detail::StateAnchor>()), profiler_(std::make_unique<LuaProfiler>()) {
    if (!L_) throw std::runtime_error("LuaState: cannot create a Lua interpreter (out of memory)");
    // The destructor clears this pointer, so whoever still shares the anchor can tell that the
    // interpreter is gone.
    anchor_->L = L_;
    anchor_->thread = std::this_thread::get_id();
    detail::CollectorPause paused(L_);
    luaL_openlibs(L_);

    lua_pushlightuserdata(L_, &kStateKey);
    // The registry keeps the raw address, so a LuaState must stay where it was constructed.
    lua_pushlightuserdata(L_, this);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L_, &kTracebackKey);
    lua_pushcfunction(L_, messageHandler);
    // luaL_ref pops this copy; the other stays above its key for the rawset that follows.
    lua_pushvalue(L_, -1);
    // Also as a numbered reference: references find it without a hash lookup.
    anchor_->tracebackRef = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    lua_pushcfunction(L_, printToLog);
    lua_setglobal(L_, "print");

    classes_ = std::make_unique<detail::ClassRegistry>(*this);
    lua_getglobal(L_, "package");
    lua_pushliteral(L_, "");
    lua_setfield(L_, -2, "path");
    lua_pushliteral(L_, "");
    lua_setfield(L_, -2, "cpath");
    lua_getfield(L_, -1, "preload");
    lua_pushcfunction(L_, detail::openLogModule);
    lua_setfield(L_, -2, "bridge.log");
    lua_pop(L_, 2);
    loadSupportModules();
    {
        // Listed last, so mainState() cannot return a state whose setup is unfinished or has
        // thrown.
        std::lock_guard lock(g_statesMutex);
        g_states.push_back(this);
    }
}

LuaState::~LuaState() {
    {
        // Unlisted before teardown begins, so mainState() no longer hands it out.
        std::lock_guard lock(g_statesMutex);
        g_states.erase(std::remove(g_states.begin(), g_states.end(), this), g_states.end());
    }
    // Cleared before lua_close, so code reached from finalizers through the anchor already sees a
    // closed state.
    anchor_->L = nullptr;
    // Userdata finalizers run inside lua_close and may still look at the class registry.
    lua_close(L_);
    classes_.reset();
}

// The oldest open state, or null when there is none. When that one is destroyed, the next oldest
// takes its place. The lock covers only the lookup, so the caller must know that the state
// outlives its use.
LuaState* LuaState::mainState() {
    std::lock_guard lock(g_statesMutex);
    return g_states.empty() ? nullptr : g_states.front();
}

// Works from any coroutine, because all threads of an interpreter share one registry. Gives null
// when no LuaState registered itself there.
LuaState* LuaState::from(lua_State* L) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* state = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

// Does nothing when NDEBUG is defined; otherwise use from a foreign thread ends the process.
void LuaState::checkThread() const {
#ifndef NDEBUG
    if (std::this_thread::get_id() != anchor_->thread) {
        log::error("LuaState used from a thread other than the one that created it");
        std::abort();
    }
#endif
}

void LuaState::pushTraceback(lua_State* L) {
    lua_pushlightuserdata(L, &kTracebackKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Expects the function and its arguments on top. With two arguments and the top at 7, the function
// is at 5; the handler is inserted there and the function moves to 6. On success the results end
// up where the function was. On failure function, arguments and handler are all gone when LuaError
// is thrown.
void LuaState::protectedCall(lua_State* L, int nargs, int nresults) {
    int base = lua_gettop(L) - nargs;  // the function's index
    pushTraceback(L);
    lua_insert(L, base);
    callWithHandler(L, nargs, nresults, base);
    lua_remove(L, base);
}

// The handler must be given as an absolute index below the function. It stays in place on success,
// for the caller to remove or reuse, but is removed here before an exception is thrown.
void LuaState::callWithHandler(lua_State* L, int nargs, int nresults, int handler) {
    int status = lua_pcall(L, nargs, nresults, handler);
    if (status != 0) {
        std::string message = popMessage(L);
        lua_remove(L, handler);
        // Other statuses, such as out of memory, do not reliably run the handler, so the stored
        // text could belong to an earlier error.
        std::string traceback = status == LUA_ERRRUN ? std::move(t_lastTraceback) : std::string();
        t_lastTraceback.clear();
        throw LuaError(std::move(message), std::move(traceback));
    }
}

// The newest directory is searched first: "scripts/" puts "scripts/?.lua;scripts/?/init.lua" in
// front of the current path. Adding the same string again changes nothing, not even its position.
void LuaState::addSearchPath(const std::string& dir) {
    checkThread();
    if (std::find(searchDirs_.begin(), searchDirs_.end(), dir) != searchDirs_.end()) return;
    searchDirs_.push_back(dir);
    std::string trimmed = dir;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "path");
    const char* old = lua_tostring(L_, -1);
    std::string path = trimmed + "/?.lua;" + trimmed + "/?/init.lua";
    if (old && *old) path += ";" + std::string(old);
    lua_pop(L_, 1);
    lua_pushlstring(L_, path.data(), path.size());
    lua_setfield(L_, -2, "path");
    lua_pop(L_, 1);
}

// Reverses the search: with directory "game", "game/ui/menu.lua" gives "ui.menu" and
// "game/ui/init.lua" gives "ui". The longest matching directory wins, and an empty string means no
// module name fits. Matching is textual, so the file must be spelled with the same prefix as the
// directory.
std::string LuaState::moduleNameOf(const std::string& file) const {
    constexpr std::string_view extension = ".lua", init = "/init";
    std::string best;
    size_t bestLength = 0;
    for (std::string dir : searchDirs_) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        // Requires at least one character between the slash and the extension, which also keeps
        // the indexing and substr below in range.
        if (dir.size() <= bestLength || file.size() <= dir.size() + 1 + extension.size()) continue;
        // The slash test stops "game" from claiming "game2/a.lua".
        if (file.compare(0, dir.size(), dir) != 0 || file[dir.size()] != '/') continue;
        if (file.compare(file.size() - extension.size(), extension.size(), extension) != 0) continue;
        std::string stem = file.substr(dir.size() + 1, file.size() - dir.size() - 1 - extension.size());
        if (stem.size() > init.size() && stem.compare(stem.size() - init.size(), init.size(), init) == 0)
            stem.resize(stem.size() - init.size());
        if (stem.find('.') != std::string::npos) continue;  // no module name reaches such a file
        std::replace(stem.begin(), stem.end(), '/', '.');
        best = std::move(stem);
        bestLength = dir.size();
    }
    return best;
}

// Returns false without running anything when the module is not loaded.
bool LuaState::reloadModule(const std::string& name) {
    checkThread();
    const int top = lua_gettop(L_);
    lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L_, -1, name.c_str());
    const bool loaded = !lua_isnil(L_, -1);
    lua_settop(L_, top);
    if (!loaded) return false;
    lua_getglobal(L_, "require");
    lua_pushliteral(L_, "bridge.reload");
    // Leaves the module's value on the stack, where it serves as the function of the next call.
    protectedCall(L_, 1, 1);
    lua_pushlstring(L_, name.data(), name.size());
    protectedCall(L_, 1, 0);
    return true;
}

// Runs the opener at once, passing the name as require does, and stores the result among the
// loaded modules, so a later require finds it without searching.
void LuaState::preloadModule(const std::string& name, lua_CFunction open) {
    checkThread();
    int top = lua_gettop(L_);
    lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushcfunction(L_, open);
    lua_pushlstring(L_, name.data(), name.size());
    try {
        protectedCall(L_, 1, 1);
    } catch (...) {
        lua_settop(L_, top);
        throw;
    }
    if (lua_isnil(L_, -1)) {  // a module that registered itself and returned nothing
        lua_pop(L_, 1);
        lua_getfield(L_, -1, name.c_str());
        if (lua_isnil(L_, -1)) {
            lua_pop(L_, 1);
            // Stores true when the opener left no value at all, as require does.
            lua_pushboolean(L_, 1);
        }
    }
    lua_setfield(L_, -2, name.c_str());
    lua_settop(L_, top);
}

// Accepts "ui.menu", "ui/menu" and "ui.menu.lua" alike; all become "ui/menu" and replace each '?'
// of the patterns. The first regular file wins, and the error lists every path tried.
std::string LuaState::resolveFile(std::string_view name) const {
    std::string stem(name);
    // The extension must go before dots become slashes, or "menu.lua" would turn into "menu/lua".
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".lua") == 0) stem.resize(stem.size() - 4);
    std::replace(stem.begin(), stem.end(), '.', '/');

    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "path");
    std::string path = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "";
    lua_pop(L_, 2);

    std::string tried;
    std::error_code ec;
    for (const auto& pattern : splitPath(path)) {
        std::string candidate;
        for (char c : pattern) {
            if (c == '?') candidate += stem;
            else candidate += c;
        }
        // With an error code, a path that cannot be examined counts as not found instead of
        // throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        tried += "\n\tno file '" + candidate + "'";
    }
    throw LuaError("cannot find '" + std::string(name) + "' on package.path:" + tried, "");
}

// Runs the file on every call, since nothing is recorded among the loaded modules. A load error
// carries no traceback because no script code has run yet.
void LuaState::doFile(std::string_view name) {
    checkThread();
    std::string file = resolveFile(name);
    if (luaL_loadfile(L_, file.c_str()) != 0) throw LuaError(popMessage(L_), "");
    protectedCall(L_, 0, 0);
}

void LuaState::doString(std::string_view code, std::string_view chunkName) {
    checkThread();
    std::string chunk(chunkName);
    if (luaL_loadbuffer(L_, code.data(), code.size(), chunk.c_str()) != 0) throw LuaError(popMessage(L_), "");
    protectedCall(L_, 0, 0);
}

// Compiled chunks are only placed in package.preload; each runs when first required. Bytecode is
// tried first, and the source is the fallback when the interpreter rejects it.
void LuaState::loadSupportModules() {
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "preload");
    for (const auto& script : detail::supportScripts()) {
        // The "@" makes Lua report the rest as a file name in messages and tracebacks.
        std::string chunkName = "@" + std::string(script.chunkName);
        if (luaL_loadbuffer(L_, script.bytecode.data(), script.bytecode.size(), chunkName.c_str()) == 0) {
            lua_setfield(L_, -2, std::string(script.module).c_str());
            continue;
        }
        lua_pop(L_, 1);
        if (luaL_loadbuffer(L_, script.source.data(), script.source.size(), chunkName.c_str()) != 0) {
            std::string message = popMessage(L_);
            lua_pop(L_, 2);
            throw std::logic_error("bridge support script " + std::string(script.chunkName) + ": " + message);
        }
        lua_setfield(L_, -2, std::string(script.module).c_str());
    }
    lua_pop(L_, 2);

    // Before any script can set a finalizer: from now on each one it sets runs protected.
    lua_getglobal(L_, "require");
    lua_pushliteral(L_, "bridge.finalizers");
    protectedCall(L_, 1, 0);

    // 64-bit integers are needed by conversions before start(): load their helpers now.
    lua_getglobal(L_, "require");
    lua_pushliteral(L_, "bridge.int64");
    protectedCall(L_, 1, 1);
    lua_getfield(L_, -1, "fromHalves");
    support_.int64FromHalves = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_getfield(L_, -1, "toHalves");
    support_.int64ToHalves = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_pop(L_, 1);
}

// Repeated calls do nothing. The flag is set last, so a start that threw can be tried again.
void LuaState::start() {
    checkThread();
    if (started_) return;
    int top = lua_gettop(L_);
    detail::CollectorPause paused(L_);
    lua_getglobal(L_, "require");
    lua_pushliteral(L_, "bridge");
    try {
        protectedCall(L_, 1, 1);
    } catch (...) {
        lua_settop(L_, top);
        throw;
    }
    cacheSupportRefs();
    lua_settop(L_, top);
    started_ = true;
}

void LuaState::cacheSupportRefs() {
    // The "bridge" module table is on top.
    auto refField = [this](const char* name) {
        lua_getfield(L_, -1, name);
        // luaL_ref would accept nil and return LUA_REFNIL, hiding the missing entry until its
        // first use.
        if (lua_isnil(L_, -1)) throw std::logic_error(std::string("bridge support library lacks ") + name);
        return luaL_ref(L_, LUA_REGISTRYINDEX);
    };
    support_.vector2 = refField("Vector2");
    support_.vector3 = refField("Vector3");
    support_.vector4 = refField("Vector4");
    support_.quaternion = refField("Quaternion");
    support_.color = refField("Color");
    support_.rect = refField("Rect");
    support_.frameEvent = refField("frameEvent");
    support_.lateFrameEvent = refField("lateFrameEvent");
    support_.physicsEvent = refField("physicsEvent");
}

LuaTable LuaState::globals() const {
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    return LuaTable::fromStack(L_, -1, true);
}

// The name is a single key: dots are not followed, unlike in findFunction.
LuaTable LuaState::globalTable(std::string_view name) const {
    checkThread();
    lua_getfield(L_, LUA_GLOBALSINDEX, std::string(name).c_str());
    return LuaTable::fromStack(L_, -1, true);
}

LuaFunction LuaState::findFunction(std::string_view dottedPath) const {
    if (!pushFunction(dottedPath)) return {};
    return LuaFunction::fromStack(L_, -1, true);
}

// Leaves exactly one new value, the function, on success and an unchanged stack on failure. For
// "ui.open" it indexes the globals with "ui" and that result with "open".
bool LuaState::pushFunction(std::string_view dottedPath) const {
    checkThread();
    int top = lua_gettop(L_);
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (true) {
        size_t dot = dottedPath.find('.', start);
        std::string_view part = dottedPath.substr(start, dot == std::string_view::npos ? dottedPath.npos : dot - start);
        // An empty part rejects paths such as "", "a..b" and "a.".
        if (!detail::isIndexable(L_, -1) || part.empty()) {
            lua_settop(L_, top);
            return false;
        }
        try {
            // A LuaError raised while indexing is treated as not found.
            detail::indexField(L_, -1, part);
        } catch (const LuaError&) {
            lua_settop(L_, top);
            return false;
        }
        lua_remove(L_, -2);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A table with a __call metamethod does not count as a function here.
    if (!lua_isfunction(L_, -1)) {
        lua_settop(L_, top);
        return false;
    }
    return true;
}

}  // namespace engine
