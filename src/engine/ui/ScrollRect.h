#pragma once
// A scroll view: drags move its content inside the viewport along the allowed axes. Released,
// the content keeps moving with its velocity, slowing down (inertia), and content pulled past
// an edge springs back (elastic) or is held at the edge (clamped). Every change of the content's
// place is reported with the normalized position (0..1 per axis: left/bottom 0, right/top 1).
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
    QM_COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    ObjectRef<RectTransform> content;
    // The visible area; the scroll view's own rectangle when unset.
    ObjectRef<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 1;
    UiEvent<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void setVelocity(Vector2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    Vector2 normalizedPosition() const;
    void setNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float v) { setNormalizedAxis(0, v); }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float v) { setNormalizedAxis(1, v); }

    void onInitializePotentialDrag(PointerEventData& e) override { velocity_ = {}; }
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override { dragging_ = false; }
    void onScroll(PointerEventData& e) override;

protected:
    void lateUpdate() override;
    unsigned frameHooks() const override { return HookLateUpdate; }

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    RectTransform* view() const;
    Rect viewRect() const;
    // The content's bounds in the view's space, widened to the view where it is smaller.
    Bounds contentBounds() const;
    // How far the content must move, after moving by delta, to sit within the view.
    Vector2 calculateOffset(Vector2 delta) const;
    void setContentAnchoredPosition(Vector2 p);
    void setNormalizedAxis(int axis, float v);
    void reportChange();

    bool dragging_ = false;
    Vector2 velocity_{};
    Vector2 pointerStartLocal_{};
    Vector2 contentStartPosition_{};
    Vector2 previousPosition_{};
    Bounds previousBounds_{};
    bool reported_ = false;
};

}  // namespace engine
