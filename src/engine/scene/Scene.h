#pragma once
// The world of game objects: owns every live object, finds them by name, keeps persistent
// objects across scene changes, destroys at the end of the frame, copies objects, delivers
// string messages posted from any thread, and keeps the per-hook lists the frame loop walks.
//
// Destroy contract: destroy() takes effect at the end of the frame (deferred-destroy stage):
// until then the object works as before and isDestroyed() is false. destroyImmediate() does the
// same at once. Either way the object's active components get onDisable, then every component
// that was awoken gets onDestroy, its routines stop, children go with their parent, and every
// ObjectRef to them reads null afterwards.
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Time;

class Scene {
public:
    explicit Scene(const Time& time);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const Time& time() const { return time_; }

    // An object that is active in the hierarchy, by name (any depth; the first in hierarchy
    // order) or, when `name` contains "/", by path from a root ("Root/Child/Leaf").
    GameObject* find(std::string_view name) const;
    // The same, inactive objects included.
    GameObject* findIncludingInactive(std::string_view name) const;
    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }

    // Persistent root objects survive unloadNonPersistent (the scene change), which destroys
    // every other root object at once.
    void dontDestroyOnLoad(GameObject* object);
    bool isPersistent(const GameObject* object) const { return object && object->persistent_; }
    void unloadNonPersistent();

    // `object` is a GameObject (with its children) or a Component (not a Transform).
    void destroy(Object* object);
    void destroyImmediate(Object* object);

    // Deep copy of `original` and its children under `parent` (null: a root), named
    // original's name + "(Clone)". Components are copied through the component registry's
    // field tables; references into the copied tree point to the copies. The copy is assembled
    // inactive and then activated as the original, so awake sees the copied fields.
    GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);

    // Thread-safe. Delivered on the main thread at the start of the next frame, in order, with
    // sendMessage to the active object of that name; dropped with a warning when nobody handles it.
    void postMessage(std::string objectName, std::string method, std::string payload);

    RoutineScheduler& routines() { return routines_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class ObjectTemplate;

    enum HookIndex { UpdateList, FixedUpdateList, LateUpdateList, HookListCount };
    struct HookList {
        std::vector<Component*> items;
        size_t holes = 0;
        int walking = 0;
    };
    struct Message {
        std::string object, method, payload;
    };

    GameObject* createObject(std::string name, std::shared_ptr<Transform> transform, bool active);
    void addRoot(GameObject& object);
    void removeRoot(GameObject& object);
    GameObject* findIn(std::string_view name, bool activeOnly) const;

    // Component state changes, kept in step with the hook lists.
    void enableComponent(Component& component);
    void disableComponent(Component& component);
    void destroyNow(GameObject& object);
    void destroyNow(Component& component);

    // The frame loop's stages.
    void deliverMessages();
    void runStarts();
    template <class Call>
    void runHook(HookIndex list, Call call, const char* name);
    void compact(HookIndex list);
    void runFixedUpdate();
    void runUpdate();
    void runLateUpdate();
    void flushDestroys();
    void applicationQuit();

    const Time& time_;
    RoutineScheduler routines_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    HookList hooks_[HookListCount];
    std::vector<Component*> startQueue_;
    std::vector<std::shared_ptr<Object>> pendingDestroys_;
    std::vector<std::shared_ptr<Object>> graveyard_;  // destroyed, freed at the end of the frame
    std::vector<Message> deliveringMessages_;
    mutable std::mutex messageMutex_;
    std::vector<Message> messages_;
};

}  // namespace engine
