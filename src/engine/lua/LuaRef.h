#pragma once
// References from C++ to Lua values (registry references) and the calls made through them.
//
// A reference is unset when it was never set, was released, or its state has been closed; every
// call through an unset reference does nothing and returns no result. Each copy holds its own
// registry reference, so releasing one copy never affects another.
//
// Calls are protected and run with a traceback handler; a script error becomes a LuaError. The
// Lua stack is left exactly as it was found, after success and after errors alike.
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaState.h"

#include <lua.hpp>

#include <cassert>
#include <exception>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

// Conversions between C++ values and Lua stack values; specialised in LuaStack.h.
template <class T, class Enable = void>
struct LuaValue;

class LuaTable;
class LuaFunction;

namespace detail {

// Restores the stack top when the scope ends, whatever way it ends.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* L_;
    int top_;
};

// Checks in debug builds that a scope leaves the stack as it found it, for code that balances its
// own pushes and pops (where restoring the top would hide a leak). Not checked while an
// exception unwinds: the code that catches it owns the stack then.
class StackBalance {
public:
    explicit StackBalance(lua_State* L) : L_(L), top_(lua_gettop(L)), exceptions_(std::uncaught_exceptions()) {}
    ~StackBalance() {
        if (std::uncaught_exceptions() == exceptions_) assert(lua_gettop(L_) == top_ && "Lua stack left unbalanced");
    }
    StackBalance(const StackBalance&) = delete;
    StackBalance& operator=(const StackBalance&) = delete;

private:
    [[maybe_unused]] lua_State* L_;
    [[maybe_unused]] int top_;
    [[maybe_unused]] int exceptions_;
};

// Stops the garbage collector while the bridge builds what lives as long as the state (classes,
// support modules): nothing made then is garbage, and the collector's steps would only walk it.
class CollectorPause {
public:
    explicit CollectorPause(lua_State* L) : L_(L) { lua_gc(L_, LUA_GCSTOP, 0); }
    ~CollectorPause() { lua_gc(L_, LUA_GCRESTART, 0); }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    lua_State* L_;
};

// A table, or any value whose metatable has __index.
bool isIndexable(lua_State* L, int index);
// Pushes value[key]: a raw read for a table without metatable, else a protected indexed read
// (metamethods take part; their errors become LuaError).
void indexField(lua_State* L, int index, std::string_view key);
void indexField(lua_State* L, int index, lua_Integer key);
// value[key] = top of stack (popped), with metamethods, protected.
void assignField(lua_State* L, int index);

// Reads a call result: nil gives T{}, any other value must convert (LuaTypeError otherwise).
template <class T>
T readResult(lua_State* L, int index);
// The error of a result that does not convert: "bad result from <source>: ..." ("bad result: ..."
// when `source` is empty).
LuaError badResult(const LuaTypeError& error, std::string_view source);
// How tracebacks name the function at index: "function <file:12>", "main chunk of file", ...
std::string describeFunction(lua_State* L, int index);

template <class... R>
struct Results {
    using type = std::tuple<R...>;
    static type none() { return {}; }
    static type read(lua_State* L, int first) {
        return readAll(L, first, std::index_sequence_for<R...>{});
    }
    template <size_t... I>
    static type readAll(lua_State* L, int first, std::index_sequence<I...>) {
        return type(readResult<R>(L, first + static_cast<int>(I))...);
    }
};
template <>
struct Results<> {
    using type = void;
    static void none() {}
    static void read(lua_State*, int) {}
};
template <class R>
struct Results<R> {
    using type = R;
    static R none() { return R{}; }
    static R read(lua_State* L, int first) { return readResult<R>(L, first); }
};

template <class A>
void pushArgument(lua_State* L, A&& value) {
    LuaValue<std::decay_t<A>>::push(L, std::forward<A>(value));
}

}  // namespace detail

class LuaRef {
public:
    LuaRef() = default;
    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(const LuaRef& other);
    LuaRef& operator=(LuaRef&& other) noexcept;
    ~LuaRef() { release(); }
    // A reference to the value at `index`, whatever its type; nil (or no value) gives an unset
    // reference, which pushes nil again.
    static LuaRef fromStack(lua_State* L, int index);

    bool isSet() const { return ref_ >= 0 && anchor_ && anchor_->L != nullptr; }
    // Drops the registry reference; safe to repeat and safe after the state is gone.
    void release();
    // Pushes the value (nil when unset) onto the stack of `L`, a thread of the same state.
    void push(lua_State* L) const;
    // The state's main thread; null when unset.
    lua_State* state() const { return isSet() ? anchor_->L : nullptr; }
    // Pushes the message handler of protected calls in this reference's state (set references).
    void pushTraceback(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, anchor_->tracebackRef); }
    // Same Lua value (raw equality); two unset references are equal.
    bool operator==(const LuaRef& other) const;

protected:
    // References the value at `index` (not popped).
    LuaRef(lua_State* L, int index);

    std::shared_ptr<detail::StateAnchor> anchor_;
    int ref_ = LUA_NOREF;
};

class LuaFunction : public LuaRef {
public:
    LuaFunction() = default;
    // A reference to the value at `index` when it is a function, else unset; pops it if asked.
    static LuaFunction fromStack(lua_State* L, int index, bool pop = false);

    // Plain call with the arguments; call<R...>() also converts the first results (nil → R{}).
    template <class... R, class... A>
    typename detail::Results<R...>::type call(A&&... args) const;

    // Calls with the arguments and reads the first result as an array: a table as it is, any
    // other non-nil value as a one-element array; unset when the function returns nothing or nil.
    template <class... A>
    LuaTable callReturningArray(A&&... args) const;

private:
    using LuaRef::LuaRef;
};

class LuaTable : public LuaRef {
public:
    LuaTable() = default;
    // A reference to the value at `index` when it is a table, else unset; pops it if asked.
    static LuaTable fromStack(lua_State* L, int index, bool pop = false);
    // A new empty table in `state`.
    static LuaTable create(LuaState& state);

    // Indexed read (metatables take part); nil gives T{}; a value of another type is a LuaError.
    template <class T, class K>
    T get(const K& key) const;
    // Indexed write (metatables take part). Does nothing on an unset reference.
    template <class K, class V>
    void set(const K& key, V&& value) const;
    // Indexed read of a function; unset when the field is not a function.
    LuaFunction getFunction(std::string_view name) const;
    // The raw length (# without metamethods); 0 when unset.
    size_t rawLength() const;
    // Calls f(key, value) for every pair (raw traversal, next() order). Pairs whose key is not a
    // K or whose value is not a V are skipped. Do not change the table from inside f.
    template <class K, class V, class F>
    void forEach(F&& f) const;

private:
    using LuaRef::LuaRef;
    template <class K>
    static void pushKey(lua_State* L, const K& key);
};

// Method call: reads table[name]; when it is a function, calls it protected with the table first
// and then the arguments; when it is anything else, does nothing and returns no results.
template <class... R, class... A>
typename detail::Results<R...>::type callMethod(const LuaTable& table, std::string_view name, A&&... args) {
    using Res = detail::Results<R...>;
    lua_State* L = table.state();
    if (!L) return Res::none();
    detail::StackGuard guard(L);
    // The handler goes in first, so nothing has to be moved under the function afterwards.
    table.pushTraceback(L);
    const int handler = lua_gettop(L);
    table.push(L);
    const int self = handler + 1;
    detail::indexField(L, self, name);
    if (!lua_isfunction(L, -1)) return Res::none();
    lua_pushvalue(L, self);
    (detail::pushArgument(L, std::forward<A>(args)), ...);
    LuaState::callWithHandler(L, 1 + static_cast<int>(sizeof...(A)), static_cast<int>(sizeof...(R)), handler);
    try {
        return Res::read(L, self + 1);
    } catch (const LuaTypeError& e) {
        throw detail::badResult(e, "method '" + std::string(name) + "'");
    }
}

// Plain call of the function at a dotted path, looked up afresh (as LuaState::findFunction does)
// and not kept, so a script that replaces it is heard at the next call; results are dropped.
// False, and nothing called, when there is no such function.
template <class... A>
bool callFunctionAt(const LuaState& state, std::string_view dottedPath, A&&... args) {
    lua_State* L = state.raw();
    detail::StackGuard guard(L);
    if (!state.pushFunction(dottedPath)) return false;
    (detail::pushArgument(L, std::forward<A>(args)), ...);
    LuaState::protectedCall(L, static_cast<int>(sizeof...(A)), 0);
    return true;
}

// Method call whose arguments after the table are the elements 1..#array of `array` (none when
// the array is unset); results are dropped.
void callMethodSpreading(const LuaTable& table, std::string_view name, const LuaTable& array);

namespace detail {
// Pushes the elements 1..#array of `array` (nothing when unset) as separate values; returns how
// many. A LuaError when the stack cannot take them.
int pushElements(lua_State* L, const LuaTable& array);
}  // namespace detail

template <class... R, class... A>
typename detail::Results<R...>::type LuaFunction::call(A&&... args) const {
    using Res = detail::Results<R...>;
    lua_State* L = state();
    if (!L) return Res::none();
    detail::StackGuard guard(L);
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    (detail::pushArgument(L, std::forward<A>(args)), ...);
    LuaState::protectedCall(L, static_cast<int>(sizeof...(A)), static_cast<int>(sizeof...(R)));
    try {
        return Res::read(L, base + 1);
    } catch (const LuaTypeError& e) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        throw detail::badResult(e, detail::describeFunction(L, -1));
    }
}

template <class... A>
LuaTable LuaFunction::callReturningArray(A&&... args) const {
    lua_State* L = state();
    if (!L) return {};
    detail::StackGuard guard(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    (detail::pushArgument(L, std::forward<A>(args)), ...);
    LuaState::protectedCall(L, static_cast<int>(sizeof...(A)), 1);
    if (lua_isnil(L, -1)) return {};
    if (!lua_istable(L, -1)) {
        lua_createtable(L, 1, 0);
        lua_insert(L, -2);
        lua_rawseti(L, -2, 1);
    }
    return LuaTable::fromStack(L, -1);
}

template <class K>
void LuaTable::pushKey(lua_State* L, const K& key) {
    if constexpr (std::is_convertible_v<const K&, std::string_view>) {
        std::string_view text = key;
        lua_pushlstring(L, text.data(), text.size());
    } else {
        detail::pushArgument(L, key);
    }
}

template <class T, class K>
T LuaTable::get(const K& key) const {
    lua_State* L = state();
    if (!L) return T{};
    detail::StackGuard guard(L);
    push(L);
    int self = lua_gettop(L);
    if constexpr (std::is_integral_v<K>) {
        detail::indexField(L, self, static_cast<lua_Integer>(key));
    } else if constexpr (std::is_convertible_v<const K&, std::string_view>) {
        detail::indexField(L, self, std::string_view(key));
    } else {
        pushKey(L, key);
        lua_gettable(L, self);
    }
    try {
        return detail::readResult<T>(L, -1);
    } catch (const LuaTypeError& e) {
        throw detail::badResult(e, "");
    }
}

template <class K, class V>
void LuaTable::set(const K& key, V&& value) const {
    lua_State* L = state();
    if (!L) return;
    detail::StackGuard guard(L);
    push(L);
    int self = lua_gettop(L);
    pushKey(L, key);
    detail::pushArgument(L, std::forward<V>(value));
    detail::assignField(L, self);
}

template <class K, class V, class F>
void LuaTable::forEach(F&& f) const {
    lua_State* L = state();
    if (!L) return;
    detail::StackGuard guard(L);
    push(L);
    int self = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, self) != 0) {
        // Convert copies: tolstring on a number key would confuse lua_next.
        if (LuaValue<K>::test(L, -2) && LuaValue<V>::test(L, -1)) {
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            K k = LuaValue<K>::check(L, -2);
            V v = LuaValue<V>::check(L, -1);
            lua_pop(L, 2);
            f(std::move(k), std::move(v));
        }
        lua_pop(L, 1);
    }
}

}  // namespace engine

#include "engine/lua/LuaStack.h"

namespace engine::detail {

template <class T>
T readResult(lua_State* L, int index) {
    if (lua_isnil(L, index)) return T{};
    return LuaValue<T>::check(L, index);
}

}  // namespace engine::detail
