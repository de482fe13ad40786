#pragma once
// The agent types that trees can drive: under its name, each type lists the properties that trees
// read and write (scalars, and lists whose elements trees address by index) and the methods that
// trees call. Register a type once, at start-up on the main thread:
//
//     AgentType::add<Guard>("Guard")
//         .property("alertness", &Guard::alertness)            // int, float, bool, string
//         .property("cooldowns", &Guard::cooldowns)            // std::vector<float or int>
//         .method("Patrol", &Guard::Patrol)                    // returns Status
//         .method("Aim", &Guard::Aim, {"target", "speed"});    // named parameters
//
// Parameters and results are bool, int32_t, float, double, std::string or Status (results also
// void). Trees keep pointers to the type's entries, so a type is never changed once added.
#include "engine/bt/Status.h"
#include "engine/bt/Value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::bt {

class Agent;

struct PropertyInfo {
    std::string name;
    ValueKind kind = ValueKind::Int;  // of the value, or of each element of a list
    bool isList = false;
    // Scalars: `set` receives a value of `kind`.
    std::function<Value(const Agent&)> get;
    std::function<void(Agent&, const Value&)> set;
    // Lists.
    std::function<size_t(const Agent&)> size;
    std::function<Value(const Agent&, size_t)> getElement;
    std::function<void(Agent&, size_t, const Value&)> setElement;
    // Numeric kinds also as plain numbers, through plain function pointers and without a Value:
    // the path of comparisons, assignments and weights, which trees run the most. Setting
    // converts as convertValue does. `access` holds what they reach the agent's value through
    // (a member pointer, or a getter and a setter).
    double (*getNumber)(const Agent&, const PropertyInfo&) = nullptr;
    void (*setNumber)(Agent&, const PropertyInfo&, double) = nullptr;
    // A numeric data member is also read and written in place, without a call: where it lies
    // from the agent is the same for every agent of the type, and is learnt by the first call of
    // getNumber or setNumber (trees run on the main thread only).
    enum class Field : uint8_t { None, Bool, Int32, Float, Double };
    Field field = Field::None;
    mutable std::ptrdiff_t fieldOffset = -1;

    double readNumber(const Agent& agent) const {
        if (fieldOffset < 0) return getNumber(agent, *this);
        const unsigned char* at = reinterpret_cast<const unsigned char*>(&agent) + fieldOffset;
        switch (field) {
            case Field::Bool: return loadField<bool>(at) ? 1.0 : 0.0;
            case Field::Int32: return loadField<int32_t>(at);
            case Field::Float: return loadField<float>(at);
            case Field::Double: return loadField<double>(at);
            case Field::None: break;
        }
        return getNumber(agent, *this);
    }
    // `number` converts as convertValue does.
    void writeNumber(Agent& agent, double number) const {
        if (fieldOffset < 0) return setNumber(agent, *this, number);
        unsigned char* at = reinterpret_cast<unsigned char*>(&agent) + fieldOffset;
        switch (field) {
            case Field::Bool: return storeField<bool>(at, number != 0);
            case Field::Int32: return storeField<int32_t>(at, toInt32(number));
            case Field::Float: return storeField<float>(at, static_cast<float>(number));
            case Field::Double: return storeField<double>(at, number);
            case Field::None: break;
        }
        setNumber(agent, *this, number);
    }
    double (*getElementNumber)(const Agent&, const PropertyInfo&, size_t) = nullptr;
    void (*setElementNumber)(Agent&, const PropertyInfo&, size_t, double) = nullptr;
    alignas(16) unsigned char access[32] = {};

    template <class M>
    void storeAccess(const M& m) {
        static_assert(sizeof(M) <= sizeof(access) && std::is_trivially_copyable_v<M>);
        std::memcpy(access, &m, sizeof(M));
    }
    template <class M>
    M loadAccess() const {
        M m;
        std::memcpy(&m, access, sizeof(M));
        return m;
    }
    // Where `member` lies from the agent `a` (an object of the member's class).
    template <class A, class V>
    static std::ptrdiff_t offsetFrom(const Agent& a, V A::*member) {
        return reinterpret_cast<const unsigned char*>(&(static_cast<const A&>(a).*member)) -
               reinterpret_cast<const unsigned char*>(&a);
    }

private:
    template <class T>
    static T loadField(const unsigned char* at) {
        T v;
        std::memcpy(&v, at, sizeof(T));
        return v;
    }
    template <class T>
    static void storeField(unsigned char* at, T v) {
        std::memcpy(at, &v, sizeof(T));
    }
};

struct MethodInfo {
    std::string name;
    std::vector<std::string> parameterNames;
    std::vector<ValueKind> parameterKinds;
    ValueKind resultKind = ValueKind::Void;
    // `arguments` holds one value a parameter, each of its parameter's kind. A plain function
    // pointer, reaching the member function through `access`.
    Value (*call)(Agent&, const MethodInfo&, const Value* arguments) = nullptr;
    // For methods that take and give only numbers (or nothing): the same call with plain
    // numbers, the path of actions and of queries in comparisons. Null for the others.
    double (*callNumber)(Agent&, const MethodInfo&, const double* arguments) = nullptr;
    alignas(16) unsigned char access[16] = {};
};

template <class A>
class AgentTypeBuilder;

class AgentType {
public:
    const std::string& name() const { return name_; }
    const PropertyInfo* property(std::string_view name) const;
    const MethodInfo* method(std::string_view name) const;

    // The registered type of that name; null when there is none.
    static const AgentType* find(std::string_view name);
    // Registers a type; std::logic_error when the name is taken.
    template <class A>
    static AgentTypeBuilder<A> add(std::string name);

private:
    template <class A>
    friend class AgentTypeBuilder;
    static AgentType& create(std::string name);
    std::string name_;
    // Node-based maps: entries keep their addresses while more are added.
    std::map<std::string, PropertyInfo, std::less<>> properties_;
    std::map<std::string, MethodInfo, std::less<>> methods_;
};

namespace detail {

template <class T>
struct KindOf;
template <> struct KindOf<void> { static constexpr ValueKind kind = ValueKind::Void; };
template <> struct KindOf<bool> { static constexpr ValueKind kind = ValueKind::Bool; };
template <> struct KindOf<int32_t> { static constexpr ValueKind kind = ValueKind::Int; };
template <> struct KindOf<float> { static constexpr ValueKind kind = ValueKind::Float; };
template <> struct KindOf<double> { static constexpr ValueKind kind = ValueKind::Float; };
template <> struct KindOf<std::string> { static constexpr ValueKind kind = ValueKind::String; };
template <> struct KindOf<Status> { static constexpr ValueKind kind = ValueKind::Status; };

template <class T>
Value toValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>) return Value::ofBool(v);
    else if constexpr (std::is_same_v<T, int32_t>) return Value::ofInt(v);
    else if constexpr (std::is_floating_point_v<T>) return Value::ofFloat(v);
    else if constexpr (std::is_same_v<T, std::string>) return Value::ofString(v);
    else return Value::ofStatus(v);
}

template <class T>
T fromValue(const Value& v) {
    if constexpr (std::is_same_v<T, bool>) return v.asBool();
    else if constexpr (std::is_same_v<T, int32_t>) return v.asInt();
    else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(v.number);
    else if constexpr (std::is_same_v<T, std::string>) return v.text;
    else return v.asStatus();
}

template <class T>
double toNumber(const T& v) {
    if constexpr (std::is_same_v<T, Status>) return static_cast<double>(static_cast<int>(v));
    else return static_cast<double>(v);
}

template <class T>
T fromNumber(double d) {
    if constexpr (std::is_same_v<T, bool>) return d != 0;
    else if constexpr (std::is_same_v<T, int32_t>) return toInt32(d);
    else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(d);
    else return statusFromAnswer(d);
}

// The numeric members that trees read and write in place; others (Status) go through calls.
template <class T>
struct FieldOf { static constexpr auto field = PropertyInfo::Field::None; };
template <> struct FieldOf<bool> { static constexpr auto field = PropertyInfo::Field::Bool; };
template <> struct FieldOf<int32_t> { static constexpr auto field = PropertyInfo::Field::Int32; };
template <> struct FieldOf<float> { static constexpr auto field = PropertyInfo::Field::Float; };
template <> struct FieldOf<double> { static constexpr auto field = PropertyInfo::Field::Double; };

template <class T>
struct ListOf {
    static constexpr bool value = false;
};
template <class E>
struct ListOf<std::vector<E>> {
    static constexpr bool value = true;
    using Element = E;
};

}  // namespace detail

template <class A>
class AgentTypeBuilder {
public:
    explicit AgentTypeBuilder(AgentType& type) : type_(type) {}

    // A data member read and written by trees; a std::vector member is a list.
    template <class V>
    AgentTypeBuilder& property(std::string name, V A::*member) {
        PropertyInfo info;
        info.name = name;
        if constexpr (detail::ListOf<V>::value) {
            using E = typename detail::ListOf<V>::Element;
            info.kind = detail::KindOf<E>::kind;
            info.isList = true;
            info.size = [member](const Agent& a) { return (static_cast<const A&>(a).*member).size(); };
            info.getElement = [member](const Agent& a, size_t i) {
                return detail::toValue<E>((static_cast<const A&>(a).*member)[i]);
            };
            info.setElement = [member](Agent& a, size_t i, const Value& v) {
                (static_cast<A&>(a).*member)[i] = detail::fromValue<E>(v);
            };
            if constexpr (!std::is_same_v<E, std::string>) {
                using M = V A::*;
                info.storeAccess(member);
                info.getElementNumber = [](const Agent& a, const PropertyInfo& p, size_t i) {
                    return detail::toNumber<E>((static_cast<const A&>(a).*p.loadAccess<M>())[i]);
                };
                info.setElementNumber = [](Agent& a, const PropertyInfo& p, size_t i, double d) {
                    (static_cast<A&>(a).*p.loadAccess<M>())[i] = detail::fromNumber<E>(d);
                };
            }
        } else {
            info.kind = detail::KindOf<V>::kind;
            info.get = [member](const Agent& a) { return detail::toValue<V>(static_cast<const A&>(a).*member); };
            info.set = [member](Agent& a, const Value& v) { static_cast<A&>(a).*member = detail::fromValue<V>(v); };
            if constexpr (!std::is_same_v<V, std::string>) {
                using M = V A::*;
                info.storeAccess(member);
                info.field = detail::FieldOf<V>::field;
                info.getNumber = [](const Agent& a, const PropertyInfo& p) {
                    if (p.field != PropertyInfo::Field::None) p.fieldOffset = PropertyInfo::offsetFrom(a, p.loadAccess<M>());
                    return detail::toNumber<V>(static_cast<const A&>(a).*p.loadAccess<M>());
                };
                info.setNumber = [](Agent& a, const PropertyInfo& p, double d) {
                    if (p.field != PropertyInfo::Field::None) p.fieldOffset = PropertyInfo::offsetFrom(a, p.loadAccess<M>());
                    static_cast<A&>(a).*p.loadAccess<M>() = detail::fromNumber<V>(d);
                };
            }
        }
        return add(std::move(name), std::move(info));
    }

    // A property read and written through member functions.
    template <class G, class S>
    AgentTypeBuilder& property(std::string name, G (A::*getter)() const, void (A::*setter)(S)) {
        using V = std::remove_cvref_t<G>;
        static_assert(std::is_same_v<V, std::remove_cvref_t<S>>, "getter and setter must agree on the type");
        PropertyInfo info;
        info.name = name;
        info.kind = detail::KindOf<V>::kind;
        info.get = [getter](const Agent& a) { return detail::toValue<V>((static_cast<const A&>(a).*getter)()); };
        info.set = [setter](Agent& a, const Value& v) { (static_cast<A&>(a).*setter)(detail::fromValue<V>(v)); };
        if constexpr (!std::is_same_v<V, std::string>) {
            struct Accessors {
                G (A::*get)() const;
                void (A::*set)(S);
            };
            info.storeAccess(Accessors{getter, setter});
            info.getNumber = [](const Agent& a, const PropertyInfo& p) {
                return detail::toNumber<V>((static_cast<const A&>(a).*p.loadAccess<Accessors>().get)());
            };
            info.setNumber = [](Agent& a, const PropertyInfo& p, double d) {
                (static_cast<A&>(a).*p.loadAccess<Accessors>().set)(detail::fromNumber<V>(d));
            };
        }
        return add(std::move(name), std::move(info));
    }

    template <class R, class... P>
    AgentTypeBuilder& method(std::string name, R (A::*fn)(P...), std::initializer_list<std::string> parameterNames = {}) {
        static_assert(sizeof...(P) <= 8, "agent methods take at most eight parameters");
        MethodInfo info;
        info.name = name;
        info.parameterKinds = {detail::KindOf<std::remove_cvref_t<P>>::kind...};
        info.parameterNames.assign(parameterNames.begin(), parameterNames.end());
        if (info.parameterNames.empty())
            for (size_t i = 0; i < sizeof...(P); ++i) info.parameterNames.push_back("arg" + std::to_string(i + 1));
        if (info.parameterNames.size() != sizeof...(P))
            throw std::logic_error("agent method " + name + ": one name a parameter");
        info.resultKind = detail::KindOf<R>::kind;
        using F = R (A::*)(P...);
        static_assert(sizeof(F) <= sizeof(info.access));
        std::memcpy(info.access, &fn, sizeof(F));
        info.call = [](Agent& a, const MethodInfo& m, const Value* args) {
            F f;
            std::memcpy(&f, m.access, sizeof(F));
            return invoke(static_cast<A&>(a), f, args, std::index_sequence_for<P...>{});
        };
        if constexpr (!std::is_same_v<std::remove_cvref_t<R>, std::string> &&
                      (!std::is_same_v<std::remove_cvref_t<P>, std::string> && ...)) {
            info.callNumber = [](Agent& a, const MethodInfo& m, const double* args) {
                F f;
                std::memcpy(&f, m.access, sizeof(F));
                return invokeNumber(static_cast<A&>(a), f, args, std::index_sequence_for<P...>{});
            };
        }
        if (type_.methods_.count(name))
            throw std::logic_error("agent type " + type_.name_ + ": method " + name + " added twice");
        type_.methods_.emplace(std::move(name), std::move(info));
        return *this;
    }

private:
    template <class R, class... P, size_t... I>
    static Value invoke(A& agent, R (A::*fn)(P...), const Value* args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (agent.*fn)(detail::fromValue<std::remove_cvref_t<P>>(args[I])...);
            return {};
        } else {
            return detail::toValue<R>((agent.*fn)(detail::fromValue<std::remove_cvref_t<P>>(args[I])...));
        }
    }

    template <class R, class... P, size_t... I>
    static double invokeNumber(A& agent, R (A::*fn)(P...), const double* args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (agent.*fn)(detail::fromNumber<std::remove_cvref_t<P>>(args[I])...);
            return 0;
        } else {
            return detail::toNumber<R>((agent.*fn)(detail::fromNumber<std::remove_cvref_t<P>>(args[I])...));
        }
    }

    AgentTypeBuilder& add(std::string name, PropertyInfo info) {
        if (type_.properties_.count(name))
            throw std::logic_error("agent type " + type_.name_ + ": property " + name + " added twice");
        type_.properties_.emplace(std::move(name), std::move(info));
        return *this;
    }
    AgentType& type_;
};

template <class A>
AgentTypeBuilder<A> AgentType::add(std::string name) {
    static_assert(std::is_base_of_v<Agent, A>, "agent types derive from Agent");
    return AgentTypeBuilder<A>(create(std::move(name)));
}

}  // namespace engine::bt
