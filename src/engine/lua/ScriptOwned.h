#pragma once
// A resource handed to a script that shares its ownership (textures, sprites, materials, meshes:
// resources, not scene objects), so that one made for a script lives while the script holds it.
#include "engine/lua/LuaStack.h"

#include <memory>

namespace engine {

template <class T>
struct ScriptOwned {
    std::shared_ptr<T> resource;
};

template <class T>
struct LuaValue<ScriptOwned<T>> {
    static void push(lua_State* L, const ScriptOwned<T>& v) {
        if (!v.resource) {
            lua_pushnil(L);
            return;
        }
        detail::pushShared(L, detail::classOf<T>(L), v.resource.get(), v.resource);
    }
};

}  // namespace engine
