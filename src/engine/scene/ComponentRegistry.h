#pragma once
// The process-wide table of component types: a factory and the fields of each type by name.
// Object templates read and write components through it, Scene::instantiate copies them
// through it, and script bindings may list it. Register types at start-up on the main thread:
//
//     ComponentRegistry::instance().add<Mover>("Mover")
//         .field("speed", &Mover::speed)
//         .field("label", &Mover::label, &Mover::setLabel)     // getter and setter
//         .ref("target", &Mover::target)                        // ObjectRef<GameObject or component>
//         .refList("waypoints", &Mover::waypoints);              // std::vector of such references
//
// Field types: bool, int, float, double, std::string, Vector2/3/4, Color, Quaternion, Rect,
// enums (as int), and std::vector of those or of references. Adding a name again replaces its
// entry (and makes templates parsed before that stale).
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

enum class FieldKind { Bool, Int, Float, Double, String, Vector2, Vector3, Vector4, Color, Quaternion, Rect, List, Ref };

// Name of a kind as error messages and script bindings show it ("float", "Vector3", ...).
std::string_view fieldKindName(FieldKind kind);

struct FieldValue;
using FieldList = std::vector<FieldValue>;

// A field's value outside its component. A Ref holds the referenced object (GameObject or
// Component) or null; a List holds elements of one kind (references as Object*, null for none).
struct FieldValue {
    using Storage = std::variant<std::monostate, bool, int, float, double, std::string, Vector2, Vector3, Vector4,
                                 Color, Quaternion, Rect, FieldList, Object*>;
    Storage value;

    FieldValue() = default;
    template <class T>
        requires std::is_constructible_v<Storage, T&&>
    FieldValue(T&& v) : value(std::forward<T>(v)) {}

    template <class T>
    const T* get() const { return std::get_if<T>(&value); }
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    FieldKind elementKind = FieldKind::Int;  // for List
    std::string refType;                     // for Ref and lists of Ref: "GameObject" or a component type
    std::function<FieldValue(const Component&)> get;
    // False when the value has the wrong kind (nothing is changed then).
    std::function<bool(Component&, const FieldValue&)> set;
    // For Ref and lists of Ref: what a reference to `object` points at (the object itself or its
    // first component of the field's type); null when it has none.
    std::function<Object*(GameObject& object)> resolve;
};

class ComponentType {
public:
    const std::string& name() const { return name_; }
    bool isTransform() const { return isTransform_; }
    std::shared_ptr<Component> create() const { return factory_(); }
    // Whether `component` is of this type or of a type derived from it.
    bool isInstance(const Component& component) const { return isInstance_(component); }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* field(std::string_view name) const;

private:
    friend class ComponentRegistry;
    template <class C>
    friend class ComponentTypeBuilder;
    std::string name_;
    bool isTransform_ = false;
    std::function<std::shared_ptr<Component>()> factory_;
    bool (*isInstance_)(const Component&) = nullptr;
    std::vector<FieldInfo> fields_;
};

namespace detail {

template <class V>
struct FieldTraits;

#define QM_SCALAR_FIELD(Type, Kind)                                                        \
    template <>                                                                            \
    struct FieldTraits<Type> {                                                             \
        static constexpr FieldKind kind = FieldKind::Kind;                                 \
        static FieldValue to(const Type& v) { return FieldValue(v); }                      \
        static bool from(const FieldValue& f, Type& out) {                                 \
            if (auto* p = f.get<Type>()) {                                                 \
                out = *p;                                                                  \
                return true;                                                               \
            }                                                                              \
            return false;                                                                  \
        }                                                                                  \
    };
QM_SCALAR_FIELD(bool, Bool)
QM_SCALAR_FIELD(int, Int)
QM_SCALAR_FIELD(float, Float)
QM_SCALAR_FIELD(double, Double)
QM_SCALAR_FIELD(std::string, String)
QM_SCALAR_FIELD(Vector2, Vector2)
QM_SCALAR_FIELD(Vector3, Vector3)
QM_SCALAR_FIELD(Vector4, Vector4)
QM_SCALAR_FIELD(Color, Color)
QM_SCALAR_FIELD(Quaternion, Quaternion)
QM_SCALAR_FIELD(Rect, Rect)
#undef QM_SCALAR_FIELD

template <class E>
    requires std::is_enum_v<E>
struct FieldTraits<E> {
    static constexpr FieldKind kind = FieldKind::Int;
    static FieldValue to(const E& v) { return FieldValue(static_cast<int>(v)); }
    static bool from(const FieldValue& f, E& out) {
        if (auto* p = f.get<int>()) {
            out = static_cast<E>(*p);
            return true;
        }
        return false;
    }
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldKind elementKind = FieldTraits<V>::kind;
    static_assert(elementKind != FieldKind::List, "lists of lists are not field types");
    static FieldValue to(const std::vector<V>& v) {
        FieldList list;
        list.reserve(v.size());
        for (const V& e : v) list.push_back(FieldTraits<V>::to(e));
        return FieldValue(std::move(list));
    }
    static bool from(const FieldValue& f, std::vector<V>& out) {
        auto* list = f.get<FieldList>();
        if (!list) return false;
        std::vector<V> result(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            if (!FieldTraits<V>::from((*list)[i], result[i])) return false;
        out = std::move(result);
        return true;
    }
};

template <class V>
FieldInfo makeField(std::string name) {
    FieldInfo info;
    info.name = std::move(name);
    info.kind = FieldTraits<V>::kind;
    if constexpr (FieldTraits<V>::kind == FieldKind::List) info.elementKind = FieldTraits<V>::elementKind;
    return info;
}

}  // namespace detail

// Returned by ComponentRegistry::add; adds the type's fields.
template <class C>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : type_(type) {}

    template <class V>
    ComponentTypeBuilder& field(std::string name, V C::*member) {
        FieldInfo info = detail::makeField<V>(std::move(name));
        info.get = [member](const Component& c) { return detail::FieldTraits<V>::to(static_cast<const C&>(c).*member); };
        info.set = [member](Component& c, const FieldValue& v) {
            return detail::FieldTraits<V>::from(v, static_cast<C&>(c).*member);
        };
        return add(std::move(info));
    }

    // A field read and written through member functions (a getter returning V or const V&,
    // a setter taking V or const V&).
    template <class G, class S>
    ComponentTypeBuilder& field(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
        using V = std::remove_cvref_t<G>;
        static_assert(std::is_same_v<V, std::remove_cvref_t<S>>, "getter and setter must agree on the type");
        FieldInfo info = detail::makeField<V>(std::move(name));
        info.get = [getter](const Component& c) { return detail::FieldTraits<V>::to((static_cast<const C&>(c).*getter)()); };
        info.set = [setter](Component& c, const FieldValue& v) {
            V value{};
            if (!detail::FieldTraits<V>::from(v, value)) return false;
            (static_cast<C&>(c).*setter)(std::move(value));
            return true;
        };
        return add(std::move(info));
    }

    // A field read and written through functions of the component's (for values nested in it,
    // such as a module's settings): field<float>("main.duration", getter, setter).
    template <class V>
    ComponentTypeBuilder& field(std::string name, std::function<V(const C&)> getter, std::function<void(C&, V)> setter) {
        FieldInfo info = detail::makeField<V>(std::move(name));
        info.get = [getter](const Component& c) { return detail::FieldTraits<V>::to(getter(static_cast<const C&>(c))); };
        info.set = [setter](Component& c, const FieldValue& v) {
            V value{};
            if (!detail::FieldTraits<V>::from(v, value)) return false;
            setter(static_cast<C&>(c), std::move(value));
            return true;
        };
        return add(std::move(info));
    }

    // A reference to a game object or to a component of type R.
    template <class R>
    ComponentTypeBuilder& ref(std::string name, ObjectRef<R> C::*member) {
        FieldInfo info = refInfo<R>(std::move(name));
        info.kind = FieldKind::Ref;
        info.get = [member](const Component& c) -> FieldValue {
            return FieldValue(static_cast<Object*>((static_cast<const C&>(c).*member).get()));
        };
        info.set = [member](Component& c, const FieldValue& v) {
            if (std::holds_alternative<std::monostate>(v.value)) {
                (static_cast<C&>(c).*member).reset();
                return true;
            }
            auto* object = v.get<Object*>();
            if (!object) return false;
            R* target = dynamic_cast<R*>(*object);
            if (*object && !target) return false;
            static_cast<C&>(c).*member = ObjectRef<R>(target);
            return true;
        };
        return add(std::move(info));
    }

    // A list of such references; its entries may be null.
    template <class R>
    ComponentTypeBuilder& refList(std::string name, std::vector<ObjectRef<R>> C::*member) {
        FieldInfo info = refInfo<R>(std::move(name));
        info.kind = FieldKind::List;
        info.elementKind = FieldKind::Ref;
        info.get = [member](const Component& c) -> FieldValue {
            FieldList list;
            for (const ObjectRef<R>& r : static_cast<const C&>(c).*member)
                list.push_back(FieldValue(static_cast<Object*>(r.get())));
            return FieldValue(std::move(list));
        };
        info.set = [member](Component& c, const FieldValue& v) {
            auto* list = v.get<FieldList>();
            if (!list) return false;
            std::vector<ObjectRef<R>> refs;
            for (const FieldValue& e : *list) {
                if (std::holds_alternative<std::monostate>(e.value)) {
                    refs.emplace_back();
                    continue;
                }
                auto* object = e.get<Object*>();
                if (!object) return false;
                R* target = dynamic_cast<R*>(*object);
                if (*object && !target) return false;
                refs.emplace_back(target);
            }
            static_cast<C&>(c).*member = std::move(refs);
            return true;
        };
        return add(std::move(info));
    }

private:
    template <class R>
    static FieldInfo refInfo(std::string name) {
        static_assert(std::is_same_v<R, GameObject> || std::is_base_of_v<Component, R>);
        FieldInfo info;
        info.name = std::move(name);
        if constexpr (std::is_same_v<R, GameObject>)
            info.refType = "GameObject";
        else if constexpr (requires { R::kTypeName; })
            info.refType = std::string(R::kTypeName);
        else
            info.refType = "Component";
        info.resolve = [](GameObject& object) -> Object* {
            if constexpr (std::is_same_v<R, GameObject>)
                return &object;
            else
                return object.getComponent<R>();
        };
        return info;
    }

    ComponentTypeBuilder& add(FieldInfo info) {
        for (auto& existing : type_.fields_)
            if (existing.name == info.name) {
                existing = std::move(info);
                return *this;
            }
        type_.fields_.push_back(std::move(info));
        return *this;
    }
    ComponentType& type_;
};

class ComponentRegistry {
public:
    // The one registry of the process; "Transform" is registered from the start.
    static ComponentRegistry& instance();

    template <class C>
    ComponentTypeBuilder<C> add(std::string name) {
        static_assert(std::is_base_of_v<Component, C>);
        static_assert(std::is_default_constructible_v<C>, "registered types are made by their default constructor");
        ComponentType& type = entry(std::move(name));
        type.isTransform_ = std::is_base_of_v<Transform, C>;
        type.factory_ = [] { return std::shared_ptr<Component>(std::make_shared<C>()); };
        type.isInstance_ = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
        type.fields_.clear();
        return ComponentTypeBuilder<C>(type);
    }

    const ComponentType* find(std::string_view name) const;
    std::vector<std::string> typeNames() const;

private:
    ComponentRegistry();
    ComponentType& entry(std::string name);
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types_;
};

}  // namespace engine
