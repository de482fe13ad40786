// Engine.describe(classOrObject): what a class offers, read from its bindings, for scripts that
// explore the surface at a console or check it in tests.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"

#include <lua.hpp>

#include <set>
#include <string>

namespace engine {
namespace {

using detail::ClassInfo;

// The class of a class table (the value scripts reach as Engine.GameObject), or null.
const ClassInfo* classOfTable(lua_State* L, int index) {
    LuaState* state = LuaState::from(L);
    if (!state) return nullptr;
    for (const ClassInfo* cls : detail::boundClasses(state->classes())) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTableRef);
        const bool same = lua_rawequal(L, -1, index) != 0;
        lua_pop(L, 1);
        if (same) return cls;
    }
    return nullptr;
}

// The keys of the table under `ref`, into `out`.
void keysOf(lua_State* L, int ref, std::set<std::string>& out) {
    if (ref == detail::kNoRef) return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) out.insert(lua_tostring(L, -1));
    }
    lua_pop(L, 1);
}

// The class's own members and those of its bases.
void collect(lua_State* L, const ClassInfo& cls, std::set<std::string>& functions, std::set<std::string>& properties) {
    for (const auto& [name, entry] : cls.members) functions.insert(name);
    keysOf(L, cls.gettersRef, properties);
    keysOf(L, cls.staticGettersRef, properties);
    for (const auto& link : cls.bases) collect(L, *link.base, functions, properties);
}

void pushNames(lua_State* L, const std::set<std::string>& names) {
    lua_createtable(L, static_cast<int>(names.size()), 0);
    int i = 0;
    for (const std::string& n : names) {
        lua_pushlstring(L, n.data(), n.size());
        lua_rawseti(L, -2, ++i);
    }
}

int describe(lua_State* L) {
    const ClassInfo* cls = detail::classAt(L, 1);
    if (!cls && lua_istable(L, 1)) cls = classOfTable(L, 1);
    if (!cls) {
        // Without a position, as the errors of bound members read.
        lua_pushfstring(L, "Engine.describe: a class or an object of one expected, got %s", luaL_typename(L, 1));
        return lua_error(L);
    }
    detail::installMembers(const_cast<ClassInfo&>(*cls));
    std::set<std::string> functions, properties;
    collect(L, *cls, functions, properties);
    lua_createtable(L, 0, 3);
    lua_pushlstring(L, cls->qualifiedName.data(), cls->qualifiedName.size());
    lua_setfield(L, -2, "name");
    pushNames(L, functions);
    lua_setfield(L, -2, "functions");
    pushNames(L, properties);
    lua_setfield(L, -2, "properties");
    return 1;
}

}  // namespace

void registerDescribe(LuaState& lua) {
    lua_State* L = lua.raw();
    detail::pushModuleTable(L, "Engine");
    lua_pushliteral(L, "describe");
    lua_pushcfunction(L, describe);
    lua_rawset(L, -3);  // the module's own lookups must not run for it
    lua_pop(L, 1);
}

}  // namespace engine
