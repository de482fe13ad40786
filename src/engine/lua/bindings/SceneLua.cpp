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
Scene& scene() { return bindings::runningEngine().scene(); }
}  // namespace

void registerSceneTypes(LuaState& lua) {
    ClassBinder<Object>(lua, "Object", "Engine")
        .property("name", [](Object& o) { return o.name(); }, [](Object& o, std::string name) { o.setName(std::move(name)); })
        .property("instanceId", &Object::instanceId)
        .staticFunction("destroy", [](Object* o) { if (o) scene().destroy(o); })
        .staticFunction("destroyImmediate", [](Object* o) { if (o) scene().destroyImmediate(o); })
        .staticFunction("dontDestroyOnLoad", [](GameObject* o) { if (o) scene().dontDestroyOnLoad(o); })
        .staticFunction("instantiate", [](GameObject& original, Transform* parent) {
            return scene().instantiate(original, parent);
        });

    ClassBinder<Component>(lua, "Component", "Engine")
        .base<Object>()
        .componentClass()
        .property("gameObject", &Component::gameObject)
        .property("transform", &Component::transform)
        .property("enabled", &Component::enabled, &Component::setEnabled)
        .property("isActiveAndEnabled", &Component::isActiveAndEnabled);

    ClassBinder<Transform>(lua, "Transform", "Engine")
        .base<Component>()
        .property("parent", &Transform::parent)
        .function("setParent", [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
            return t.setParent(parent, worldPositionStays.value_or(true));
        })
        .property("childCount", &Transform::childCount)
        .function("getChild", &Transform::child)
        .function("find", &Transform::find)
        .property("root", &Transform::root)
        .property("siblingIndex", &Transform::siblingIndex, &Transform::setSiblingIndex)
        .property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale)
        .property("position", &Transform::position, &Transform::setPosition)
        .property("rotation", &Transform::rotation, &Transform::setRotation)
        .property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .property("lossyScale", &Transform::lossyScale)
        .function("transformPoint", &Transform::transformPoint)
        .function("inverseTransformPoint", &Transform::inverseTransformPoint)
        .function("transformDirection", &Transform::transformDirection)
        .function("inverseTransformDirection", &Transform::inverseTransformDirection);

    ClassBinder<GameObject>(lua, "GameObject", "Engine")
        .base<Object>()
        .componentClass()
        .constructor([](std::optional<std::string> name) {
            return GameObject::create(scene(), name.value_or("GameObject"));
        })
        .staticFunction("find", [](std::string_view name) { return scene().find(name); })
        .property("transform", &GameObject::transform)
        .property("activeSelf", &GameObject::activeSelf)
        .property("activeInHierarchy", &GameObject::activeInHierarchy)
        .function("setActive", &GameObject::setActive)
        .property("layer", &GameObject::layer, &GameObject::setLayer)
        .property("tag", [](GameObject& g) { return g.tag(); }, [](GameObject& g, std::string tag) { g.setTag(std::move(tag)); })
        .function("getComponent", [](GameObject& g, std::string_view typeName) { return g.getComponent(typeName); })
        // Any component type registered for templates, by its registered name.
        .function("addComponent", [](GameObject& g, std::string_view typeName) {
            const ComponentType* type = ComponentRegistry::instance().find(typeName);
            if (type == nullptr || type->isTransform())
                throw std::runtime_error("GameObject.addComponent: no component type '" + std::string(typeName) + "'");
            return g.attach(type->create());
        })
        .function("sendMessage", [](GameObject& g, std::string_view method, std::optional<std::string> argument) {
            return g.sendMessage(method, argument.value_or(std::string()));
        });
}

}  // namespace engine
