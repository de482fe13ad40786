/*
 * Holds the parts of a component that depend on its object and scene: the enabled switch, routine
 * control and the guarded call of hooks. Switching stores the flag first and then asks the scene
 * to enable or disable the component, which happens only while it is attached and not being
 * destroyed. Routines run in the scene's scheduler with this component as owner, and stopping them
 * goes through the handles in routines_.
 */
#include "engine/scene/Component.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <utility>

namespace engine {

Component::Component() : Object("") {}

Component::~Component() {
    // Normally stopped when the component was destroyed; this covers a component that was
    // never attached or an object torn down with its scene.
    auto routines = std::move(routines_);
    for (auto& routine : routines) routine.stop();
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !isDestroyed() && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (alwaysEnabled_ || enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || isDestroyed() || destroying_) return;
    Scene& scene = gameObject_->scene();
    // hookEnabled_ keeps the hooks paired: enabling on an inactive object changes only the flag,
    // and disabling a component that has no open onEnable asks the scene for nothing.
    if (enabled && !hookEnabled_ && gameObject_->activeInHierarchy())
        scene.enableComponent(*this);
    else if (!enabled && hookEnabled_)
        scene.disableComponent(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (!gameObject_ || isDestroyed() || destroying_ || !gameObject_->activeInHierarchy()) {
        log::error("routine of {} on '{}' not started: the object is inactive or destroyed", typeName(),
                   gameObject_ ? gameObject_->name() : std::string("?"));
        return {};
    }
    return gameObject_->scene().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(const RoutineHandle& handle) {
    // The owner check makes a handle of another component's routine, or an empty handle, do
    // nothing here.
    if (handle.state_ && handle.state_->owner == this) RoutineHandle(handle).stop();
}

void Component::stopAllRoutines() {
    // The loop walks a local list, so it stays valid even if stopping a routine changes routines_.
    auto routines = std::move(routines_);
    routines_.clear();
    for (auto& routine : routines) routine.stop();
}

void Component::invokeHook(Component& component, void (Component::*hook)(), const char* hookName) {
    try {
        (component.*hook)();
    } catch (const std::exception& e) {
        log::error("exception in {}.{} of '{}': {}", component.typeName(), hookName,
                   component.gameObject_ ? component.gameObject_->name() : std::string("?"), e.what());
    } catch (...) {
        log::error("unknown exception in {}.{} of '{}'", component.typeName(), hookName,
                   component.gameObject_ ? component.gameObject_->name() : std::string("?"));
    }
}

}  // namespace engine
