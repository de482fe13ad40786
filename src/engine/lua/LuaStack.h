#pragma once
// Conversions between C++ values and Lua stack values: LuaValue<T> with
//   push(L, value)   pushes one Lua value,
//   check(L, index)  converts the value at index or throws LuaTypeError,
//   test(L, index)   tells whether check would succeed.
//
// Numbers: integers must be integral and in range of the C++ type; int64/uint64 travel as plain
// numbers while |v| < 10^14 and as LuaJIT boxed 64-bit integers beyond, exactly. Strings and
// byte vectors are Lua strings (any bytes). Vectors and arrays are 1-based Lua arrays; optional
// is nil when empty; nil reads as an empty table or function reference and as a null pointer, and
// trailing parameters of these types may be left out. The math value types are tables with
// fields and the support library's metatables. Bound classes (ClassBinder.h) are userdata: a
// pointer reads nil as null and a destroyed engine object as null; a reference or value
// parameter needs a live instance.
#include "engine/base/Math.h"
#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaRef.h"

#include <lua.hpp>

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

namespace detail {

// LuaJIT's type tag of FFI data (boxed 64-bit integers among them); lua.h does not name it.
inline constexpr int kLuaJitCdataType = 10;

[[noreturn]] void throwTypeError(lua_State* L, int index, std::string_view expected);
// Like throwTypeError, showing the number that does not fit ("got number 1.5").
[[noreturn]] void throwIntegerError(lua_State* L, int index, const char* expected);

// A Lua integer reading: the value as signed and/or unsigned 64-bit, with which of them hold it.
struct WideInteger {
    int64_t s = 0;
    uint64_t u = 0;
    bool fitsSigned = false, fitsUnsigned = false;
};
enum class IntegerRead { Ok, NotNumber, NotIntegral };
IntegerRead readInteger(lua_State* L, int index, WideInteger& out);
void pushInt64(lua_State* L, int64_t value);
void pushUInt64(lua_State* L, uint64_t value);

template <class I>
constexpr const char* integerName() {
    constexpr bool s = std::is_signed_v<I>;
    switch (sizeof(I)) {
        case 1: return s ? "int8" : "uint8";
        case 2: return s ? "int16" : "uint16";
        case 4: return s ? "int32" : "uint32";
        default: return s ? "int64" : "uint64";
    }
}

// The value-type metatables cached by the state (0 before start()).
enum class ValueKind { Vector2, Vector3, Vector4, Quaternion, Color, Rect };
void pushValueTable(lua_State* L, ValueKind kind, const float* values, int count);
// Reads `count` numeric fields named in `names` from the table at index; false when any is missing.
bool readValueTable(lua_State* L, int index, const char* const* names, float* values, int count, int required);

template <class T>
concept BoundClass = requires { LuaValue<T>::kBoundClass; };
// Types that read nil (or a missing argument) as a value: a trailing parameter of such a type
// may be left out by scripts.
template <class T>
concept OptionalParam = requires { LuaValue<T>::kOptional; };

}  // namespace detail

template <>
struct LuaValue<bool> {
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
    static bool check(lua_State* L, int i) {
        if (!lua_isboolean(L, i)) detail::throwTypeError(L, i, "boolean");
        return lua_toboolean(L, i) != 0;
    }
    static bool test(lua_State* L, int i) { return lua_isboolean(L, i); }
};

template <class I>
struct LuaValue<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void push(lua_State* L, I v) {
        if constexpr (sizeof(I) < 8) lua_pushnumber(L, static_cast<lua_Number>(v));
        else if constexpr (std::is_signed_v<I>) detail::pushInt64(L, v);
        else detail::pushUInt64(L, v);
    }
    // [kLow, kHigh): the doubles that convert to I without overflow.
    static constexpr double kLow = static_cast<double>(std::numeric_limits<I>::min());
    static constexpr double kHigh = std::is_signed_v<I> ? -static_cast<double>(std::numeric_limits<I>::min())
                                                        : 2.0 * (static_cast<double>(std::numeric_limits<I>::max() / 2) + 1);
    static bool fits(const detail::WideInteger& w) {
        if constexpr (std::is_signed_v<I>)
            return w.fitsSigned && w.s >= std::numeric_limits<I>::min() && w.s <= std::numeric_limits<I>::max();
        else
            return w.fitsUnsigned && w.u <= std::numeric_limits<I>::max();
    }
    static I check(lua_State* L, int i) {
        // Fast path: an integral number in range (NaN fails the comparisons). The bounds are
        // exact doubles for every width; the cast is defined only inside them.
        // Numeric strings convert, as with Lua's own luaL_checkinteger; a zero needs a type check.
        double d = lua_tonumber(L, i);
        if (d >= kLow && d < kHigh && (d != 0 || lua_isnumber(L, i))) {
            auto v = static_cast<I>(d);
            if (static_cast<double>(v) == d) return v;
        }
        detail::WideInteger w;
        switch (detail::readInteger(L, i, w)) {
            case detail::IntegerRead::NotNumber: detail::throwTypeError(L, i, "number");
            case detail::IntegerRead::NotIntegral: detail::throwIntegerError(L, i, detail::integerName<I>());
            case detail::IntegerRead::Ok: break;
        }
        if (!fits(w)) detail::throwIntegerError(L, i, detail::integerName<I>());
        return std::is_signed_v<I> ? static_cast<I>(w.s) : static_cast<I>(w.u);
    }
    static bool test(lua_State* L, int i) {
        detail::WideInteger w;
        return detail::readInteger(L, i, w) == detail::IntegerRead::Ok && fits(w);
    }
};

template <class E>
struct LuaValue<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static void push(lua_State* L, E v) { LuaValue<U>::push(L, static_cast<U>(v)); }
    static E check(lua_State* L, int i) { return static_cast<E>(LuaValue<U>::check(L, i)); }
    static bool test(lua_State* L, int i) { return LuaValue<U>::test(L, i); }
};

template <class F>
struct LuaValue<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static void push(lua_State* L, F v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    // Numeric strings convert, as with Lua's own luaL_checknumber.
    static F check(lua_State* L, int i) {
        double d = lua_tonumber(L, i);
        if (d == 0 && !lua_isnumber(L, i)) detail::throwTypeError(L, i, "number");
        return static_cast<F>(d);
    }
    static bool test(lua_State* L, int i) { return lua_isnumber(L, i) != 0; }
};

// Strings accept numbers as Lua does (converted in their stack slot).
template <>
struct LuaValue<std::string_view> {
    static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    // The view stays valid while the value stays on the stack.
    static std::string_view check(lua_State* L, int i) {
        int t = lua_type(L, i);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::throwTypeError(L, i, "string");
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return {s, n};
    }
    static bool test(lua_State* L, int i) {
        int t = lua_type(L, i);
        return t == LUA_TSTRING || t == LUA_TNUMBER;
    }
};

template <>
struct LuaValue<std::string> {
    static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string check(lua_State* L, int i) { return std::string(LuaValue<std::string_view>::check(L, i)); }
    static bool test(lua_State* L, int i) { return LuaValue<std::string_view>::test(L, i); }
};

template <>
struct LuaValue<const char*> {
    static void push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
    }
    static const char* check(lua_State* L, int i) { return LuaValue<std::string_view>::check(L, i).data(); }
    static bool test(lua_State* L, int i) { return LuaValue<std::string_view>::test(L, i); }
};
template <>
struct LuaValue<char*> : LuaValue<const char*> {};

// Byte strings: a Lua string of any bytes.
template <>
struct LuaValue<std::vector<uint8_t>> {
    static void push(lua_State* L, const std::vector<uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static std::vector<uint8_t> check(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TSTRING) detail::throwTypeError(L, i, "string");
        size_t n = 0;
        const auto* s = reinterpret_cast<const uint8_t*>(lua_tolstring(L, i, &n));
        return std::vector<uint8_t>(s, s + n);
    }
    static bool test(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
};

// Any script value: a parameter of this type takes whatever the script passes, nil included.
template <>
struct LuaValue<LuaRef> {
    static constexpr bool kOptional = true;
    static void push(lua_State* L, const LuaRef& v) { v.push(L); }
    static LuaRef check(lua_State* L, int i) { return LuaRef::fromStack(L, i); }
    static bool test(lua_State*, int) { return true; }
};

template <>
struct LuaValue<LuaTable> {
    static constexpr bool kOptional = true;
    static void push(lua_State* L, const LuaTable& v) { v.push(L); }
    static LuaTable check(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        if (!lua_istable(L, i)) detail::throwTypeError(L, i, "table");
        return LuaTable::fromStack(L, i);
    }
    static bool test(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_istable(L, i); }
};

template <>
struct LuaValue<LuaFunction> {
    static constexpr bool kOptional = true;
    static void push(lua_State* L, const LuaFunction& v) { v.push(L); }
    static LuaFunction check(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        if (!lua_isfunction(L, i)) detail::throwTypeError(L, i, "function");
        return LuaFunction::fromStack(L, i);
    }
    static bool test(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_isfunction(L, i); }
};

template <class T>
struct LuaValue<std::optional<T>> {
    static constexpr bool kOptional = true;
    static void push(lua_State* L, const std::optional<T>& v) {
        if (v) LuaValue<T>::push(L, *v);
        else lua_pushnil(L);
    }
    static std::optional<T> check(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return std::nullopt;
        return LuaValue<T>::check(L, i);
    }
    static bool test(lua_State* L, int i) { return lua_isnoneornil(L, i) || LuaValue<T>::test(L, i); }
};

namespace detail {
template <class Container, class T>
void pushArray(lua_State* L, const Container& values) {
    lua_createtable(L, static_cast<int>(values.size()), 0);
    int index = 0;
    for (const auto& v : values) {
        LuaValue<T>::push(L, v);
        lua_rawseti(L, -2, ++index);
    }
}
// Reads element k of the array at i into out, turning an element error into one about the array.
template <class T>
T checkElement(lua_State* L, int i, int k) {
    lua_rawgeti(L, i, k);
    int top = lua_gettop(L);
    try {
        T value = LuaValue<T>::check(L, top);
        lua_pop(L, 1);
        return value;
    } catch (const LuaTypeError& e) {
        std::string got = "element " + std::to_string(k) + " " + e.got();
        lua_pop(L, 1);
        throw LuaTypeError(i, "array of " + e.expected(), got);
    }
}
template <class T>
bool testElements(lua_State* L, int i, size_t n) {
    for (size_t k = 1; k <= n; ++k) {
        lua_rawgeti(L, i, static_cast<int>(k));
        bool ok = LuaValue<T>::test(L, -1);
        lua_pop(L, 1);
        if (!ok) return false;
    }
    return true;
}
}  // namespace detail

template <class T, class A>
struct LuaValue<std::vector<T, A>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static void push(lua_State* L, const std::vector<T, A>& v) { detail::pushArray<std::vector<T, A>, T>(L, v); }
    static std::vector<T, A> check(lua_State* L, int i) {
        if (!lua_istable(L, i)) detail::throwTypeError(L, i, "table");
        i = i < 0 ? lua_gettop(L) + i + 1 : i;
        size_t n = lua_objlen(L, i);
        std::vector<T, A> out;
        out.reserve(n);
        for (size_t k = 1; k <= n; ++k) out.push_back(detail::checkElement<T>(L, i, static_cast<int>(k)));
        return out;
    }
    static bool test(lua_State* L, int i) {
        return lua_istable(L, i) && detail::testElements<T>(L, i, lua_objlen(L, i));
    }
};

template <class T, size_t N>
struct LuaValue<std::array<T, N>> {
    static void push(lua_State* L, const std::array<T, N>& v) { detail::pushArray<std::array<T, N>, T>(L, v); }
    static std::array<T, N> check(lua_State* L, int i) {
        if (!lua_istable(L, i) || lua_objlen(L, i) != N)
            detail::throwTypeError(L, i, "array of " + std::to_string(N) + " elements");
        i = i < 0 ? lua_gettop(L) + i + 1 : i;
        std::array<T, N> out{};
        for (size_t k = 0; k < N; ++k) out[k] = detail::checkElement<T>(L, i, static_cast<int>(k + 1));
        return out;
    }
    static bool test(lua_State* L, int i) {
        return lua_istable(L, i) && lua_objlen(L, i) == N && detail::testElements<T>(L, i, N);
    }
};

namespace detail {
// The math value types as tables: field names, how many must be present, the metatable.
template <class D>
struct ValueTypeTraits {
    using Fields = D;
    static constexpr const char* kLabel = D::kLabel;
    static constexpr int N = sizeof(D::kNames) / sizeof(D::kNames[0]);
    static void push(lua_State* L, const typename D::Type& v) {
        float values[N];
        D::store(v, values);
        pushValueTable(L, D::kKind, values, N);
    }
    static typename D::Type check(lua_State* L, int i) {
        float values[N];
        if (!readValueTable(L, i, D::kNames, values, N, D::kRequired)) throwTypeError(L, i, D::kLabel);
        return D::load(values);
    }
    static bool test(lua_State* L, int i) {
        float values[N];
        return readValueTable(L, i, D::kNames, values, N, D::kRequired);
    }
};

struct Vector2Fields {
    using Type = Vector2;
    static constexpr ValueKind kKind = ValueKind::Vector2;
    static constexpr const char* kLabel = "Vector2";
    static constexpr const char* kNames[] = {"x", "y"};
    static constexpr int kRequired = 2;
    static void store(const Vector2& v, float* o) { o[0] = v.x, o[1] = v.y; }
    static Vector2 load(const float* i) { return {i[0], i[1]}; }
};
struct Vector3Fields {
    using Type = Vector3;
    static constexpr ValueKind kKind = ValueKind::Vector3;
    static constexpr const char* kLabel = "Vector3";
    static constexpr const char* kNames[] = {"x", "y", "z"};
    static constexpr int kRequired = 3;
    static void store(const Vector3& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
    static Vector3 load(const float* i) { return {i[0], i[1], i[2]}; }
};
struct Vector4Fields {
    using Type = Vector4;
    static constexpr ValueKind kKind = ValueKind::Vector4;
    static constexpr const char* kLabel = "Vector4";
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    static constexpr int kRequired = 4;
    static void store(const Vector4& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z, o[3] = v.w; }
    static Vector4 load(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
struct QuaternionFields {
    using Type = Quaternion;
    static constexpr ValueKind kKind = ValueKind::Quaternion;
    static constexpr const char* kLabel = "Quaternion";
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    static constexpr int kRequired = 4;
    static void store(const Quaternion& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z, o[3] = v.w; }
    static Quaternion load(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
// Colour's alpha may be left out (1).
struct ColorFields {
    using Type = Color;
    static constexpr ValueKind kKind = ValueKind::Color;
    static constexpr const char* kLabel = "Color";
    static constexpr const char* kNames[] = {"r", "g", "b", "a"};
    static constexpr int kRequired = 3;
    static void store(const Color& v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
    static Color load(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
struct RectFields {
    using Type = Rect;
    static constexpr ValueKind kKind = ValueKind::Rect;
    static constexpr const char* kLabel = "Rect";
    static constexpr const char* kNames[] = {"x", "y", "width", "height"};
    static constexpr int kRequired = 4;
    static void store(const Rect& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.width, o[3] = v.height; }
    static Rect load(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
}  // namespace detail

template <>
struct LuaValue<Vector2> : detail::ValueTypeTraits<detail::Vector2Fields> {};
template <>
struct LuaValue<Vector3> : detail::ValueTypeTraits<detail::Vector3Fields> {};
template <>
struct LuaValue<Vector4> : detail::ValueTypeTraits<detail::Vector4Fields> {};
template <>
struct LuaValue<Quaternion> : detail::ValueTypeTraits<detail::QuaternionFields> {};
template <>
struct LuaValue<Color> : detail::ValueTypeTraits<detail::ColorFields> {};
template <>
struct LuaValue<Rect> : detail::ValueTypeTraits<detail::RectFields> {};

// ---- bound classes ----

namespace detail {
template <class T>
const ClassInfo& classOf(lua_State* L) {
    return requireClass(L, typeId<std::remove_cv_t<T>>(), typeid(T));
}
template <class T>
concept SharesFromThis = requires(T* t) { t->weak_from_this(); };

template <class T>
void pushPointer(lua_State* L, T* p) {
    using U = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
        return;
    }
    const ClassInfo& cls = classOf<U>(L);
    U* q = const_cast<U*>(p);
    if constexpr (std::is_base_of_v<Object, U>) {
        pushObject(L, cls, static_cast<Object*>(q));
    } else if constexpr (SharesFromThis<U>) {
        // Scripts share ownership of objects managed by shared_ptr; others are referenced only.
        auto owner = std::static_pointer_cast<const void>(q->weak_from_this().lock());
        if (owner) pushShared(L, cls, q, std::const_pointer_cast<void>(owner));
        else pushUnowned(L, cls, q);
    } else {
        pushUnowned(L, cls, q);
    }
}

// The live instance of T at index; null for nil and destroyed objects; a type error otherwise.
template <class T>
T* checkPointer(lua_State* L, int i, InstanceBox** boxOut = nullptr) {
    using U = std::remove_cv_t<T>;
    if (lua_isnoneornil(L, i)) return nullptr;
    InstanceBox* box = nullptr;
    void* p = instanceAt(L, i, typeId<U>(), &box);
    if (!p) throwTypeError(L, i, boundName(L, typeId<U>()));
    if (boxOut) *boxOut = box;
    if (!box->alive()) return nullptr;
    return static_cast<U*>(p);
}
}  // namespace detail

// A bound class by value or reference: a live instance is required.
template <class T, class Enable>
struct LuaValue {
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");
    static constexpr bool kBoundClass = true;

    static void push(lua_State* L, const T& v) {
        if constexpr (std::is_base_of_v<Object, T> || !std::is_copy_constructible_v<T>) {
            detail::pushPointer(L, &v);
        } else {
            auto copy = std::make_shared<T>(v);
            detail::pushShared(L, detail::classOf<T>(L), copy.get(), copy);
        }
    }
    static void push(lua_State* L, T&& v)
        requires(!std::is_base_of_v<Object, T> && std::is_move_constructible_v<T>)
    {
        auto moved = std::make_shared<T>(std::move(v));
        detail::pushShared(L, detail::classOf<T>(L), moved.get(), moved);
    }
    static T& check(lua_State* L, int i) {
        detail::InstanceBox* box = nullptr;
        T* p = detail::checkPointer<T>(L, i, &box);
        if (!p) {
            std::string expected = detail::boundName(L, detail::typeId<T>());
            if (box) throw LuaTypeError(i, expected, "destroyed " + detail::typeNameAt(L, i));
            detail::throwTypeError(L, i, expected);
        }
        return *p;
    }
    static bool test(lua_State* L, int i) {
        detail::InstanceBox* box = nullptr;
        return detail::instanceAt(L, i, detail::typeId<T>(), &box) != nullptr && box->alive();
    }
};

template <class T>
struct LuaValue<T*, std::enable_if_t<std::is_class_v<T>>> {
    static constexpr bool kOptional = true;
    static void push(lua_State* L, T* p) { detail::pushPointer(L, p); }
    static T* check(lua_State* L, int i) { return detail::checkPointer<T>(L, i); }
    static bool test(lua_State* L, int i) {
        detail::InstanceBox* box = nullptr;
        return lua_isnoneornil(L, i) || detail::instanceAt(L, i, detail::typeId<std::remove_cv_t<T>>(), &box);
    }
};

template <class T>
struct LuaValue<std::shared_ptr<T>> {
    static constexpr bool kOptional = true;
    using U = std::remove_cv_t<T>;
    static void push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) {
            lua_pushnil(L);
        } else if constexpr (std::is_base_of_v<Object, U>) {
            detail::pushObject(L, detail::classOf<U>(L), const_cast<U*>(p.get()));
        } else {
            U* raw = const_cast<U*>(p.get());
            detail::pushShared(L, detail::classOf<U>(L), raw, std::const_pointer_cast<U>(p));
        }
    }
    // Hands the pointer over: when it was the object's only owner, no instance of it can exist
    // yet and none is looked for.
    static void push(lua_State* L, std::shared_ptr<T>&& p) {
        if (!p || std::is_base_of_v<Object, U>) {
            push(L, static_cast<const std::shared_ptr<T>&>(p));
        } else {
            U* raw = const_cast<U*>(p.get());
            detail::pushShared(L, detail::classOf<U>(L), raw, std::const_pointer_cast<U>(std::move(p)));
        }
    }
    // Shares ownership with the script's instance (an instance that scripts do not own gives a
    // pointer that owns nothing).
    static std::shared_ptr<T> check(lua_State* L, int i) {
        detail::InstanceBox* box = nullptr;
        U* p = detail::checkPointer<U>(L, i, &box);
        if (!p) return nullptr;
        if (box->engineObject) return std::shared_ptr<T>(box->weak.lock(), p);
        return std::shared_ptr<T>(box->strong, p);
    }
    static bool test(lua_State* L, int i) { return LuaValue<U*>::test(L, i); }
};

template <class T>
struct LuaValue<ObjectRef<T>> {
    static constexpr bool kOptional = true;
    static void push(lua_State* L, const ObjectRef<T>& r) { detail::pushPointer(L, r.get()); }
    static ObjectRef<T> check(lua_State* L, int i) { return ObjectRef<T>(detail::checkPointer<T>(L, i)); }
    static bool test(lua_State* L, int i) { return LuaValue<T*>::test(L, i); }
};

namespace detail {

template <class T>
struct IsTuple : std::false_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};

// One converted script argument, kept alive for the duration of the call.
template <class P>
struct ArgHolder {
    using D = std::remove_cvref_t<P>;
    using Checked = decltype(LuaValue<D>::check(std::declval<lua_State*>(), 0));
    static constexpr bool kByRef = std::is_lvalue_reference_v<Checked>;
    using Stored = std::conditional_t<kByRef, std::remove_reference_t<Checked>*, Checked>;

    ArgHolder(lua_State* L, int index) : value(load(L, index)) {}
    static Stored load(lua_State* L, int index) {
        if constexpr (kByRef) return &LuaValue<D>::check(L, index);
        else return LuaValue<D>::check(L, index);
    }
    decltype(auto) take() {
        if constexpr (kByRef) return (*value);
        else if constexpr (std::is_lvalue_reference_v<P>) return (value);
        else return std::move(value);
    }
    Stored value;
};

// Pushes a call's result; returns how many values. A reference to a bound class is pushed as
// the instance itself, never as a copy.
template <class R>
int pushResult(lua_State* L, R&& result) {
    using D = std::remove_cvref_t<R>;
    if constexpr (IsTuple<D>::value) {
        std::apply([L](auto&&... e) { (pushResult(L, std::forward<decltype(e)>(e)), ...); }, std::forward<R>(result));
        return static_cast<int>(std::tuple_size_v<D>);
    } else if constexpr (std::is_lvalue_reference_v<R> && BoundClass<D>) {
        pushPointer(L, &result);
        return 1;
    } else {
        LuaValue<D>::push(L, std::forward<R>(result));
        return 1;
    }
}

template <class Call>
int invokeAndPush(lua_State* L, Call&& call) {
    using R = decltype(call());
    if constexpr (std::is_void_v<R>) {
        call();
        return 0;
    } else {
        return pushResult<R>(L, call());
    }
}

}  // namespace detail

}  // namespace engine
