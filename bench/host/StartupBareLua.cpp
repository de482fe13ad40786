// The least a Lua-scripted program pays to start: a LuaJIT state with its standard libraries.
#include <lua.hpp>

int main() {
    lua_State* L = luaL_newstate();
    if (!L) return 1;
    luaL_openlibs(L);
    lua_close(L);
    return 0;
}
