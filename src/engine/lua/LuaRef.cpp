/*
 * Keeps Lua values alive for C++ by storing them in registry slots, and reads, writes and calls
 * through those slots. Every LuaRef pairs a slot number with the state's shared anchor, whose null
 * L marks a closed state, so both are tested before Lua is touched. Field access takes a raw
 * shortcut for tables without a metatable; everything else goes through a small C function run
 * under a protected call, so that an error in a metamethod arrives as a C++ exception. The helpers
 * work by stack position, which makes the order of pushes part of their contract.
 */
#include "engine/lua/LuaRef.h"

namespace engine {

namespace detail {

namespace {
// Only the addresses of these two variables matter: as light userdata keys they cannot collide
// with string keys or luaL_ref's integer slots in the registry.
char kIndexerKey;   // registry[&kIndexerKey] = function(t, k) return t[k] end, in C
char kAssignerKey;  // registry[&kAssignerKey] = function(t, k, v) t[k] = v end, in C

int indexer(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}
int assigner(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

// Leaves the function on top either way. The first use in a state creates it and stores it in that
// state's registry; later uses only read it back.
void pushCached(lua_State* L, char* key, lua_CFunction f) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushcfunction(L, f);
        lua_pushlightuserdata(L, key);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

// False for anything that is not a table. lua_getmetatable pushes nothing when there is no
// metatable, so only the other case has something to pop.
bool plainTable(lua_State* L, int index) {
    if (!lua_istable(L, index)) return false;
    if (!lua_getmetatable(L, index)) return true;
    lua_pop(L, 1);
    return false;
}

// Pushes value[key] for the key on top of the stack (which it replaces).
void indexWithKeyOnTop(lua_State* L, int index) {
    if (plainTable(L, index)) {
        lua_rawget(L, index);
        return;
    }
    // From "key" the stack grows to "key f value key"; removing the lowest key leaves "f value
    // key", the call's layout. The index must be absolute here, since a relative one would shift
    // with each push.
    pushCached(L, &kIndexerKey, indexer);
    lua_pushvalue(L, index);
    lua_pushvalue(L, -3);
    lua_remove(L, -4);
    LuaState::protectedCall(L, 2, 1);
}
}  // namespace

bool isIndexable(lua_State* L, int index) {
    if (lua_istable(L, index)) return true;
    // Values other than tables can pass too, for example a userdata whose metatable has __index.
    if (!lua_getmetatable(L, index)) return false;
    lua_getfield(L, -1, "__index");
    bool has = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return has;
}

void indexField(lua_State* L, int index, std::string_view key) {
    // Made absolute before the key is pushed: with five values on the stack, -1 becomes 5 and
    // still means the same value afterwards.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_pushlstring(L, key.data(), key.size());
    indexWithKeyOnTop(L, index);
}

void indexField(lua_State* L, int index, lua_Integer key) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    if (plainTable(L, index)) {
        lua_rawgeti(L, index, static_cast<int>(key));
        return;
    }
    lua_pushinteger(L, key);
    indexWithKeyOnTop(L, index);
}

void assignField(lua_State* L, int index) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    // Stack: ... key value
    if (plainTable(L, index)) {
        lua_rawset(L, index);
        return;
    }
    pushCached(L, &kAssignerKey, assigner);
    // The inserts turn "key value f" into "f key value", then "f value-to-index key value", so the
    // assigner finds its target at index 1.
    lua_insert(L, -3);
    lua_pushvalue(L, index);
    lua_insert(L, -3);
    LuaState::protectedCall(L, 3, 0);
}

// The stack index in the type error means nothing to a caller reading a result, so only the type
// names are kept, as in "bad result from method 'size': number expected, got string".
LuaError badResult(const LuaTypeError& error, std::string_view source) {
    std::string where = source.empty() ? std::string() : " from " + std::string(source);
    return LuaError("bad result" + where + ": " + error.expected() + " expected, got " + error.got(), "");
}

std::string describeFunction(lua_State* L, int index) {
    lua_Debug ar;
    lua_pushvalue(L, index);
    // The ">" option pops the function pushed just above, so the stack ends as it began.
    if (!lua_getinfo(L, ">S", &ar)) return "function";
    std::string_view what = ar.what ? ar.what : "";
    if (what == "C") return "C function";
    if (what == "main") return std::string("main chunk of ") + ar.short_src;
    return std::string("function <") + ar.short_src + ":" + std::to_string(ar.linedefined) + ">";
}

}  // namespace detail

LuaRef::LuaRef(lua_State* L, int index) {
    LuaState* state = LuaState::from(L);
    if (!state) return;
    // luaL_ref pops what it stores, so a copy is pushed to leave the caller's value in place. For
    // nil it returns the negative LUA_REFNIL, which isSet() reports as unset.
    lua_pushvalue(L, index);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    anchor_ = state->anchor();
}

LuaRef::LuaRef(const LuaRef& other) : anchor_(other.anchor_) {
    if (other.isSet()) {
        lua_State* L = anchor_->L;
        lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
        ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    } else {
        // A copy of an unset reference drops the anchor too, so it does not prolong the anchor's
        // life.
        anchor_.reset();
    }
}

LuaRef::LuaRef(LuaRef&& other) noexcept : anchor_(std::move(other.anchor_)), ref_(other.ref_) {
    // Without this the moved-from object would free the slot that now belongs to this one.
    other.ref_ = LUA_NOREF;
}

LuaRef& LuaRef::operator=(const LuaRef& other) {
    if (this != &other) {
        LuaRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this != &other) {
        release();
        anchor_ = std::move(other.anchor_);
        ref_ = other.ref_;
        other.ref_ = LUA_NOREF;
    }
    return *this;
}

void LuaRef::release() {
    // Once the state is closed its registry is gone, so there is no slot to give back and only the
    // members are reset.
    if (isSet()) luaL_unref(anchor_->L, LUA_REGISTRYINDEX, ref_);
    ref_ = LUA_NOREF;
    anchor_.reset();
}

void LuaRef::push(lua_State* L) const {
    if (isSet()) lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    else lua_pushnil(L);
}

bool LuaRef::operator==(const LuaRef& other) const {
    if (!isSet() || !other.isSet()) return isSet() == other.isSet();
    // Slot numbers have meaning only within one state, so values of different states are unequal
    // before any slot is read.
    if (anchor_ != other.anchor_) return false;
    lua_State* L = anchor_->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

LuaRef LuaRef::fromStack(lua_State* L, int index) {
    return lua_isnoneornil(L, index) ? LuaRef() : LuaRef(L, index);
}

LuaFunction LuaFunction::fromStack(lua_State* L, int index, bool pop) {
    LuaFunction f = lua_isfunction(L, index) ? LuaFunction(L, index) : LuaFunction();
    // lua_remove also works below the top, closing the gap; the reference made above holds the
    // value from then on.
    if (pop) lua_remove(L, index);
    return f;
}

LuaTable LuaTable::fromStack(lua_State* L, int index, bool pop) {
    LuaTable t = lua_istable(L, index) ? LuaTable(L, index) : LuaTable();
    if (pop) lua_remove(L, index);
    return t;
}

LuaTable LuaTable::create(LuaState& state) {
    lua_State* L = state.raw();
    lua_newtable(L);
    return fromStack(L, -1, true);
}

LuaFunction LuaTable::getFunction(std::string_view name) const {
    lua_State* L = state();
    if (!L) return {};
    detail::StackGuard guard(L);
    push(L);
    detail::indexField(L, -1, name);
    // The result is built before the guard restores the stack, and its registry slot keeps the
    // function alive after that.
    return LuaFunction::fromStack(L, -1);
}

size_t LuaTable::rawLength() const {
    lua_State* L = state();
    if (!L) return 0;
    push(L);
    size_t n = lua_objlen(L, -1);
    lua_pop(L, 1);
    return n;
}

void callMethodSpreading(const LuaTable& table, std::string_view name, const LuaTable& array) {
    lua_State* L = table.state();
    if (!L) return;
    detail::StackGuard guard(L);
    table.pushTraceback(L);
    const int handler = lua_gettop(L);
    table.push(L);
    // With the handler at h, the table sits at h+1 and the function at h+2, followed by the table
    // again as self and then the elements; three elements make four arguments.
    detail::indexField(L, handler + 1, name);
    if (!lua_isfunction(L, -1)) return;
    lua_pushvalue(L, handler + 1);
    const int count = 1 + detail::pushElements(L, array);
    LuaState::callWithHandler(L, count, 0, handler);
}

namespace detail {

int pushElements(lua_State* L, const LuaTable& array) {
    if (!array.isSet()) return 0;
    array.push(L);
    const int values = lua_gettop(L);
    const int n = static_cast<int>(lua_objlen(L, values));
    // If this throws, the array is still on the stack; callMethodSpreading's guard removes it.
    if (!lua_checkstack(L, n + 2)) throw LuaError("too many arguments to spread: " + std::to_string(n), "");
    for (int k = 1; k <= n; ++k) lua_rawgeti(L, values, k);
    lua_remove(L, values);
    return n;
}

}  // namespace detail

}  // namespace engine
