#pragma once
// The class binder: makes a C++ class visible to scripts as a table of its script name.
//
//   ClassBinder<ByteBuffer>(state, "ByteBuffer")
//       .constructor<>()                                  // ByteBuffer.New()
//       .constructor<std::string>()                       // ByteBuffer.New(bytes), by arity
//       .function("WriteInt", &ByteBuffer::writeInt)      // buffer:WriteInt(7)
//       .staticFunction("Version", [] { return 3; })      // ByteBuffer.Version()
//       .property("length", &ByteBuffer::length)          // read-only
//       .property("mode", &ByteBuffer::mode, &ByteBuffer::setMode)
//       .constant("kMax", 64);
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
//   "ByteBuffer.WriteInt: argument 1: number expected, got string".
#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaCallback.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaState.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {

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
void inherit(ClassInfo& cls, ClassInfo& base, Caster caster);
void markComponent(ClassInfo& cls);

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
            pendingError() = e.what();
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

template <class T, class G, class S>
struct PropertyImpl final : PropertyBinding {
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
    G getter;
    S setter;
};

template <class G, class S>
struct StaticPropertyImpl final : PropertyBinding {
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
    G getter;
    S setter;
};

}  // namespace detail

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
    ClassBinder& staticFunction(std::string_view name, F f) {
        using B = detail::CallBinding<T, F, false>;
        auto& b = own(std::make_unique<B>(std::move(f), member(name), &cls_));
        detail::addFunction(cls_, name, &B::thunk, &b, false, B::kMin, B::kMax);
        return *this;
    }

    // An instance member called with ':': a member function pointer (of T or a base of T), or a
    // function object whose first parameter is T& or T*.
    template <class F>
    ClassBinder& function(std::string_view name, F f) {
        using B = detail::CallBinding<T, F, true>;
        auto& b = own(std::make_unique<B>(std::move(f), member(name), &cls_));
        detail::addFunction(cls_, name, &B::thunk, &b, true, B::kMin, B::kMax);
        return *this;
    }

    // A hand-written lua_CFunction under `name` (any arguments, no overloads).
    ClassBinder& rawFunction(std::string_view name, lua_CFunction f) {
        detail::addFunction(cls_, name, f, nullptr, false, 0, -1);
        return *this;
    }

    // Getter: a data member pointer, a const member function or a function object taking the
    // instance. Setter: a data member pointer, a member function or a function object (T&, V).
    template <class G>
    ClassBinder& property(std::string_view name, G getter) {
        return addProperty(name, std::make_unique<detail::PropertyImpl<T, G, std::nullptr_t>>(std::move(getter), nullptr),
                           false);
    }
    template <class G, class S>
    ClassBinder& property(std::string_view name, G getter, S setter) {
        return addProperty(name, std::make_unique<detail::PropertyImpl<T, G, S>>(std::move(getter), std::move(setter)),
                           false);
    }
    // Getter: a function of no arguments; setter: a function of the value.
    template <class G>
    ClassBinder& staticProperty(std::string_view name, G getter) {
        return addProperty(name, std::make_unique<detail::StaticPropertyImpl<G, std::nullptr_t>>(std::move(getter), nullptr),
                           true);
    }
    template <class G, class S>
    ClassBinder& staticProperty(std::string_view name, G getter, S setter) {
        return addProperty(name, std::make_unique<detail::StaticPropertyImpl<G, S>>(std::move(getter), std::move(setter)),
                           true);
    }

    template <class V>
    ClassBinder& constant(std::string_view name, const V& value) {
        lua_State* L = state_.raw();
        detail::pushResult(L, value);
        detail::addConstant(cls_, name);
        return *this;
    }

    // "New" with these parameters, making a script-owned std::shared_ptr<T>. Plain classes only:
    // engine objects are made by their owners (use a factory).
    template <class... A>
    ClassBinder& constructor() {
        static_assert(!std::is_base_of_v<Object, T>, "engine objects are created through a factory");
        return staticFunction("New", [](A... args) { return std::make_shared<T>(std::move(args)...); });
    }
    // "New" as a factory function (returning std::shared_ptr<T>, T, or T* owned elsewhere).
    template <class F>
    ClassBinder& constructor(F factory) {
        return staticFunction("New", std::move(factory));
    }

    template <class B>
    ClassBinder& base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        detail::inherit(cls_, state_.classes().slot(detail::typeId<B>()), &detail::upcast<T, B>);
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
    ClassBinder& addProperty(std::string_view name, std::unique_ptr<detail::PropertyBinding> property, bool isStatic) {
        property->fullName = member(name);
        property->owner = &cls_;
        auto& p = own(std::move(property));
        detail::addProperty(cls_, name, p, isStatic);
        return *this;
    }

    LuaState& state_;
    detail::ClassInfo& cls_;
};

}  // namespace engine
