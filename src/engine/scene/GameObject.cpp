/*
 * Keeps an object's components and its activity flags in step. A change of activeSelf_ ends in
 * refreshActive, which compares the wanted state with the stored activeInHierarchy_ and, when they
 * differ, walks the subtree with activateTree or deactivateTree. Both walks first set the flags of
 * the whole subtree and then run component hooks. attach and replaceTransform deliver the hooks at
 * once to a component that joins an active object. Hooks may change objects and components, so the
 * walks hold shared pointers, go by index and read the flags again before each step.
 */
#include "engine/scene/GameObject.h"

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// The lists of an activation walk, kept for their capacity between walks, so that switching
// pooled objects on and off allocates nothing. One pair a nesting level: a hook that a walk runs
// may switch other objects. Main thread only, as the scene is.
class WalkLists {
public:
    WalkLists() {
        std::vector<std::unique_ptr<Level>>& levels = allLevels();
        // A level is made when nesting first reaches it and reused afterwards: a walk started by a
        // hook of the outermost walk finds depth_ 1 and one level, so it adds the second. The
        // levels sit behind unique_ptr because growing the vector must not move the lists an outer
        // walk is using.
        if (depth_ == levels.size()) levels.push_back(std::make_unique<Level>());
        level_ = levels[depth_++].get();
    }
    ~WalkLists() {
        level_->tree.clear();  // the objects are not kept alive past the walk
        level_->changed.clear();
        --depth_;
    }
    WalkLists(const WalkLists&) = delete;
    WalkLists& operator=(const WalkLists&) = delete;
    std::vector<std::shared_ptr<GameObject>>& tree() { return level_->tree; }
    std::vector<std::shared_ptr<GameObject>>& changed() { return level_->changed; }

private:
    struct Level {
        std::vector<std::shared_ptr<GameObject>> tree, changed;
    };
    // Never destroyed: objects may still be switched off while statics are torn down at exit.
    static std::vector<std::unique_ptr<Level>>& allLevels() {
        static auto* levels = new std::vector<std::unique_ptr<Level>>;
        return *levels;
    }
    static inline size_t depth_ = 0;
    Level* level_;
};

}  // namespace

GameObject::GameObject(Scene& scene, std::string name) : Object(std::move(name)), scene_(&scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::create(Scene& scene, std::string name) {
    return scene.createObject(std::move(name), std::make_shared<Transform>(), true);
}

GameObject* GameObject::createWithTransform(Scene& scene, std::string name, std::shared_ptr<Transform> transform,
                                            bool active) {
    if (!transform || transform->gameObject_) {
        log::error("create '{}': the transform is missing or already attached", name);
        return nullptr;
    }
    return scene.createObject(std::move(name), std::move(transform), active);
}

void GameObject::setName(std::string name) {
    // Components carry a copy of the object's name. The qualified call sets just the component's
    // own copy, past any override, and the string may be moved only after the loop has used it.
    for (auto& c : components_) c->Object::setName(name);
    Object::setName(std::move(name));
}

bool GameObject::activeInHierarchy() const { return activeInHierarchy_; }

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    Transform* parent = transform_ ? transform_->parent() : nullptr;
    // Reads the parent's stored flag instead of climbing to the root, so a parent's flag must be
    // settled before its children are refreshed.
    bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
    bool now = activeSelf_ && parentActive && !destroying_ && !isDestroyed();
    // An unchanged flag means nothing below can change either: setActive(true) under an inactive
    // parent records activeSelf_ and stops here.
    if (now == activeInHierarchy_) return;
    if (now)
        activateTree();
    else
        deactivateTree();
}

void GameObject::collectTree(std::vector<std::shared_ptr<GameObject>>& out) {
    // The list shares ownership, so an object destroyed by a hook stays in memory until the walk
    // is over.
    out.push_back(std::static_pointer_cast<GameObject>(shared_from_this()));
    for (Transform* child : transform_->children())
        if (GameObject* object = child->gameObject()) object->collectTree(out);
}

void GameObject::activateTree() {
    // Flags first, so every hook sees the final state of the whole subtree; then awake and
    // onEnable per component, parents before children. Each hook may change the world, so
    // every step re-checks what it relies on.
    WalkLists lists;
    std::vector<std::shared_ptr<GameObject>>& tree = lists.tree();
    collectTree(tree);
    std::vector<std::shared_ptr<GameObject>>& activated = lists.changed();
    for (auto& object : tree) {
        Transform* parent = object->transform_->parent();
        // Parents come first in the list, so a parent's flag is already final here. If a child has
        // activeSelf_ false, it stays off, and its own children then see its false flag and stay
        // off too.
        bool parentActive = object.get() == this || (parent && parent->gameObject()->activeInHierarchy_);
        if (object->activeSelf_ && parentActive && !object->destroying_ && !object->activeInHierarchy_) {
            object->activeInHierarchy_ = true;
            activated.push_back(object);
        }
    }
    for (auto& object : activated) {
        // The size is read on each turn, so a component attached by a hook is visited as well; its
        // awoken_ and hookEnabled_ flags keep it from getting the hooks twice.
        for (size_t i = 0; i < object->components_.size() && object->activeInHierarchy_; ++i) {
            std::shared_ptr<Component> c = object->components_[i];
            if (c->isDestroyed() || c->destroying_) continue;
            if (!c->awoken_) {
                // Set before the call, so that a nested walk started by awake does not run awake
                // again.
                c->awoken_ = true;
                Component::invokeHook(*c, &Component::awake, "awake");
            }
            // awake may have disabled or destroyed the component, switched the object off, or led
            // to it being enabled already, hence the full check after it.
            if (c->enabled_ && !c->hookEnabled_ && object->activeInHierarchy_ && !c->destroying_ && !c->isDestroyed())
                scene_->enableComponent(*c);
        }
    }
}

void GameObject::deactivateTree() {
    WalkLists lists;
    std::vector<std::shared_ptr<GameObject>>& tree = lists.tree();
    collectTree(tree);
    std::vector<std::shared_ptr<GameObject>>& deactivated = lists.changed();
    for (auto& object : tree)
        if (object->activeInHierarchy_) {
            // Objects that were already off are not listed, so their components are not disabled a
            // second time.
            object->activeInHierarchy_ = false;
            deactivated.push_back(object);
        }
    for (auto& object : deactivated) {
        // Stops for an object that a hook has switched on again; the nested activation has then
        // taken over its components.
        for (size_t i = 0; i < object->components_.size() && !object->activeInHierarchy_; ++i) {
            std::shared_ptr<Component> c = object->components_[i];
            if (c->hookEnabled_) scene_->disableComponent(*c);
            c->stopAllRoutines();
        }
    }
}

void GameObject::replaceTransform(std::shared_ptr<Transform> replacement) {
    // The transform occupies the first slot of components_, and the swap below keeps it there.
    std::shared_ptr<Component> old = components_.front();
    if (old->hookEnabled_) scene_->disableComponent(*old);
    Transform* raw = replacement.get();
    raw->gameObject_ = this;
    raw->Object::setName(name());
    // transform_ must still be the old transform here, as the new one takes over its state.
    raw->replace(*transform_);
    components_.front() = std::move(replacement);
    transform_ = raw;
    old->markDestroyed();
    // Ownership passes to the scene's graveyard, so raw pointers to the old transform do not
    // dangle as soon as this returns.
    scene_->graveyard_.push_back(std::move(old));
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        Component::invokeHook(*raw, &Component::awake, "awake");
        if (activeInHierarchy_ && !raw->hookEnabled_) scene_->enableComponent(*raw);
    }
}

Component* GameObject::attach(std::shared_ptr<Component> component) {
    if (!component) return nullptr;
    if (component->gameObject_) {
        log::error("attach to '{}': the {} is already attached to '{}'", name(), component->typeName(),
                   component->gameObject_->name());
        return nullptr;
    }
    if (dynamic_cast<Transform*>(component.get())) {
        log::error("attach to '{}': an object has one Transform; use useTransform", name());
        return nullptr;
    }
    if (isDestroyed() || destroying_) {
        log::error("attach to '{}': the object is destroyed", name());
        return nullptr;
    }
    Component* raw = component.get();
    raw->gameObject_ = this;
    raw->Object::setName(name());
    components_.push_back(std::move(component));
    // On an inactive object no hook runs now; activateTree delivers awake later, because awoken_
    // is still false.
    if (activeInHierarchy_) {
        // awake may drop the component from the object, and raw is still read after it.
        auto keep = raw->shared_from_this();
        raw->awoken_ = true;
        Component::invokeHook(*raw, &Component::awake, "awake");
        if (raw->enabled_ && !raw->hookEnabled_ && activeInHierarchy_ && !raw->destroying_ && !raw->isDestroyed())
            scene_->enableComponent(*raw);
    }
    return raw;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    // Null for an unregistered name; the search then matches on the exact typeName alone.
    const ComponentType* type = ComponentRegistry::instance().find(typeName);
    for (auto& c : components_)
        if (!c->isDestroyed() && (c->typeName() == typeName || (type && type->isInstance(*c)))) return c.get();
    return nullptr;
}

bool GameObject::sendMessage(std::string_view method, std::string_view argument) {
    // A handler may destroy this object, while the loop still reads components_ after the call.
    auto keep = shared_from_this();
    for (size_t i = 0; i < components_.size(); ++i) {
        std::shared_ptr<Component> c = components_[i];
        if (c->isDestroyed()) continue;
        try {
            if (c->receiveMessage(method, argument)) return true;
        } catch (const std::exception& e) {
            log::error("exception in {}.{} of '{}': {}", c->typeName(), method, name(), e.what());
            return true;  // it had a receiver; the failure is reported
        }
    }
    return false;
}

}  // namespace engine
