/*
 * Converts 64-bit integers and small float structures between C++ and the Lua stack. Small
 * integers travel as ordinary Lua numbers; larger ones become boxed cdata made and opened by
 * support-library functions, which exchange them as two 32-bit halves. Reading classifies a value
 * and reports which C++ integer ranges it fits, leaving the choice of error to the caller.
 * Structures travel as tables with named fields, given the support library's metatable on the way
 * out and read raw on the way in.
 */
#include "engine/lua/LuaStack.h"

namespace engine::detail {

namespace {
// Well under 2^53, so every integer below it is exact in a double, and Lua's default "%.14g"
// formatting still prints all its digits.
constexpr double kPlainLimit = 1e14;  // below this magnitude 64-bit integers are plain numbers
// 2^63 and 2^64 are exact as doubles while the largest 64-bit integers are not, so the range
// checks compare with "<" against these.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

// Each half fits a double exactly, which the whole might not: 1e14 is passed as 23283 and
// 276447232, and the flag tells how to read the top bit.
void pushFromHalves(lua_State* L, uint64_t bits, bool isUnsigned) {
    LuaState* state = LuaState::from(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state->support().int64FromHalves);
    lua_pushnumber(L, static_cast<lua_Number>(bits >> 32));
    lua_pushnumber(L, static_cast<lua_Number>(bits & 0xffffffffu));
    lua_pushboolean(L, isUnsigned ? 1 : 0);
    lua_call(L, 3, 1);
}
}  // namespace

void throwTypeError(lua_State* L, int index, std::string_view expected) {
    throw LuaTypeError(index, std::string(expected), typeNameAt(L, index));
}

void throwIntegerError(lua_State* L, int index, const char* expected) {
    // Made absolute before anything is pushed; it is also the index the exception reports.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    if (lua_type(L, index) == LUA_TNUMBER) {
        lua_pushfstring(L, "number %f", lua_tonumber(L, index));  // %f is "%.14g" here
        std::string got = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw LuaTypeError(index, expected, got);
    }
    // A boxed integer out of range: show its digits.
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, index);
    lua_call(L, 1, 1);
    std::string got = std::string(typeNameAt(L, index)) + " " + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
    lua_pop(L, 1);
    throw LuaTypeError(index, expected, got);
}

// On the plain-number path the fits flags are only ever set to true, so `out` must arrive with
// them false. Numeric strings are accepted as well: "12" reads as 12, while 1.5, NaN and
// infinities are NotIntegral.
IntegerRead readInteger(lua_State* L, int index, WideInteger& out) {
    int type = lua_type(L, index);
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index))) {
        double d = lua_tonumber(L, index);
        if (!std::isfinite(d) || d != std::floor(d)) return IntegerRead::NotIntegral;
        // Must come before the casts, because converting an out-of-range double to an integer is
        // undefined in C++. -2^63 is accepted and 2^64 refused.
        if (d < -kTwo63 || d >= kTwo64) return IntegerRead::NotIntegral;
        if (d < 0) {
            out.s = static_cast<int64_t>(d);
            out.fitsSigned = true;
        } else if (d < kTwo63) {
            out.s = static_cast<int64_t>(d);
            out.u = static_cast<uint64_t>(d);
            out.fitsSigned = out.fitsUnsigned = true;
        } else {
            out.u = static_cast<uint64_t>(d);
            out.fitsUnsigned = true;
        }
        return IntegerRead::Ok;
    }
    if (type != kLuaJitCdataType) return IntegerRead::NotNumber;
    // kind (1 int64, 2 uint64, nil other), high and low 32 bits, from the support library.
    LuaState* state = LuaState::from(L);
    int absolute = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_rawgeti(L, LUA_REGISTRYINDEX, state->support().int64ToHalves);
    lua_pushvalue(L, absolute);
    lua_call(L, 1, 3);
    int kind = static_cast<int>(lua_tointeger(L, -3));
    // Joins the halves again: high 1 and low 5 give 4294967301.
    uint64_t bits = (static_cast<uint64_t>(lua_tonumber(L, -2)) << 32) | static_cast<uint64_t>(lua_tonumber(L, -1));
    lua_pop(L, 3);
    if (kind == 1) {
        out.s = static_cast<int64_t>(bits);
        out.fitsSigned = true;
        out.u = bits;
        // The same bits are stored in both members, and the flags say which may be used: a boxed
        // -2 fits signed only.
        out.fitsUnsigned = out.s >= 0;
    } else if (kind == 2) {
        out.u = bits;
        out.fitsUnsigned = true;
        out.s = static_cast<int64_t>(bits);
        out.fitsSigned = bits <= static_cast<uint64_t>(INT64_MAX);
    } else {
        return IntegerRead::NotNumber;
    }
    return IntegerRead::Ok;
}

void pushInt64(lua_State* L, int64_t value) {
    // Both bounds are exclusive, so 1e14 itself is boxed.
    if (value > -kPlainLimit && value < kPlainLimit) lua_pushnumber(L, static_cast<lua_Number>(value));
    else pushFromHalves(L, static_cast<uint64_t>(value), false);
}

void pushUInt64(lua_State* L, uint64_t value) {
    if (value < static_cast<uint64_t>(kPlainLimit)) lua_pushnumber(L, static_cast<lua_Number>(value));
    else pushFromHalves(L, value, true);
}

void pushValueTable(lua_State* L, ValueKind kind, const float* values, int count) {
    // Rows are picked by the numeric value of ValueKind, so their order must follow the enum's;
    // null marks the places a shorter kind does not have.
    static const char* const kFields[][4] = {
        {"x", "y", nullptr, nullptr}, {"x", "y", "z", nullptr}, {"x", "y", "z", "w"},
        {"x", "y", "z", "w"},         {"r", "g", "b", "a"},     {"x", "y", "width", "height"},
    };
    const auto& fields = kFields[static_cast<int>(kind)];
    lua_createtable(L, 0, count);
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(L, values[i]);
        lua_setfield(L, -2, fields[i]);
    }
    const SupportRefs& refs = LuaState::from(L)->support();
    int meta = LUA_NOREF;
    switch (kind) {
        case ValueKind::Vector2: meta = refs.vector2; break;
        case ValueKind::Vector3: meta = refs.vector3; break;
        case ValueKind::Vector4: meta = refs.vector4; break;
        case ValueKind::Quaternion: meta = refs.quaternion; break;
        case ValueKind::Color: meta = refs.color; break;
        case ValueKind::Rect: meta = refs.rect; break;
    }
    // Without a registered metatable the result stays a plain table with the same fields.
    if (meta >= 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
        lua_setmetatable(L, -2);
    }
}

// Fields from position `required` on may be nil and then read as 1: names r, g, b, a with required
// 3 turn {r=0, g=0, b=0} into an alpha of 1. Numeric strings are refused. On false, `values` may
// already be partly overwritten.
bool readValueTable(lua_State* L, int index, const char* const* names, float* values, int count, int required) {
    if (!lua_istable(L, index)) return false;
    int absolute = index < 0 ? lua_gettop(L) + index + 1 : index;
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, names[i]);
        // A raw read runs no metamethod, so a field supplied only through __index counts as
        // missing.
        lua_rawget(L, absolute);
        if (lua_type(L, -1) == LUA_TNUMBER) {
            values[i] = static_cast<float>(lua_tonumber(L, -1));
        } else if (i >= required && lua_isnil(L, -1)) {
            values[i] = 1.0f;
        } else {
            lua_pop(L, 1);
            return false;
        }
        lua_pop(L, 1);
    }
    return true;
}

}  // namespace engine::detail
