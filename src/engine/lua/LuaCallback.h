#pragma once
// Script functions as C++ callbacks. makeCallback<R, A...>(function) gives a std::function whose
// every call is a protected call of the script function; a script error is logged at error
// level with its traceback and the callback returns R{}. A bound member that takes a
// std::function accepts a script function (nil gives an empty std::function), and a
// std::function pushed to Lua becomes a callable script value.
#include "engine/base/Log.h"
#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaStack.h"

#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class R, class... A>
std::function<R(A...)> makeCallback(LuaFunction function) {
    if (!function.isSet()) return {};
    return [function = std::move(function)](A... args) -> R {
        try {
            if constexpr (std::is_void_v<R>) {
                function.call(args...);
                return;
            } else {
                return function.template call<R>(args...);
            }
        } catch (const std::exception& e) {
            log::error(e.what());
        }
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

namespace detail {
template <class R, class... A>
struct FunctionBox {
    std::function<R(A...)> fn;

    static int collect(lua_State* L) {
        static_cast<FunctionBox*>(lua_touserdata(L, 1))->~FunctionBox();
        return 0;
    }
    static int thunk(lua_State* L) {
        auto* box = static_cast<FunctionBox*>(lua_touserdata(L, lua_upvalueindex(1)));
        int results = box->invoke(L);
        return results >= 0 ? results : raisePending(L);
    }
    int invoke(lua_State* L) {
        try {
            return call(L, std::index_sequence_for<A...>{});
        } catch (const std::exception& e) {
            pendingError() = e.what();
        }
        return -1;
    }
    template <size_t... I>
    int call(lua_State* L, std::index_sequence<I...>) {
        std::tuple<ArgHolder<A>...> args{ArgHolder<A>(L, 1 + static_cast<int>(I))...};
        return invokeAndPush(L, [&]() -> decltype(auto) { return fn(std::get<I>(args).take()...); });
    }
};
}  // namespace detail

template <class R, class... A>
struct LuaValue<std::function<R(A...)>> {
    static constexpr bool kOptional = true;

    static void push(lua_State* L, const std::function<R(A...)>& f) {
        if (!f) {
            lua_pushnil(L);
            return;
        }
        using Box = detail::FunctionBox<R, A...>;
        void* memory = lua_newuserdata(L, sizeof(Box));
        new (memory) Box{f};
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, &Box::collect);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_pushcclosure(L, &Box::thunk, 1);
    }
    static std::function<R(A...)> check(lua_State* L, int i) {
        return makeCallback<R, A...>(LuaValue<LuaFunction>::check(L, i));
    }
    static bool test(lua_State* L, int i) { return LuaValue<LuaFunction>::test(L, i); }
};

}  // namespace engine
