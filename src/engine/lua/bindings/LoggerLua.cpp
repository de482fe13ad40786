// The engine log for scripts: Engine.Logger.info/warn/error, arguments joined by tabs, and the
// filter that decides which of those lines are written.
#include "engine/base/Log.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

#include <lua.hpp>

namespace engine {
namespace {

// The filter's place in the registry.
char filterKey;

// Whether the filter (if one is set) lets a line with this message object through. A filter
// that fails is logged and lets the line through: nothing is lost to a broken filter.
bool passesFilter(lua_State* L, LogLevel level) {
    lua_pushlightuserdata(L, &filterKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return true;
    }
    lua_pushinteger(L, static_cast<int>(level));
    lua_pushvalue(L, 1);  // the message object (nil without arguments)
    if (lua_pcall(L, 2, 1, 0) != 0) {
        const char* error = lua_tostring(L, -1);
        std::string message = std::string("Logger filter failed: ") + (error ? error : "(no message)");
        lua_pop(L, 1);
        log::error(message);
        return true;
    }
    const bool passes = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return passes;
}

// Engine.Logger.setFilter(fn): fn(logType, message) returning false drops the line; nil removes it.
int setFilter(lua_State* L) {
    if (!lua_isnoneornil(L, 1) && !lua_isfunction(L, 1))
        return luaL_error(L, "Logger.setFilter: a function or nil is required, got %s", luaL_typename(L, 1));
    lua_pushlightuserdata(L, &filterKey);
    lua_pushvalue(L, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

template <LogLevel Level>
int writeLine(lua_State* L) {
    const bool noArguments = lua_gettop(L) == 0;
    if (noArguments) lua_pushnil(L);  // the filter's message object
    if (!passesFilter(L, Level)) return 0;
    if (noArguments) lua_settop(L, 0);
    // Convert every argument first, with no C++ object alive: a failing __tostring may unwind.
    const int count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, count + 1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
    }
    std::string line;
    for (int i = 1; i <= count; ++i) {
        size_t length = 0;
        const char* text = lua_tolstring(L, count + 1 + i, &length);
        if (i > 1) line += '\t';
        if (text) line.append(text, length);
    }
    log::write(Level, line);
    return 0;
}

struct Logger {};

}  // namespace

void registerLogger(LuaState& lua) {
    ClassBinder<Logger>(lua, "Logger", "Engine")
        .rawFunction("info", &writeLine<LogLevel::Info>)
        .rawFunction("warn", &writeLine<LogLevel::Warning>)
        .rawFunction("error", &writeLine<LogLevel::Error>)
        .rawFunction("setFilter", &setFilter);
}

}  // namespace engine
