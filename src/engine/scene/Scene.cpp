/*
 * Keeps the objects of one scene, calls their components' hooks stage by stage, and copies or
 * destroys object trees. objects_ owns the game objects, while roots_, the hook lists and the
 * start queue hold plain pointers that must be cleared when something goes. Enabling a component
 * files it in those lists and disabling blanks its slots, using indexes stored on the component so
 * that neither has to search. Destroyed objects move to graveyard_ and stay allocated until
 * flushDestroys() or the destructor, so pointers still in use up the call stack stay valid. Hooks
 * may change the scene, hence the snapshots and index loops.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <map>

namespace engine {

Scene::Scene(const Time& time) : time_(time), routines_(time) {}

Scene::~Scene() {
    // Hooks run while the world goes; they may create objects, so repeat a few times.
    for (int pass = 0; pass < 8 && !roots_.empty(); ++pass) {
        std::vector<std::shared_ptr<GameObject>> roots;
        // destroyNow() edits roots_, so the walk goes over a copy that also keeps each root alive.
        for (GameObject* root : roots_) roots.push_back(std::static_pointer_cast<GameObject>(root->shared_from_this()));
        for (auto& root : roots) destroyNow(*root);
    }
    pendingDestroys_.clear();
    // Emptied through a local, so a destructor that destroys something does not add to the vector
    // being cleared.
    auto graveyard = std::move(graveyard_);
    graveyard.clear();
}

// Each new object begins as a root; a caller that wants it elsewhere reparents it afterwards. The
// transform becomes the first entry of components_, and sceneIndex_ records the slot in objects_
// so that destroyNow() can remove the object without a search. refreshActive() comes last, when
// the object is fully linked into the scene.
GameObject* Scene::createObject(std::string name, std::shared_ptr<Transform> transform, bool active) {
    auto object = std::shared_ptr<GameObject>(new GameObject(*this, std::move(name)));
    object->activeSelf_ = active;
    transform->gameObject_ = object.get();
    transform->Object::setName(object->name());
    object->transform_ = transform.get();
    object->components_.push_back(std::move(transform));
    object->sceneIndex_ = objects_.size();
    objects_.push_back(object);
    roots_.push_back(object.get());
    object->refreshActive();
    return object.get();
}

void Scene::addRoot(GameObject& object) { roots_.push_back(&object); }

// Erasing keeps the order of the other roots, which decides which of several equal names findIn()
// returns. An object that is not a root is ignored.
void Scene::removeRoot(GameObject& object) {
    auto it = std::find(roots_.begin(), roots_.end(), &object);
    if (it != roots_.end()) roots_.erase(it);
}

GameObject* Scene::find(std::string_view name) const { return findIn(name, true); }

GameObject* Scene::findIncludingInactive(std::string_view name) const { return findIn(name, false); }

GameObject* Scene::findIn(std::string_view name, bool activeOnly) const {
    if (name.empty()) return nullptr;
    // An object in the middle of its destruction is hidden from both kinds of search.
    auto usable = [&](const GameObject* o) { return !o->destroying_ && (!activeOnly || o->activeInHierarchy_); };
    if (name.find('/') != std::string_view::npos) {
        if (name.front() == '/') name.remove_prefix(1);
        // "/UI/Panel" loses its leading slash and splits into "UI" and "Panel"; "/UI" leaves the
        // rest empty and matches the root itself. A name with a slash is thus matched from the
        // roots down, while a plain "Panel" is searched for at every depth.
        size_t slash = name.find('/');
        std::string_view first = name.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
        for (GameObject* root : roots_) {
            // Roots may share a name, so a root without the wanted path does not end the search;
            // the next one is tried.
            if (root->name() != first || !usable(root)) continue;
            Transform* found = rest.empty() ? root->transform() : root->transform()->find(rest);
            if (found && usable(found->gameObject())) return found->gameObject();
        }
        return nullptr;
    }
    // Depth first, parents before children; an inactive object hides its children too.
    auto search = [&](auto& self, GameObject* object) -> GameObject* {
        if (!usable(object)) return nullptr;
        if (object->name() == name) return object;
        for (Transform* child : object->transform()->children())
            if (GameObject* hit = self(self, child->gameObject())) return hit;
        return nullptr;
    };
    for (GameObject* root : roots_)
        if (GameObject* hit = search(search, root)) return hit;
    return nullptr;
}

void Scene::dontDestroyOnLoad(GameObject* object) {
    if (isNullOrDestroyed(object)) return;
    // unloadNonPersistent() reads the flag on roots only, so a kept root keeps its whole tree and
    // a flag on a child would have no effect.
    if (object->transform()->parent()) {
        log::warn("dontDestroyOnLoad: '{}' is not a root object; only root objects can be kept", object->name());
        return;
    }
    object->persistent_ = true;
}

// Collects the roots before destroying them, because each destruction changes roots_. A hook may
// destroy a later entry first; destroyNow() then returns at once for it.
void Scene::unloadNonPersistent() {
    std::vector<std::shared_ptr<GameObject>> doomed;
    for (GameObject* root : roots_)
        if (!root->persistent_) doomed.push_back(std::static_pointer_cast<GameObject>(root->shared_from_this()));
    for (auto& root : doomed) destroyNow(*root);
}

// Only queues the object; it stays in the scene and keeps working until flushDestroys(). Queuing
// it twice is harmless, since the second entry is found destroyed and skipped.
void Scene::destroy(Object* object) {
    if (isNullOrDestroyed(object)) return;
    if (dynamic_cast<Transform*>(object)) {
        log::error("destroy: the Transform of '{}' cannot be destroyed; destroy its game object", object->name());
        return;
    }
    // lock() gives null for an object that no shared_ptr owns, where shared_from_this() would
    // throw.
    if (auto keep = object->weak_from_this().lock()) pendingDestroys_.push_back(std::move(keep));
}

void Scene::destroyImmediate(Object* object) {
    if (isNullOrDestroyed(object)) return;
    if (auto* go = dynamic_cast<GameObject*>(object))
        destroyNow(*go);
    else if (auto* component = dynamic_cast<Component*>(object))
        destroyNow(*component);
}

// Destroys a whole tree in fixed phases: deactivate, run the hooks, unlink from the parent or
// roots_, then mark everything destroyed. The hooks therefore still see an intact tree with its
// parent and names. The memory is not freed here but waits in graveyard_.
void Scene::destroyNow(GameObject& object) {
    // Stops the recursion when a hook destroys the object that is already being destroyed.
    if (object.isDestroyed() || object.destroying_) return;
    auto keep = object.shared_from_this();
    object.destroying_ = true;
    if (object.activeInHierarchy_) object.deactivateTree();

    std::vector<std::shared_ptr<GameObject>> tree;
    object.collectTree(tree);
    for (auto& o : tree) o->destroying_ = true;  // no reparenting into or out of the dying tree
    for (auto& o : tree) {
        // A hook may add or remove components, which would invalidate iterators; the copied
        // shared_ptr keeps the current one alive through its own hook.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            std::shared_ptr<Component> c = o->components_[i];
            if (c->destroying_ || c->isDestroyed()) continue;
            c->destroying_ = true;
            if (c->hookEnabled_) disableComponent(*c);
            c->stopAllRoutines();
            // A component that never awoke gets no onDestroy, so the two hooks stay paired.
            if (c->awoken_) Component::invokeHook(*c, &Component::onDestroy, "onDestroy");
        }
    }

    if (Transform* parent = object.transform()->parent()) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object.transform()), siblings.end());
        object.transform()->parent_ = nullptr;
        parent->markChanged(Transform::MarkStructure);
    } else {
        removeRoot(object);
    }
    for (auto& o : tree) {
        for (auto& c : o->components_) c->markDestroyed();
        o->markDestroyed();
        size_t index = o->sceneIndex_;
        // Confirms that the slot still holds this object before anything is moved out of it.
        if (index < objects_.size() && objects_[index].get() == o.get()) {
            graveyard_.push_back(std::move(objects_[index]));
            if (index + 1 != objects_.size()) {
                // Fills the gap with the last object, so removal costs the same at any size. With
                // five objects and index 1 removed, the one from slot 4 moves to slot 1 and its
                // sceneIndex_ becomes 1. The order of objects_ therefore carries no meaning.
                objects_[index] = std::move(objects_.back());
                objects_[index]->sceneIndex_ = index;
            }
            objects_.pop_back();
        }
    }
}

// Follows the same order as for an object: disable, stop routines, onDestroy, mark, unlink. The
// owner's list is searched only after the hooks, because they may have shifted its entries.
void Scene::destroyNow(Component& component) {
    if (component.isDestroyed() || component.destroying_) return;
    if (dynamic_cast<Transform*>(&component)) {
        log::error("destroy: the Transform of '{}' cannot be destroyed; destroy its game object", component.name());
        return;
    }
    auto keep = component.shared_from_this();
    component.destroying_ = true;
    if (component.hookEnabled_) disableComponent(component);
    component.stopAllRoutines();
    if (component.awoken_) Component::invokeHook(component, &Component::onDestroy, "onDestroy");
    component.markDestroyed();
    if (GameObject* owner = component.gameObject_) {
        auto& list = owner->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &component; });
        if (it != list.end()) {
            // Moved to the graveyard rather than released, since one of the component's own
            // methods may still be on the call stack.
            graveyard_.push_back(std::move(*it));
            list.erase(it);
        }
    }
}

void Scene::enableComponent(Component& c) {
    c.hookEnabled_ = true;
    // Bit i of the mask stands for hooks_[i]: a mask of binary 101 files the component in lists 0
    // and 2. Its position in each goes into hookSlots_, where -1 means not listed.
    c.hookMask_ = c.frameHooks();
    for (int i = 0; i < HookListCount; ++i)
        if (c.hookMask_ & (1u << i)) {
            c.hookSlots_[i] = static_cast<int>(hooks_[i].items.size());
            hooks_[i].items.push_back(&c);
        }
    // start runs once in a component's life, so one that is enabled again later is not queued. The
    // slot check prevents a double entry.
    if (!c.started_ && c.startSlot_ < 0) {
        c.startSlot_ = static_cast<int>(startQueue_.size());
        startQueue_.push_back(&c);
    }
    if (Transform* t = c.transform()) t->markChanged(Transform::MarkStructure);
    // Called last, so a component that disables itself in onEnable already has all its slots to
    // clear.
    Component::invokeHook(c, &Component::onEnable, "onEnable");
}

void Scene::disableComponent(Component& c) {
    c.hookEnabled_ = false;
    for (int i = 0; i < HookListCount; ++i) {
        if (c.hookSlots_[i] < 0) continue;
        HookList& list = hooks_[i];
        // The entry is blanked, not erased, because runHook() may be walking this list by index
        // and the other components' slots must stay valid.
        list.items[static_cast<size_t>(c.hookSlots_[i])] = nullptr;
        c.hookSlots_[i] = -1;
        ++list.holes;
        // Compacts only once more than half the entries are holes, which spreads the cost over
        // many disables: 5 holes in 10 entries stay, 6 trigger it. A list being walked is left to
        // runHook().
        if (list.walking == 0 && list.holes * 2 > list.items.size()) compact(static_cast<HookIndex>(i));
    }
    if (c.startSlot_ >= 0) {
        startQueue_[static_cast<size_t>(c.startSlot_)] = nullptr;
        c.startSlot_ = -1;
    }
    if (Transform* t = c.transform()) t->markChanged(Transform::MarkStructure);
    Component::invokeHook(c, &Component::onDisable, "onDisable");
}

void Scene::runStarts() {
    // Components enabled by a start hook start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        // Cleared before the hook runs, so a start that disables its component does not touch the
        // queue through an old slot.
        startQueue_[i] = nullptr;
        c->startSlot_ = -1;
        if (c->started_ || !c->hookEnabled_) continue;
        // Set before the call, so a start that disables and re-enables its component does not
        // queue it again, and one that throws is not retried.
        c->started_ = true;
        Component::invokeHook(*c, &Component::start, "start");
    }
    startQueue_.clear();
}

// Calls one hook on the started components of a list. The walk goes by index because a hook may
// append and make the vector reallocate. The walking counter holds off compaction until the
// outermost walk has ended, as moving entries under the index would skip some.
template <class Call>
void Scene::runHook(HookIndex index, Call call, const char* name) {
    HookList& list = hooks_[index];
    ++list.walking;
    // Components enabled during the walk are appended and wait for the next frame. The guard
    // sits outside the inner loop so the steady path is a plain virtual call per component.
    const size_t count = list.items.size();
    size_t i = 0;
    while (i < count) {
        Component* c = nullptr;
        try {
            for (; i < count; ++i) {
                c = list.items[i];
                // Null marks a component disabled since the last compaction. One that is enabled
                // but has not started yet waits until runStarts() has reached it.
                if (c && c->started_) call(*c);
            }
        } catch (const std::exception& e) {
            log::error("exception in {}.{} of '{}': {}", c->typeName(), name,
                       c->gameObject_ ? c->gameObject_->name() : std::string("?"), e.what());
            // The throwing component is stepped over and the outer loop enters the try again: if
            // entry 3 of 10 throws, the walk goes on at 4. Without this step it would call the
            // same one forever.
            ++i;
        } catch (...) {
            log::error("unknown exception in {}.{} of '{}'", c->typeName(), name,
                       c->gameObject_ ? c->gameObject_->name() : std::string("?"));
            ++i;
        }
    }
    if (--list.walking == 0 && list.holes > 0) compact(index);
}

// Closes the holes and keeps the order, so hooks still run in the order of enabling: [A, null, C]
// becomes [A, C] and C's slot goes from 2 to 1. Must not run while the list is being walked.
void Scene::compact(HookIndex index) {
    HookList& list = hooks_[index];
    size_t kept = 0;
    for (Component* item : list.items)
        if (item) {
            item->hookSlots_[index] = static_cast<int>(kept);
            list.items[kept++] = item;
        }
    list.items.resize(kept);
    list.holes = 0;
}

void Scene::runFixedUpdate() {
    runHook(FixedUpdateList, [](Component& c) { c.fixedUpdate(); }, "fixedUpdate");
}
void Scene::runUpdate() {
    runHook(UpdateList, [](Component& c) { c.update(); }, "update");
}
void Scene::runLateUpdate() {
    runHook(LateUpdateList, [](Component& c) { c.lateUpdate(); }, "lateUpdate");
}

void Scene::deliverMessages() {
    {
        std::lock_guard lock(messageMutex_);
        // Only the swap happens under the lock. A receiver can then post a message itself without
        // deadlocking on the mutex; it goes into messages_ and is delivered by the next call.
        deliveringMessages_.swap(messages_);
    }
    for (const Message& m : deliveringMessages_) {
        // Looked up at delivery, not when posted, so the target must be active by now. A plain
        // name reaches the first match, and a path works too.
        GameObject* target = find(m.object);
        if (!target || !target->sendMessage(m.method, m.payload))
            log::warn("message {} to {}: no receiver", m.method, m.object);
    }
    deliveringMessages_.clear();
}

void Scene::postMessage(std::string objectName, std::string method, std::string payload) {
    // The lock lets other threads post while the scene runs; the lookup of the target is left to
    // deliverMessages().
    std::lock_guard lock(messageMutex_);
    messages_.push_back({std::move(objectName), std::move(method), std::move(payload)});
}

void Scene::flushDestroys() {
    // onDestroy hooks may destroy more; those go in the same pass.
    for (size_t i = 0; i < pendingDestroys_.size(); ++i) {
        // A copy of the pointer, because a hook that calls destroy() may make the vector
        // reallocate during the call below.
        std::shared_ptr<Object> object = pendingDestroys_[i];
        destroyImmediate(object.get());
    }
    pendingDestroys_.clear();
    // Destructors may destroy again; keep the list they would add to apart from the one freed.
    auto graveyard = std::move(graveyard_);
    graveyard_.clear();
    graveyard.clear();
}

void Scene::applicationQuit() {
    // Collected up front with shared ownership, so a quit hook may destroy objects without
    // upsetting the walk; those already destroyed are passed over.
    std::vector<std::shared_ptr<GameObject>> everyone;
    for (GameObject* root : roots_) root->collectTree(everyone);
    for (auto& object : everyone) {
        if (object->isDestroyed()) continue;
        for (size_t i = 0; i < object->components_.size(); ++i) {
            std::shared_ptr<Component> c = object->components_[i];
            if (!c->isDestroyed()) Component::invokeHook(*c, &Component::onApplicationQuit, "onApplicationQuit");
        }
    }
}

}  // namespace engine

namespace engine {
namespace {

// Copies field values from `from` to `to`, pointing references into the copied tree at the copies.
void copyFields(const ComponentType& type, const Component& from, Component& to,
                const std::map<const Object*, Object*>& copies) {
    // A reference into the copied tree is redirected and any other keeps its target: a field
    // pointing at the original's own child gets the copied child, while one pointing at an object
    // elsewhere in the scene still points there. Null is not a key of the map and stays null.
    for (const FieldInfo& field : type.fields()) {
        FieldValue value = field.get(from);
        auto remap = [&](FieldValue& v) {
            if (auto* target = v.get<Object*>())
                if (auto it = copies.find(*target); it != copies.end()) v = FieldValue(it->second);
        };
        remap(value);
        // A list of references holds its targets one level down, so each element is looked up by
        // itself.
        if (field.kind == FieldKind::List && field.elementKind == FieldKind::Ref)
            if (auto* list = std::get_if<FieldList>(&value.value))
                for (FieldValue& element : *list) remap(element);
        if (!field.set(to, value))
            log::error("instantiate: field '{}' of {} could not be copied", field.name, type.name());
    }
}

}  // namespace

// Works in two passes because a field may refer to an object that comes later in the tree; the
// fields are set only once the map holds a copy for each original that was copied. Returns null if
// the original is destroyed or the new parent is refused.
GameObject* Scene::instantiate(const GameObject& original, Transform* parent) {
    if (original.isDestroyed()) {
        log::error("instantiate: '{}' is destroyed", original.name());
        return nullptr;
    }
    auto& registry = ComponentRegistry::instance();
    std::map<const Object*, Object*> copies;
    std::vector<std::pair<const Component*, Component*>> copiedComponents;

    // The tree first (root inactive, so nothing wakes before the fields are in place) ...
    auto copyTree = [&](auto& self, const GameObject& source, Transform* into, bool isRoot) -> GameObject* {
        const Transform* sourceTransform = source.transform();
        std::shared_ptr<Transform> transform;
        // The type is looked up by name so that a derived transform is copied as its own type and
        // its declared fields can be set later.
        if (const ComponentType* type = registry.find(sourceTransform->typeName()); type && type->isTransform())
            transform = std::static_pointer_cast<Transform>(type->create());
        else {
            log::error("instantiate: transform type '{}' is not registered; '{}' gets a plain Transform",
                       sourceTransform->typeName(), source.name());
            transform = std::make_shared<Transform>();
        }
        // Only the root gets the suffix: "Panel" becomes "Panel(Clone)" while its children keep
        // their names, so paths relative to the root still work in the copy.
        GameObject* copy = createObject(isRoot ? source.name() + "(Clone)" : source.name(), transform,
                                        isRoot ? false : source.activeSelf());
        copy->setLayer(source.layer());
        copy->setTag(source.tag());
        transform->setLocalPosition(sourceTransform->localPosition());
        transform->setLocalRotation(sourceTransform->localRotation());
        transform->setLocalScale(sourceTransform->localScale());
        // Done before the components are attached, so those of a child whose own flag is active
        // already sit under the inactive root.
        if (into) transform->setParent(into, false);
        copies[&source] = copy;
        // Object and transform are entered separately, since a field may refer to either.
        copies[sourceTransform] = transform.get();
        copiedComponents.emplace_back(sourceTransform, transform.get());
        for (auto& component : source.components()) {
            // The transform is in this list too, but its copy was already made above.
            if (component.get() == sourceTransform || component->isDestroyed()) continue;
            const ComponentType* type = registry.find(component->typeName());
            if (!type || type->isTransform()) {
                log::error("instantiate: component type '{}' on '{}' is not registered; not copied",
                           component->typeName(), source.name());
                continue;
            }
            Component* made = copy->attach(type->create());
            if (!made) continue;
            // Carries over the component's own switch while the root is still inactive, ahead of
            // the final activation.
            made->setEnabled(component->enabled());
            copies[component.get()] = made;
            copiedComponents.emplace_back(component.get(), made);
        }
        for (Transform* child : sourceTransform->children())
            if (child->gameObject() && !child->gameObject()->isDestroyed())
                self(self, *child->gameObject(), transform.get(), false);
        return copy;
    };
    GameObject* root = copyTree(copyTree, original, nullptr, true);
    // The parent is set only after the whole tree is copied. If it lies inside the original, the
    // walk would otherwise meet the new copy among the children and copy it again. When the parent
    // is refused, the finished copy is destroyed so that no stray root remains.
    if (parent && !root->transform()->setParent(parent, false)) {
        destroyNow(*root);
        return nullptr;
    }
    // ... then the fields, so references can reach any copy ...
    for (auto& [from, to] : copiedComponents)
        if (const ComponentType* type = registry.find(from->typeName())) copyFields(*type, *from, *to, copies);
    // ... then activation as the original.
    root->setActive(original.activeSelf());
    return root;
}

}  // namespace engine
