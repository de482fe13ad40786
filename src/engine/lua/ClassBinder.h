#pragma once
// The class binder: makes a C++ class visible to scripts as a table of its script name.
//
//   ClassBinder<ByteBuffer>(state, "ByteBuffer")
//       .constructor<>()                                     // ByteBuffer.New()
//       .constructor<std::string>({"bytes"})                 // ByteBuffer.New(bytes), by arity
//       .function("WriteInt", &ByteBuffer::writeInt, {"v"})  // buffer:WriteInt(7)
//       .staticFunction("Version", [] { return 3; })         // ByteBuffer.Version()
//       .property("length", &ByteBuffer::length)             // read-only
//       .property("mode", &ByteBuffer::mode, &ByteBuffer::setMode)
//       .fastProperty("size", &ByteBuffer::size)             // compiled by the JIT (see below)
//       .constant("kMax", 64);
//
// Parameter names are optional; they go to the class's reference (ClassInfo::reference), from
// which the script surface can be listed. A fast member runs through LuaJIT's FFI: only for C++
// that never runs scripts, with the ordinary binding behind it for errors and conversions.
//
// Conventions (see docs/scripting.md):
// - instance members are called with ':', statics with '.'; registering a name again with
//   another number of parameters makes an overload chosen by the number of script arguments;
// - "New" exists only for classes given a constructor;
// - plain classes are userdata sharing ownership (shared_ptr); engine objects are userdata with a
//   weak handle, and using a destroyed one raises "Class.Member: the object is destroyed";
// - base<B>() makes B's members (bound before or after, added at any time) visible through T and
//   lets an instance pass where a B is expected; naming the same base again does nothing;
//   componentClass() adds __eq comparing the underlying objects, for T and its derived classes;
// - errors name the class, member, argument position (after self) and types, e.g.
//   "ByteBuffer.WriteInt: argument 1: number expected, got string"; an exception thrown by the
//   bound C++ reaches scripts as "Class.member: <what>" (see memberError);
// - trailing parameters that accept nil (std::optional, LuaTable, LuaFunction, object pointers)
//   may be left out; an overload declaring exactly as many parameters as given arguments wins.
#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaCallback.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaState.h"

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

// ---- script types of C++ parameter types, for the reference ----

// How a parameter type is made: a plain value, an optional or array of another type, an object
// reference (pointer, shared or weak), or a function.
enum class TypeShape { Plain, Optional, Array, Object, Function };

template <class T>
struct TypeParts {
    static constexpr TypeShape kind = TypeShape::Plain;
};
template <class U>
struct TypeParts<std::optional<U>> {
    static constexpr TypeShape kind = TypeShape::Optional;
    using Inner = U;
};
template <class U, class A>
struct TypeParts<std::vector<U, A>> {
    static constexpr TypeShape kind = std::is_same_v<U, uint8_t> ? TypeShape::Plain : TypeShape::Array;
    using Inner = U;
};
template <class U, size_t N>
struct TypeParts<std::array<U, N>> {
    static constexpr TypeShape kind = TypeShape::Array;
    using Inner = U;
};
template <class U>
struct TypeParts<U*> {
    static constexpr TypeShape kind = std::is_class_v<U> ? TypeShape::Object : TypeShape::Plain;
    using Inner = std::remove_cv_t<U>;
};
template <class U>
struct TypeParts<std::shared_ptr<U>> {
    static constexpr TypeShape kind = TypeShape::Object;
    using Inner = std::remove_cv_t<U>;
};
template <class U>
struct TypeParts<ObjectRef<U>> {
    static constexpr TypeShape kind = TypeShape::Object;
    using Inner = std::remove_cv_t<U>;
};
template <class R, class... A>
struct TypeParts<std::function<R(A...)>> {
    static constexpr TypeShape kind = TypeShape::Function;
    static ScriptType describe();  // what the callback receives and returns, below
};

template <class P>
ScriptType scriptTypeOf() {
    using D = std::remove_cvref_t<P>;
    using Parts = TypeParts<D>;
    if constexpr (Parts::kind == TypeShape::Optional) {
        ScriptType inner = scriptTypeOf<typename Parts::Inner>();
        inner.optional = true;
        return inner;
    } else if constexpr (Parts::kind == TypeShape::Array) {
        ScriptType inner = scriptTypeOf<typename Parts::Inner>();
        inner.array = true;
        return inner;
    } else if constexpr (Parts::kind == TypeShape::Object) {
        return {"", typeId<typename Parts::Inner>(), true};
    } else if constexpr (Parts::kind == TypeShape::Function) {
        return Parts::describe();
    } else if constexpr (std::is_same_v<D, LuaFunction>) {
        return {"function", -1, true};
    } else if constexpr (std::is_same_v<D, LuaTable>) {
        return {"table", -1, true};
    } else if constexpr (std::is_same_v<D, LuaRef>) {
        return {"any", -1, true};
    } else if constexpr (std::is_same_v<D, bool>) {
        return {"boolean"};
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return {"integer"};
    } else if constexpr (std::is_floating_point_v<D>) {
        return {"number"};
    } else if constexpr (std::is_convertible_v<D, std::string_view> || std::is_same_v<D, std::vector<uint8_t>>) {
        return {"string"};
    } else if constexpr (requires { LuaValue<D>::kLabel; }) {
        return {LuaValue<D>::kLabel};
    } else if constexpr (BoundClass<D>) {
        return {"", typeId<D>()};
    } else {
        return {"any"};
    }
}

// What a bound function returns, for the reference: nothing (an empty label) or one value.
template <class R>
ScriptType resultTypeOf() {
    if constexpr (std::is_void_v<R>) return {};
    else return scriptTypeOf<R>();
}

// The kind of a callback that scripts hand to C++, so that the reference tells what the function
// receives and must return.
template <class R, class... A>
ScriptType TypeParts<std::function<R(A...)>>::describe() {
    auto signature = std::make_shared<CallbackSignature>();
    signature->parameters = {scriptTypeOf<A>()...};
    if constexpr (!std::is_void_v<R>) signature->results = {scriptTypeOf<R>()};
    ScriptType type{"function", -1, true};
    type.callback = std::move(signature);
    return type;
}

template <class Tuple>
struct ParameterTypes;
template <class... P>
struct ParameterTypes<std::tuple<P...>> {
    static constexpr size_t kCount = sizeof...(P);
    static std::vector<ScriptType> get() { return {scriptTypeOf<P>()...}; }
};

// ---- registration primitives (ClassBinder.cpp) ----

struct PropertyBinding : BindingBase {
    std::string fullName;  // "Class.name"
    const ClassInfo* owner = nullptr;
    bool isStatic = false;
    int (*get)(lua_State* L, PropertyBinding* self, void* object) = nullptr;
    void (*set)(lua_State* L, PropertyBinding* self, void* object, int valueIndex) = nullptr;  // null: read-only
};

// Puts a C closure (with `binding` as its upvalue) into the class table under `name`; a second
// registration of a name this class registered before makes an overload by argument count.
// maxArgs < 0: any number of arguments, and no overloads.
void addFunction(ClassInfo& cls, std::string_view name, lua_CFunction thunk, BindingBase* binding, bool instance,
                 int minArgs, int maxArgs);
void addProperty(ClassInfo& cls, std::string_view name, PropertyBinding& property, bool isStatic);
void addConstant(ClassInfo& cls, std::string_view name);  // the value on top of the stack (popped)
void inherit(ClassInfo& cls, ClassInfo& base, const std::type_info& baseType, Caster caster);
// Puts the members of the class and of its bases that wait for the class's first use into their
// Lua tables (classes.lua calls it on that first use).
void installMembers(ClassInfo& cls);
void markComponent(ClassInfo& cls);
// Replaces the getter (and the setter, when `set` is given) of a property bound before with the
// fast path of `shape`, the ordinary ones staying behind it.
void addFastProperty(ClassInfo& cls, std::string_view name, PropertyBinding& property, const char* shape,
                     FastCall get, FastCall set);
// Puts the shortcut `call` in front of the method `name` bound before.
void addFastShortcut(ClassInfo& cls, std::string_view name, BindingBase& binding, const char* shape, FastCall call);
// Records a function overload (of `count` parameters, whose script types `types` gives; null for
// none) or a property in the class's reference while ClassRegistry::recordReference is on;
// std::logic_error when names are given but not one for each parameter, whether on or not.
using ScriptTypesOf = std::vector<ScriptType> (*)();
void describeFunction(ClassInfo& cls, std::string_view name, MemberKind kind, size_t count, ScriptTypesOf types,
                      std::initializer_list<std::string_view> names, ScriptType (*result)() = nullptr);
void describeValue(ClassInfo& cls, std::string_view name, MemberKind kind, ScriptType (*type)(), bool readOnly);

// The text scripts see for an exception thrown by the bound member `fullName` of the class
// `className`: "Class.member: <what>", unless <what> already begins with the class's script
// name (as the byte buffer's codec errors do: "ByteBuffer WriteLength, invalid len:-1") or the
// error is an ExactTextError, whose fixed text scripts see as it stands.
std::string memberError(const std::string& fullName, std::string_view className, const std::exception& error);

// The instance at stack index 1 converted to `cls`; throws std::runtime_error with the complete
// message for a non-instance ("call with ':'") and for a destroyed object.
void* checkSelf(lua_State* L, const ClassInfo& cls, const std::string& fullName);
void setArgumentError(const std::string& fullName, const LuaTypeError& error, int selfOffset);
void setArityError(const std::string& fullName, int minArgs, int maxArgs, int given);

// ---- signatures ----

template <class R, class... A>
struct Signature {
    using Result = R;
    using Args = std::tuple<A...>;
};

template <class M>
struct CallOperatorTraits;
#define QM_LUA_CALL_OPERATOR(QUALIFIERS) \
    template <class R, class C, class... A> \
    struct CallOperatorTraits<R (C::*)(A...) QUALIFIERS> : Signature<R, A...> {};
QM_LUA_CALL_OPERATOR()
QM_LUA_CALL_OPERATOR(const)
QM_LUA_CALL_OPERATOR(noexcept)
QM_LUA_CALL_OPERATOR(const noexcept)
#undef QM_LUA_CALL_OPERATOR

// Lambdas and other function objects (one non-template call operator).
template <class F>
struct FunctionTraits : CallOperatorTraits<decltype(&std::remove_cvref_t<F>::operator())> {
    static constexpr bool kMemberPointer = false;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> : Signature<R, A...> {
    static constexpr bool kMemberPointer = false;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : Signature<R, A...> {
    static constexpr bool kMemberPointer = false;
};
#define QM_LUA_MEMBER_POINTER(QUALIFIERS) \
    template <class R, class C, class... A> \
    struct FunctionTraits<R (C::*)(A...) QUALIFIERS> : Signature<R, A...> { \
        static constexpr bool kMemberPointer = true; \
        using Class = C; \
    };
QM_LUA_MEMBER_POINTER()
QM_LUA_MEMBER_POINTER(const)
QM_LUA_MEMBER_POINTER(noexcept)
QM_LUA_MEMBER_POINTER(const noexcept)
#undef QM_LUA_MEMBER_POINTER

template <class Tuple>
struct TupleTail {
    using type = std::tuple<>;
};
template <class First, class... Rest>
struct TupleTail<std::tuple<First, Rest...>> {
    using type = std::tuple<Rest...>;
};

template <class Tuple>
struct MinArity;
template <class... P>
struct MinArity<std::tuple<P...>> {
    static constexpr int compute() {
        constexpr bool optional[] = {OptionalParam<std::remove_cvref_t<P>>..., false};
        int n = static_cast<int>(sizeof...(P));
        while (n > 0 && optional[n - 1]) --n;
        return n;
    }
    static constexpr int value = compute();
};

// A bound function: static (no self) or an instance member (self at stack index 1).
template <class T, class F, bool Instance>
struct CallBinding final : BindingBase {
    using Traits = FunctionTraits<F>;
    static constexpr bool kMemberPointer = Traits::kMemberPointer;
    // A function object bound as an instance member takes self as its first parameter.
    static constexpr bool kSelfParam = Instance && !kMemberPointer;
    using AllArgs = typename Traits::Args;
    using Args = std::conditional_t<kSelfParam, typename TupleTail<AllArgs>::type, AllArgs>;
    static constexpr int kSelfOffset = Instance ? 1 : 0;
    static constexpr int kMax = static_cast<int>(std::tuple_size_v<Args>);
    static constexpr int kMin = MinArity<Args>::value;

    CallBinding(F f, std::string name, const ClassInfo* c) : fn(std::move(f)), fullName(std::move(name)), cls(c) {}

    static int thunk(lua_State* L) {
        auto* binding = static_cast<CallBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
        int results = binding->invoke(L);
        // Every C++ object of the call is gone here, so the Lua error may unwind freely.
        return results >= 0 ? results : raisePending(L);
    }

    int invoke(lua_State* L) {
        try {
            T* self = nullptr;
            if constexpr (Instance) self = static_cast<T*>(checkSelf(L, *cls, fullName));
            int given = lua_gettop(L) - kSelfOffset;
            if (given < kMin || given > kMax) {
                setArityError(fullName, kMin, kMax, given);
                return -1;
            }
            return call(L, self, std::make_index_sequence<kMax>{});
        } catch (const LuaTypeError& e) {
            setArgumentError(fullName, e, kSelfOffset);
        } catch (const std::exception& e) {
            pendingError() = memberError(fullName, cls->name, e);
        }
        return -1;
    }

    template <size_t... I>
    int call(lua_State* L, T* self, std::index_sequence<I...>) {
        std::tuple<ArgHolder<std::tuple_element_t<I, Args>>...> args{
            ArgHolder<std::tuple_element_t<I, Args>>(L, kSelfOffset + 1 + static_cast<int>(I))...};
        return invokeAndPush(L, [&]() -> decltype(auto) { return apply(self, std::get<I>(args).take()...); });
    }

    template <class... X>
    decltype(auto) apply([[maybe_unused]] T* self, X&&... x) {
        if constexpr (!Instance) {
            return fn(std::forward<X>(x)...);
        } else if constexpr (kMemberPointer) {
            return (self->*fn)(std::forward<X>(x)...);
        } else if constexpr (std::is_pointer_v<std::tuple_element_t<0, AllArgs>>) {
            return fn(self, std::forward<X>(x)...);
        } else {
            return fn(*self, std::forward<X>(x)...);
        }
    }

    F fn;
    std::string fullName;
    const ClassInfo* cls;
};

// Reads a property from a data member pointer, a const member function or a function object
// taking the instance.
template <class T, class G>
decltype(auto) readProperty(G& getter, T* self) {
    if constexpr (std::is_member_object_pointer_v<G>) {
        return (self->*getter);
    } else if constexpr (std::is_member_function_pointer_v<G>) {
        return (self->*getter)();
    } else if constexpr (std::is_pointer_v<std::tuple_element_t<0, typename FunctionTraits<G>::Args>>) {
        return getter(self);
    } else {
        return getter(*self);
    }
}

template <class T, class S>
void writeProperty(lua_State* L, S& setter, T* self, int index) {
    if constexpr (std::is_member_object_pointer_v<S>) {
        using M = std::remove_cvref_t<decltype(self->*setter)>;
        ArgHolder<M> value(L, index);
        self->*setter = value.take();
    } else if constexpr (std::is_member_function_pointer_v<S>) {
        using V = std::tuple_element_t<0, typename FunctionTraits<S>::Args>;
        ArgHolder<V> value(L, index);
        (self->*setter)(value.take());
    } else {
        using Args = typename FunctionTraits<S>::Args;
        using V = std::tuple_element_t<1, Args>;
        ArgHolder<V> value(L, index);
        if constexpr (std::is_pointer_v<std::tuple_element_t<0, Args>>) setter(self, value.take());
        else setter(*self, value.take());
    }
}

// ---- the fast path (support/fastpath.lua): plain C functions that LuaJIT's FFI calls ----


// How a value travels in the io buffer, and its shape for fastpath.lua.
template <class V, class = void>
struct FastValue;
template <class F>
struct FastValue<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr const char* kShape = "number";
    static void store(F v, double* io) { io[0] = static_cast<double>(v); }
    static bool load(const double* io, F& out) {
        out = static_cast<F>(io[0]);
        return true;
    }
};
// Integers up to 32 bits; a value that is not integral or out of range takes the ordinary path
// (which gives its error).
template <class I>
struct FastValue<I, std::enable_if_t<(std::is_integral_v<I> || std::is_enum_v<I>) && !std::is_same_v<I, bool>>> {
    using N = typename std::conditional_t<std::is_enum_v<I>, std::underlying_type<I>, std::type_identity<I>>::type;
    static_assert(sizeof(N) <= 4, "64-bit integers have no fast path");
    static constexpr const char* kShape = "number";
    static void store(I v, double* io) { io[0] = static_cast<double>(static_cast<N>(v)); }
    static bool load(const double* io, I& out) {
        double d = io[0];
        if (!(d >= static_cast<double>(std::numeric_limits<N>::min()) && d <= static_cast<double>(std::numeric_limits<N>::max())))
            return false;
        auto n = static_cast<N>(d);
        if (static_cast<double>(n) != d) return false;
        out = static_cast<I>(n);
        return true;
    }
};
template <>
struct FastValue<bool> {
    static constexpr const char* kShape = "boolean";
    static void store(bool v, double* io) { io[0] = v ? 1 : 0; }
    static bool load(const double* io, bool& out) {
        out = io[0] != 0;
        return true;
    }
};
// The math value types, field by field in the order of their tables (LuaStack.h).
template <class V>
struct FastValue<V, std::void_t<typename LuaValue<V>::Fields>> {
    using Fields = typename LuaValue<V>::Fields;
    static constexpr const char* kShape = Fields::kLabel;
    static constexpr int N = LuaValue<V>::N;
    static void store(const V& v, double* io) {
        float values[N];
        Fields::store(v, values);
        for (int i = 0; i < N; ++i) io[i] = values[i];
    }
    static bool load(const double* io, V& out) {
        float values[N];
        for (int i = 0; i < N; ++i) values[i] = static_cast<float>(io[i]);
        out = Fields::load(values);
        return true;
    }
};

// The instance of the userdata payload `instance` as a T (its class derives from T: fastpath.lua
// calls only with such instances); null when it is destroyed.
template <class T>
T* fastInstance(void* instance, int typeId) noexcept {
    auto* box = static_cast<InstanceBox*>(instance);
    if (!box || !box->alive()) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(box->engineObject);
    else return static_cast<T*>(box->cls->upcast(box->object, typeId));
}

// Stores the message of a C++ exception for fastpath.lua's raise; returns -1.
int fastError(const std::string& fullName, const ClassInfo& owner, const std::exception& e) noexcept;

template <class T, class S, class V>
void assignProperty(S& setter, T* self, const V& value) {
    if constexpr (std::is_member_object_pointer_v<S>) {
        self->*setter = value;
    } else if constexpr (std::is_member_function_pointer_v<S>) {
        (self->*setter)(value);
    } else if constexpr (std::is_pointer_v<std::tuple_element_t<0, typename FunctionTraits<S>::Args>>) {
        setter(self, value);
    } else {
        setter(*self, value);
    }
}

template <class T, class G, class S>
struct PropertyImpl final : PropertyBinding {
    using Value = std::remove_cvref_t<decltype(readProperty(std::declval<G&>(), std::declval<T*>()))>;
    PropertyImpl(G g, S s) : getter(std::move(g)), setter(std::move(s)) {
        get = &PropertyImpl::doGet;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) set = &PropertyImpl::doSet;
    }
    static int doGet(lua_State* L, PropertyBinding* p, void* object) {
        auto* self = static_cast<PropertyImpl*>(p);
        return invokeAndPush(L, [&]() -> decltype(auto) { return readProperty(self->getter, static_cast<T*>(object)); });
    }
    static void doSet(lua_State* L, PropertyBinding* p, void* object, int index) {
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
            writeProperty(L, static_cast<PropertyImpl*>(p)->setter, static_cast<T*>(object), index);
    }
    static int fastGet(void* binding, void* instance, double* io, double, double, double, double) noexcept {
        auto* self = static_cast<PropertyImpl*>(binding);
        T* object = fastInstance<T>(instance, self->owner->typeId);
        if (!object) return 0;
        try {
            FastValue<Value>::store(readProperty(self->getter, object), io);
            return 1;
        } catch (const std::exception& e) {
            return fastError(self->fullName, *self->owner, e);
        }
    }
    static int fastSet(void* binding, void* instance, double*, double v0, double v1, double v2, double v3) noexcept {
        auto* self = static_cast<PropertyImpl*>(binding);
        T* object = fastInstance<T>(instance, self->owner->typeId);
        const double in[4] = {v0, v1, v2, v3};
        Value value{};
        if (!object || !FastValue<Value>::load(in, value)) return 0;
        try {
            assignProperty(self->setter, object, value);
            return 1;
        } catch (const std::exception& e) {
            return fastError(self->fullName, *self->owner, e);
        }
    }
    G getter;
    S setter;
};

template <class G, class S>
struct StaticPropertyImpl final : PropertyBinding {
    using Value = std::remove_cvref_t<decltype(std::declval<G&>()())>;
    StaticPropertyImpl(G g, S s) : getter(std::move(g)), setter(std::move(s)) {
        get = &StaticPropertyImpl::doGet;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) set = &StaticPropertyImpl::doSet;
    }
    static int doGet(lua_State* L, PropertyBinding* p, void*) {
        auto* self = static_cast<StaticPropertyImpl*>(p);
        return invokeAndPush(L, [&]() -> decltype(auto) { return self->getter(); });
    }
    static void doSet(lua_State* L, PropertyBinding* p, void*, int index) {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            using V = std::tuple_element_t<0, typename FunctionTraits<S>::Args>;
            ArgHolder<V> value(L, index);
            static_cast<StaticPropertyImpl*>(p)->setter(value.take());
        }
    }
    static int fastGet(void* binding, void*, double* io, double, double, double, double) noexcept {
        auto* self = static_cast<StaticPropertyImpl*>(binding);
        try {
            FastValue<Value>::store(self->getter(), io);
            return 1;
        } catch (const std::exception& e) {
            return fastError(self->fullName, *self->owner, e);
        }
    }
    static int fastSet(void* binding, void*, double*, double v0, double v1, double v2, double v3) noexcept {
        auto* self = static_cast<StaticPropertyImpl*>(binding);
        const double in[4] = {v0, v1, v2, v3};
        Value value{};
        if (!FastValue<Value>::load(in, value)) return 0;
        try {
            self->setter(value);
            return 1;
        } catch (const std::exception& e) {
            return fastError(self->fullName, *self->owner, e);
        }
    }
    G getter;
    S setter;
};

// A shortcut of a method of one number or boolean argument: it returns true when it has done the
// whole call, false to leave the call to the method as bound.
template <class T, class F>
struct ShortcutBinding final : BindingBase {
    using Arg = std::remove_cvref_t<std::tuple_element_t<1, typename FunctionTraits<F>::Args>>;
    ShortcutBinding(F f, std::string name, const ClassInfo* c) : fn(std::move(f)), fullName(std::move(name)), cls(c) {}
    static int fastCall(void* binding, void* instance, double*, double v0, double, double, double) noexcept {
        auto* self = static_cast<ShortcutBinding*>(binding);
        T* object = fastInstance<T>(instance, self->cls->typeId);
        Arg value{};
        if (!object || !FastValue<Arg>::load(&v0, value)) return 0;
        try {
            return self->fn(*object, value) ? 1 : 0;
        } catch (const std::exception& e) {
            return fastError(self->fullName, *self->cls, e);
        }
    }
    F fn;
    std::string fullName;
    const ClassInfo* cls;
};

}  // namespace detail

// The script names of a member's parameters, in order: `.function("WriteInt", &B::WriteInt, {"v"})`.
using ParameterNames = std::initializer_list<std::string_view>;

template <class T>
class ClassBinder {
public:
    // Creates (or reopens) the class table at modulePath.name; modulePath "" is the globals.
    ClassBinder(LuaState& state, std::string_view name, std::string_view modulePath = "")
        : state_(state),
          cls_(state.classes().defineClass(detail::typeId<T>(), typeid(T), name, modulePath,
                                           std::is_base_of_v<Object, T>)) {
        if constexpr (std::is_base_of_v<Object, T>) {
            cls_.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
            cls_.toObject = [](void* p) -> Object* { return static_cast<T*>(p); };
        }
    }

    // A function called with '.': every parameter comes from the script.
    template <class F>
    ClassBinder& staticFunction(std::string_view name, F f, ParameterNames names = {}) {
        return addStatic(name, std::move(f), names, detail::MemberKind::StaticFunction);
    }

    // An instance member called with ':': a member function pointer (of T or a base of T), or a
    // function object whose first parameter is T& or T*.
    template <class F>
    ClassBinder& function(std::string_view name, F f, ParameterNames names = {}) {
        using B = detail::CallBinding<T, F, true>;
        auto& b = own(std::make_unique<B>(std::move(f), member(name), &cls_));
        detail::addFunction(cls_, name, &B::thunk, &b, true, B::kMin, B::kMax);
        using Types = detail::ParameterTypes<typename B::Args>;
        detail::describeFunction(cls_, name, detail::MemberKind::Function, Types::kCount, &Types::get, names,
                                 &detail::resultTypeOf<typename B::Traits::Result>);
        return *this;
    }

    // A hand-written lua_CFunction under `name` (any arguments, no overloads).
    ClassBinder& rawFunction(std::string_view name, lua_CFunction f) {
        detail::addFunction(cls_, name, f, nullptr, false, 0, -1);
        detail::describeFunction(cls_, name, detail::MemberKind::RawFunction, 0, nullptr, {});
        return *this;
    }

    // Getter: a data member pointer, a const member function or a function object taking the
    // instance. Setter: a data member pointer, a member function or a function object (T&, V).
    template <class G>
    ClassBinder& property(std::string_view name, G getter) {
        using P = detail::PropertyImpl<T, G, std::nullptr_t>;
        return addProperty<typename P::Value>(name, std::make_unique<P>(std::move(getter), nullptr), false);
    }
    template <class G, class S>
    ClassBinder& property(std::string_view name, G getter, S setter) {
        using P = detail::PropertyImpl<T, G, S>;
        return addProperty<typename P::Value>(name, std::make_unique<P>(std::move(getter), std::move(setter)), false);
    }
    // Getter: a function of no arguments; setter: a function of the value.
    template <class G>
    ClassBinder& staticProperty(std::string_view name, G getter) {
        using P = detail::StaticPropertyImpl<G, std::nullptr_t>;
        return addProperty<typename P::Value>(name, std::make_unique<P>(std::move(getter), nullptr), true);
    }
    template <class G, class S>
    ClassBinder& staticProperty(std::string_view name, G getter, S setter) {
        using P = detail::StaticPropertyImpl<G, S>;
        return addProperty<typename P::Value>(name, std::make_unique<P>(std::move(getter), std::move(setter)), true);
    }

    // The same as property() and staticProperty(), with a fast path that the JIT compiles (through
    // LuaJIT's FFI) for properties read or set every frame. Values: numbers, booleans and the math
    // value types. The getter and setter must never run scripts (calling into Lua from a call
    // made through the FFI is not allowed); errors reach scripts exactly as for property().
    template <class G>
    ClassBinder& fastProperty(std::string_view name, G getter) {
        using P = detail::PropertyImpl<T, G, std::nullptr_t>;
        auto& p = bindProperty<P>(name, std::make_unique<P>(std::move(getter), nullptr), false);
        detail::addFastProperty(cls_, name, p, detail::FastValue<typename P::Value>::kShape, &P::fastGet, nullptr);
        return *this;
    }
    template <class G, class S>
    ClassBinder& fastProperty(std::string_view name, G getter, S setter) {
        using P = detail::PropertyImpl<T, G, S>;
        auto& p = bindProperty<P>(name, std::make_unique<P>(std::move(getter), std::move(setter)), false);
        detail::addFastProperty(cls_, name, p, detail::FastValue<typename P::Value>::kShape, &P::fastGet, &P::fastSet);
        return *this;
    }
    template <class G>
    ClassBinder& fastStaticProperty(std::string_view name, G getter) {
        using P = detail::StaticPropertyImpl<G, std::nullptr_t>;
        auto& p = bindProperty<P>(name, std::make_unique<P>(std::move(getter), nullptr), true);
        detail::addFastProperty(cls_, name, p, detail::FastValue<typename P::Value>::kShape, &P::fastGet, nullptr);
        return *this;
    }
    template <class G, class S>
    ClassBinder& fastStaticProperty(std::string_view name, G getter, S setter) {
        using P = detail::StaticPropertyImpl<G, S>;
        auto& p = bindProperty<P>(name, std::make_unique<P>(std::move(getter), std::move(setter)), true);
        detail::addFastProperty(cls_, name, p, detail::FastValue<typename P::Value>::kShape, &P::fastGet, &P::fastSet);
        return *this;
    }
    // A fast path in front of the method `name` (bound before) of one number or boolean argument:
    // `shortcut(T&, value)` does the calls it can without running scripts and returns true, or
    // returns false and the call goes to the method as bound. For example, setActive with the
    // object's current state needs no work, while a change runs component hooks (and scripts).
    template <class F>
    ClassBinder& fastShortcut(std::string_view name, F shortcut) {
        using B = detail::ShortcutBinding<T, F>;
        auto& b = own(std::make_unique<B>(std::move(shortcut), member(name), &cls_));
        detail::addFastShortcut(cls_, name, b, detail::FastValue<typename B::Arg>::kShape, &B::fastCall);
        return *this;
    }

    template <class V>
    ClassBinder& constant(std::string_view name, const V& value) {
        lua_State* L = state_.raw();
        detail::pushResult(L, value);
        detail::addConstant(cls_, name);
        detail::describeValue(cls_, name, detail::MemberKind::Constant, &detail::scriptTypeOf<V>, true);
        return *this;
    }

    // "New" with these parameters, making a script-owned std::shared_ptr<T>. Plain classes only:
    // engine objects are made by their owners (use a factory).
    template <class... A>
    ClassBinder& constructor(ParameterNames names = {}) {
        static_assert(!std::is_base_of_v<Object, T>, "engine objects are created through a factory");
        return addStatic(
            "New", [](A... args) { return std::make_shared<T>(std::move(args)...); }, names,
            detail::MemberKind::Constructor);
    }
    // "New" as a factory function (returning std::shared_ptr<T>, T, or T* owned elsewhere).
    template <class F>
    ClassBinder& constructor(F factory, ParameterNames names = {}) {
        return addStatic("New", std::move(factory), names, detail::MemberKind::Constructor);
    }

    template <class B>
    ClassBinder& base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        detail::inherit(cls_, state_.classes().slot(detail::typeId<B>()), typeid(B), &detail::upcast<T, B>);
        return *this;
    }

    ClassBinder& componentClass() {
        static_assert(std::is_base_of_v<Object, T>, "component classes are engine objects");
        detail::markComponent(cls_);
        return *this;
    }

    const detail::ClassInfo& info() const { return cls_; }

private:
    std::string member(std::string_view name) const { return cls_.name + "." + std::string(name); }
    template <class B>
    B& own(std::unique_ptr<B> binding) {
        return state_.classes().own(std::move(binding));
    }
    template <class F>
    ClassBinder& addStatic(std::string_view name, F f, ParameterNames names, detail::MemberKind kind) {
        using B = detail::CallBinding<T, F, false>;
        auto& b = own(std::make_unique<B>(std::move(f), member(name), &cls_));
        detail::addFunction(cls_, name, &B::thunk, &b, false, B::kMin, B::kMax);
        using Types = detail::ParameterTypes<typename B::Args>;
        detail::describeFunction(cls_, name, kind, Types::kCount, &Types::get, names,
                                 &detail::resultTypeOf<typename B::Traits::Result>);
        return *this;
    }
    template <class V>
    ClassBinder& addProperty(std::string_view name, std::unique_ptr<detail::PropertyBinding> property, bool isStatic) {
        bindProperty<detail::PropertyBinding, V>(name, std::move(property), isStatic);
        return *this;
    }
    template <class P, class V = typename P::Value>
    P& bindProperty(std::string_view name, std::unique_ptr<P> property, bool isStatic) {
        property->fullName = member(name);
        property->owner = &cls_;
        auto& p = own(std::move(property));
        detail::addProperty(cls_, name, p, isStatic);
        detail::describeValue(cls_, name, isStatic ? detail::MemberKind::StaticProperty : detail::MemberKind::Property,
                              &detail::scriptTypeOf<V>, p.set == nullptr);
        return p;
    }

    LuaState& state_;
    detail::ClassInfo& cls_;
};

}  // namespace engine
