#pragma once
// Behaviour attached to a game object. The hooks follow the usual engine contract:
// awake (first activation of its object), onEnable, start (before its first update),
// update, fixedUpdate (each physics step), lateUpdate, onDisable, onDestroy and
// onApplicationQuit. Hooks run on the main thread only.
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Collider;
class Collision;
class ControllerColliderHit;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    // Components that can be switched off (all but Transform) stop their frame hooks and get
    // onDisable/onEnable; a disabled component still receives messages.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Waiting routines owned by this component: they resume once per frame and are stopped
    // when the component's object is deactivated or destroyed, or the component destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();

    // Message delivery by name (the scene's string messages): return true when handled.
    virtual bool receiveMessage(std::string_view method, std::string_view argument) { return false; }

    // Registered type name (the template and script name of the component type).
    virtual std::string_view typeName() const = 0;

    // Contact events, called by the physics world during its step (main thread) on every
    // component of both objects of a pair, enabled or not. `other` is the collider of the other
    // object. A trigger's exit, a collision's exit and the stays of each step follow their enter
    // exactly once per pair; the records live for the call only.
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionEnter(const Collision& collision) {}
    virtual void onCollisionStay(const Collision& collision) {}
    virtual void onCollisionExit(const Collision& collision) {}
    // The object's character controller touched `hit.collider()` during a move.
    virtual void onControllerColliderHit(const ControllerColliderHit& hit) {}

protected:
    Component();

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}

    // Which frame hooks this type uses; the scene only walks components that asked for a hook.
    enum Hook : unsigned { HookUpdate = 1, HookFixedUpdate = 2, HookLateUpdate = 4 };
    virtual unsigned frameHooks() const { return HookUpdate | HookFixedUpdate | HookLateUpdate; }

    // Runs one hook; an exception is logged with the component's type and object's name and
    // goes no further, so the next component and the next frame still run.
    static void invokeHook(Component& component, void (Component::*hook)(), const char* hookName);

private:
    friend class GameObject;
    friend class Scene;
    friend class Transform;
    friend class RoutineScheduler;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool hookEnabled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool alwaysEnabled_ = false;  // Transform: cannot be switched off
    bool destroying_ = false;     // its destroy has begun (hooks may still be running)
    unsigned hookMask_ = 0;       // frameHooks() as registered in the scene's hook lists
    int hookSlots_[3] = {-1, -1, -1};  // positions in the scene's update/fixedUpdate/lateUpdate lists
    int startSlot_ = -1;               // position in the scene's list of components waiting for start
    std::vector<RoutineHandle> routines_;
};

// Declares the registered name of a component type: QM_COMPONENT(CMain) inside the class.
#define QM_COMPONENT(Name)                                                   \
public:                                                                      \
    static constexpr std::string_view kTypeName = #Name;                     \
    std::string_view typeName() const override { return kTypeName; }         \
                                                                             \
private:

}  // namespace engine
