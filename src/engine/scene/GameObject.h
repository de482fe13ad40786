#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;
class Transform;

class GameObject final : public Object {
public:
    // New root object in the scene (active, layer 0, with its Transform).
    static GameObject* create(Scene& scene, std::string name);
    // The same with a derived transform type (the UI's rect transform).
    template <class T>
    static GameObject* create(Scene& scene, std::string name) {
        static_assert(std::is_base_of_v<Transform, T>);
        return createWithTransform(scene, std::move(name), std::make_shared<T>());
    }
    // The same with a transform made elsewhere (the component registry's factories); null and
    // an error when the transform is already attached somewhere.
    static GameObject* createWithTransform(Scene& scene, std::string name, std::shared_ptr<Transform> transform,
                                           bool active = true);
    ~GameObject() override;
    void setName(std::string name) override;

    // Swaps the object's transform for a fresh one of type T, keeping parent, children and local
    // values; meant for right after creation. Returns the new transform.
    template <class T>
    T* useTransform() {
        static_assert(std::is_base_of_v<Transform, T>);
        auto replacement = std::make_shared<T>();
        T* raw = replacement.get();
        replaceTransform(std::move(replacement));
        return raw;
    }

    // The same with a transform made by the component registry: what addComponent of a
    // transform type does, as templates do.
    Transform* useTransform(std::shared_ptr<Transform> replacement) {
        Transform* raw = replacement.get();
        if (raw) replaceTransform(std::move(replacement));
        return raw;
    }

    Scene& scene() const { return *scene_; }
    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        attach(std::move(component));
        return raw;
    }
    // Adds a component made elsewhere (the component registry's factories). On an active object
    // the component gets awake and (when enabled) onEnable at once; start comes before its
    // first update. Null and an error for a component that is already attached or a Transform.
    Component* attach(std::shared_ptr<Component> component);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroyed()) return t;
        return nullptr;
    }
    // The first component whose registered type is typeName or derives from the type registered
    // under that name (a base class's name finds a derived component, as getComponent<T> does).
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Calls receiveMessage on every component until one handles it; false when none did.
    bool sendMessage(std::string_view method, std::string_view argument);

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene& scene, std::string name);
    void replaceTransform(std::shared_ptr<Transform> replacement);
    // Recomputes active-in-hierarchy after a change of activeSelf, parent or destroy state and
    // delivers the hooks to this object and its children.
    void refreshActive();
    void activateTree();
    void deactivateTree();
    // This object and all below it, parents before children.
    void collectTree(std::vector<std::shared_ptr<GameObject>>& out);

    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool persistent_ = false;
    size_t sceneIndex_ = 0;  // position in the scene's list of live objects
};

}  // namespace engine
