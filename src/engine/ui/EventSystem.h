#pragma once
// Turns the input state into UI events: hit-tests the graphics of the root canvases front to
// back, tracks hover (enter/exit), press, click, drags past a threshold, scrolling and the
// selected object, and calls the handler interfaces of EventData.h. Runs at the engine's Input
// stage, once a frame, for one pointer.
#include "engine/base/Log.h"
#include "engine/ui/EventData.h"
#include "engine/ui/InputState.h"

#include <exception>
#include <memory>
#include <vector>

namespace engine {

class Canvas;
class RectTransform;
class UiSystem;

class EventSystem {
public:
    explicit EventSystem(UiSystem& ui);
    // The event system of the current UI system; null when there is none.
    static EventSystem* current();

    InputState& input() { return input_; }

    // One frame of event processing (the Input stage).
    void process();

    // Every graphic under the screen point that takes hits, front first: those of canvases over
    // the screen, then those of canvases in the scene, met by the ray of their camera through the
    // point (RaycastResult::worldPosition says where).
    void raycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out);

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void setSelectedGameObject(GameObject* object);

    // Whether the pointer was over a UI graphic when events were last processed.
    bool isPointerOverGameObject() const { return pointer_.pointerCurrentRaycast.isValid(); }
    const PointerEventData& pointer() const { return pointer_; }

    // Pixels the pointer must move from the press before a drag begins.
    int pixelDragThreshold = 10;

    // Calls `call` on every enabled handler of type H on `object`; false when there was none.
    // A handler that throws is logged and the next one still runs.
    template <class H, class F>
    static bool execute(GameObject* object, F&& call);
    // The nearest object at or above `object` with an enabled handler of type H.
    template <class H>
    static GameObject* handlerTarget(GameObject* object);
    // execute on handlerTarget; returns the object that handled it, or null.
    template <class H, class F>
    static GameObject* executeHierarchy(GameObject* object, F&& call) {
        GameObject* target = handlerTarget<H>(object);
        if (target) execute<H>(target, std::forward<F>(call));
        return target;
    }

private:
    // Where the event camera's ray through the screen point meets the canvas's plane.
    static bool pointOnCanvas(const Canvas& canvas, Vector2 screen, Vector3& world);
    void raycastPointer();
    void updateHover(GameObject* target);
    void press();
    void release();
    void drag();
    static void logHandlerError(const GameObject* object, const char* what);

    UiSystem& ui_;
    InputState input_;
    PointerEventData pointer_;
    BaseEventData base_;
    ObjectRef<GameObject> selected_;
    bool selecting_ = false;
    bool held_ = false;  // between a Down and an Up action
    std::vector<RaycastResult> results_;
};

// The point in `rt`'s local space (relative to its pivot) under a screen point, by casting a
// ray into the screen onto the rectangle's plane; false when the plane is seen edge-on.
bool screenPointToLocalPointInRectangle(const RectTransform& rt, Vector2 screenPoint, Vector2& local);
// Whether the screen point lies inside `rt`'s rectangle.
bool rectangleContainsScreenPoint(const RectTransform& rt, Vector2 screenPoint);

template <class H, class F>
bool EventSystem::execute(GameObject* object, F&& call) {
    if (!object || object->isDestroyed()) return false;
    bool any = false;
    // By index and through a held reference: a handler may add or destroy components.
    for (size_t i = 0; i < object->components().size(); ++i) {
        std::shared_ptr<Component> c = object->components()[i];
        H* handler = dynamic_cast<H*>(c.get());
        if (!handler || c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        any = true;
        try {
            call(*handler);
        } catch (const std::exception& e) {
            logHandlerError(object, e.what());
        }
    }
    return any;
}

template <class H>
GameObject* EventSystem::handlerTarget(GameObject* object) {
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        for (const auto& c : go->components())
            if (dynamic_cast<H*>(c.get()) && !c->isDestroyed() && c->isActiveAndEnabled()) return go;
    }
    return nullptr;
}

}  // namespace engine
