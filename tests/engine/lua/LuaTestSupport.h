#pragma once
// Small helpers for the bridge tests: compile a chunk, evaluate an expression, catch a script
// error's message.
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"

#include <lua.hpp>

#include <string>

namespace testsupport {

inline engine::LuaFunction compile(engine::LuaState& state, const std::string& code) {
    lua_State* L = state.raw();
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw engine::LuaError(message, "");
    }
    return engine::LuaFunction::fromStack(L, -1, true);
}

template <class T>
T eval(engine::LuaState& state, const std::string& expression) {
    return compile(state, "return " + expression).call<T>();
}

// The message of the script error that `code` raises ("" when it raises none).
inline std::string errorOf(engine::LuaState& state, const std::string& code) {
    try {
        state.doString(code, "=test");
    } catch (const engine::LuaError& e) {
        return e.message();
    }
    return "";
}

}  // namespace testsupport
