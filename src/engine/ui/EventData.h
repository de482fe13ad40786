#pragma once
// What UI event handlers receive, and the interfaces components implement to receive them.
// A handler is called on the object the event targets; events that bubble go to the nearest
// object at or above the hit one that has an enabled handler of that kind.
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

#include <vector>

namespace engine {

class Canvas;
class EventSystem;

struct RaycastResult {
    ObjectRef<GameObject> gameObject;
    Canvas* module = nullptr;  // the root canvas that was hit
    float distance = 0;
    int index = 0;  // place in the result list, front first
    int depth = 0;  // draw position within the canvas
    int sortingOrder = 0;
    Vector2 screenPosition;
    Vector3 worldPosition;

    bool isValid() const { return gameObject.get() != nullptr; }
};

class BaseEventData {
public:
    explicit BaseEventData(EventSystem& events) : eventSystem_(&events) {}
    EventSystem& eventSystem() const { return *eventSystem_; }
    // A handler marks the event used so later ones in the same dispatch may skip it.
    bool used() const { return used_; }
    void use() { used_ = true; }
    void reset() { used_ = false; }
    GameObject* selectedObject() const;

private:
    EventSystem* eventSystem_;
    bool used_ = false;
};

class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    int pointerId = -1;  // -1: the left mouse button or first touch
    Vector2 position;
    Vector2 delta;  // since the previous position
    Vector2 pressPosition;
    Vector2 scrollDelta;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    ObjectRef<GameObject> pointerEnter;     // hovered object
    ObjectRef<GameObject> pointerPress;     // object that took the press (down or click handler)
    ObjectRef<GameObject> rawPointerPress;  // object hit by the press
    ObjectRef<GameObject> pointerDrag;      // object that takes drags
    ObjectRef<GameObject> lastPress;
    std::vector<ObjectRef<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
};

// Handler interfaces. A component implements those it wants.
struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& e) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& e) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
struct InitializePotentialDragHandler {
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};
struct DropHandler {
    virtual ~DropHandler() = default;
    virtual void onDrop(PointerEventData& e) = 0;
};
struct ScrollHandler {
    virtual ~ScrollHandler() = default;
    virtual void onScroll(PointerEventData& e) = 0;
};
struct SelectHandler {
    virtual ~SelectHandler() = default;
    virtual void onSelect(BaseEventData& e) = 0;
};
struct DeselectHandler {
    virtual ~DeselectHandler() = default;
    virtual void onDeselect(BaseEventData& e) = 0;
};
// Called every frame on the selected object (text entry reads the typed input here).
struct UpdateSelectedHandler {
    virtual ~UpdateSelectedHandler() = default;
    virtual void onUpdateSelected(BaseEventData& e) = 0;
};

// A component on a hit graphic's object or above it that can refuse the hit at a point.
struct RaycastFilter {
    virtual ~RaycastFilter() = default;
    virtual bool isRaycastLocationValid(Vector2 screenPoint) const = 0;
};

}  // namespace engine
