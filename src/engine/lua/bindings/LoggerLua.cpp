// The engine log for scripts: Engine.Logger.info/warn/error, arguments joined by tabs.
#include "engine/base/Log.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

#include <lua.hpp>

namespace engine {
namespace {

template <LogLevel Level>
int writeLine(lua_State* L) {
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
        .rawFunction("error", &writeLine<LogLevel::Error>);
}

}  // namespace engine
