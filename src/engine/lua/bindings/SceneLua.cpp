// Scene objects for scripts: Engine.Object, Engine.GameObject, Engine.Component, Engine.Transform.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <optional>
#include <stdexcept>

namespace engine {
namespace {
// Looked up at each call, not captured at registration, so a script call reaches the scene of the
// engine that is running at that moment.
Scene& scene() { return bindings::runningEngine().scene(); }
}  // namespace

// Binds Object first, then Component, Transform and GameObject, so a class named in base<>() has
// been bound before the class that names it. Keep that order when adding a type.
void registerSceneTypes(LuaState& lua) {
    // destroy, destroyImmediate and dontDestroyOnLoad take pointers and do nothing on null.
    // instantiate takes its original by reference instead, and passes parent on as it came, null
    // included.
    ClassBinder<Object>(lua, "Object", "Engine")
        .property("name", [](Object& o) { return o.name(); }, [](Object& o, std::string name) { o.setName(std::move(name)); })
        .property("instanceId", &Object::instanceId)
        .property("hideFlags", &Object::hideFlags, &Object::setHideFlags)
        .staticFunction("destroy", [](Object* o) { if (o) scene().destroy(o); }, {"object"})
        .staticFunction("destroyImmediate", [](Object* o) { if (o) scene().destroyImmediate(o); }, {"object"})
        .staticFunction("dontDestroyOnLoad", [](GameObject* o) { if (o) scene().dontDestroyOnLoad(o); }, {"object"})
        .staticFunction("instantiate", [](GameObject& original, Transform* parent) {
            return scene().instantiate(original, parent);
        }, {"original", "parent"});

    // gameObject, transform and isActiveAndEnabled have no setter, so scripts can only read them;
    // enabled is the one switch they can write here.
    ClassBinder<Component>(lua, "Component", "Engine")
        .base<Object>()
        .componentClass()
        .property("gameObject", &Component::gameObject)
        .property("transform", &Component::transform)
        .property("enabled", &Component::enabled, &Component::setEnabled)
        .property("isActiveAndEnabled", &Component::isActiveAndEnabled);

    // parent is bound without a setter: a script changes it through setParent, which also carries
    // the worldPositionStays choice that a plain assignment has no room for.
    ClassBinder<Transform>(lua, "Transform", "Engine")
        .base<Component>()
        .property("parent", &Transform::parent)
        .function("setParent", [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
            // Leaving out the flag means true, so setParent(p) equals setParent(p, true); only an
            // explicit false reaches the transform as false.
            return t.setParent(parent, worldPositionStays.value_or(true));
        }, {"parent", "worldPositionStays"})
        .property("childCount", &Transform::childCount)
        .function("getChild", &Transform::child, {"index"})
        .function("find", &Transform::find, {"name"})
        .property("root", &Transform::root)
        .property("siblingIndex", &Transform::siblingIndex, &Transform::setSiblingIndex)
        .fastProperty("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .fastProperty("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .fastProperty("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .fastProperty("localScale", &Transform::localScale, &Transform::setLocalScale)
        .fastProperty("position", &Transform::position, &Transform::setPosition)
        .fastProperty("rotation", &Transform::rotation, &Transform::setRotation)
        .fastProperty("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .fastProperty("lossyScale", &Transform::lossyScale)
        .function("transformPoint", &Transform::transformPoint, {"point"})
        .function("inverseTransformPoint", &Transform::inverseTransformPoint, {"point"})
        .function("transformDirection", &Transform::transformDirection, {"direction"})
        .function("inverseTransformDirection", &Transform::inverseTransformDirection, {"direction"});

    // setActive is bound twice under one name: the shortcut answers true when nothing has to
    // change, and the full function does the rest. The shortcut compares activeSelf, not
    // activeInHierarchy, so setActive(true) on an object that is itself active under an inactive
    // parent counts as no change.
    ClassBinder<GameObject>(lua, "GameObject", "Engine")
        .base<Object>()
        .componentClass()
        .constructor([](std::optional<std::string> name) {
            // The default stands in only for a missing name; an empty string given by the script
            // is passed on as it is.
            return GameObject::create(scene(), name.value_or("GameObject"));
        }, {"name"})
        .staticFunction("find", [](std::string_view name) { return scene().find(name); }, {"name"})
        .property("transform", &GameObject::transform)
        .fastProperty("activeSelf", &GameObject::activeSelf)
        .property("activeInHierarchy", &GameObject::activeInHierarchy)
        .function("setActive", &GameObject::setActive, {"value"})
        // Setting the state it already has needs no work; a change runs component hooks.
        .fastShortcut("setActive", [](GameObject& g, bool value) { return g.activeSelf() == value; })
        .property("layer", &GameObject::layer, &GameObject::setLayer)
        .property("tag", [](GameObject& g) { return g.tag(); }, [](GameObject& g, std::string tag) { g.setTag(std::move(tag)); })
        // A name no component type has is a mistake in the script, not an absent component.
        .function("getComponent", [](GameObject& g, std::string_view typeName) {
            // The object is asked first, so the registry lookup below runs only on a miss and a
            // successful call doesn't pay for it.
            Component* found = g.getComponent(typeName);
            if (found == nullptr && ComponentRegistry::instance().find(typeName) == nullptr)
                throw std::runtime_error("no component type '" + std::string(typeName) + "'");
            // Null here means the type is registered but this object has no such component, which
            // a script can test for.
            return found;
        }, {"typeName"})
        // Any component type registered for templates, by its registered name. A transform type
        // derived from the object's own (the UI's rect transform) takes the place of the object's
        // transform, as in templates; an object whose transform is of that type already keeps it.
        .function("addComponent", [](GameObject& g, std::string_view typeName) -> Component* {
            const ComponentType* type = ComponentRegistry::instance().find(typeName);
            if (type == nullptr) throw std::runtime_error("no component type '" + std::string(typeName) + "'");
            // An ordinary component is created anew on every call; nothing here looks for one of
            // the same type already on the object.
            if (!type->isTransform()) return g.attach(type->create());
            Transform* own = g.transform();
            // Tested before anything is created, so asking for a type the transform already has
            // returns the existing one and leaves it untouched.
            if (type->isInstance(*own)) return own;
            // The static cast relies on the isTransform() check above: any type that gets this far
            // creates a Transform.
            auto replacement = std::static_pointer_cast<Transform>(type->create());
            const ComponentType* ownType = ComponentRegistry::instance().find(own->typeName());
            // The new transform must also be an instance of the current one's type, so a
            // replacement can only go from a type to one derived from it. With two types that both
            // derive from Transform but not from each other, the test fails and the object keeps
            // its own. A current type missing from the registry is refused as well.
            if (ownType == nullptr || !ownType->isInstance(*replacement))
                throw std::runtime_error("a " + std::string(own->typeName()) + " cannot become a " + std::string(typeName));
            // Ownership of the replacement moves to the object, and the script receives what
            // useTransform returns.
            return g.useTransform(std::move(replacement));
        }, {"typeName"})
        .function("sendMessage", [](GameObject& g, std::string_view method, std::optional<std::string> argument) {
            // A missing argument is sent as an empty string, so the receiver can't tell
            // sendMessage("m") from sendMessage("m", "").
            return g.sendMessage(method, argument.value_or(std::string()));
        }, {"method", "argument"});
}

}  // namespace engine
