/*
 * Moves a content rectangle inside a view in response to drags, the wheel, leftover velocity and
 * scripts. Input handlers place the content at once; lateUpdate then applies spring or inertia
 * when no drag is on, measures velocity during one, and finally lets reportChange compare the
 * result with the last reported state. Limits come from contentBounds, measured in the view's
 * space, and calculateOffset, which gives the correction back to the edge. Content is placed
 * through setContentAnchoredPosition, which holds the axes that are switched off.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A critically damped spring towards target, taking about smoothTime.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((target - current > 0) == (out > target)) {  // overshot: stop at the target
        out = target;
        velocity = 0;
    }
    return out;
}

// Pulling content past an edge moves it less and less the further it goes.
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result keeps the sign of the pull and stays below viewSize: in a view of 100, a pull of
    // 100 gives 100 * (1 - 1 / 1.55), about 35.5.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

float get(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void put(Vector2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; }

}  // namespace

RectTransform* ScrollRect::view() const {
    if (RectTransform* v = viewport.get()) return v;
    return rectTransformOf(gameObject());
}

Rect ScrollRect::viewRect() const {
    RectTransform* v = view();
    return v ? v->rect() : Rect{};
}

ScrollRect::Bounds ScrollRect::contentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return {};
    // Going through world space takes in the rotation and scale between content and view; the loop
    // then takes the box around the four corners.
    auto corners = c->worldCorners();
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (const Vector3& w : corners) {
        Vector3 p = v->inverseTransformPoint(w);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    Rect r = viewRect();
    Vector2 viewSize{r.width, r.height};
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        // Content smaller than the view is padded to the view's size, shared out by its pivot.
        // With a view of 100, content of 60 and pivot 1, all 40 go below the minimum, so the
        // content comes to rest against the right or top edge.
        float excess = get(viewSize, a) - get(b.size(), a);
        if (excess > 0) {
            put(b.min, a, get(b.min, a) - excess * get(pivot, a));
            put(b.max, a, get(b.max, a) + excess * (1 - get(pivot, a)));
        }
    }
    return b;
}

// The bounds are at least as large as the view, so along an axis a gap can open at one edge only,
// and the correction closes it. Zero means the view is covered.
Vector2 ScrollRect::calculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds b = contentBounds();
    Rect r = viewRect();
    Vector2 min = b.min + delta, max = b.max + delta;
    if (horizontal) {
        if (min.x > r.xMin())
            offset.x = r.xMin() - min.x;
        else if (max.x < r.xMax())
            offset.x = r.xMax() - max.x;
    }
    if (vertical) {
        if (max.y < r.yMax())
            offset.y = r.yMax() - max.y;
        else if (min.y > r.yMin())
            offset.y = r.yMin() - min.y;
    }
    return offset;
}

void ScrollRect::setContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 current = c->anchoredPosition();
    if (!horizontal) p.x = current.x;
    if (!vertical) p.y = current.y;
    if (p != current) c->setAnchoredPosition(p);
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content || !view()) return;
    if (!screenPointToLocalPointInRectangle(*view(), e.position, pointerStartLocal_)) return;
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!screenPointToLocalPointInRectangle(*view(), e.position, local)) return;
    // Measured from the start of the drag, not from the last event, so rounding does not add up
    // and bringing the pointer back brings the content back.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    Vector2 offset = calculateOffset(position - content->anchoredPosition());
    position += offset;
    // The offset has put the content at the edge, and it points against the pull; subtracting its
    // damped size lets the content out again by part of the way. Pulled 100 too far right in a
    // view 100 wide, it stays about 35.5 past the edge.
    if (movementType == MovementType::Elastic) {
        Rect r = viewRect();
        if (offset.x != 0) position.x -= rubberDelta(offset.x, r.width);
        if (offset.y != 0) position.y -= rubberDelta(offset.y, r.height);
    }
    setContentAnchoredPosition(position);
}

void ScrollRect::onScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    Vector2 delta = e.scrollDelta * scrollSensitivity;
    // A wheel on a view that scrolls one way only scrolls that way.
    if (vertical && !horizontal) delta = {0, std::fabs(delta.x) > std::fabs(delta.y) ? delta.x : delta.y};
    if (horizontal && !vertical) delta = {std::fabs(delta.y) > std::fabs(delta.x) ? delta.y : delta.x, 0};
    Vector2 position = content->anchoredPosition() + Vector2{delta.x, -delta.y} * 20.0f;
    // Elastic content may be wheeled past the edge; lateUpdate springs it back.
    if (movementType == MovementType::Clamped)
        position += calculateOffset(position - content->anchoredPosition());
    setContentAnchoredPosition(position);
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    // Scrolling feels the same whatever the game's time scale.
    const float dt = gameObject()->scene().time().unscaledDeltaTime();
    Vector2 offset = calculateOffset({});
    if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            float v = get(velocity_, a);
            if (movementType == MovementType::Elastic && get(offset, a) != 0) {
                float p = get(position, a);
                put(position, a, smoothDamp(p, p + get(offset, a), v, elasticity, dt));
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // The power makes the loss independent of the frame rate: after one second the
                // factor is decelerationRate, however many frames it took.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                put(position, a, get(position, a) + v * dt);
            } else {
                v = 0;
            }
            put(velocity_, a, v);
        }
        if (movementType == MovementType::Clamped)
            position += calculateOffset(position - c->anchoredPosition());
        setContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        // previousPosition_ still holds the place reported last frame, so this must run before
        // reportChange. The blend evens out jerky pointer movement: a frame of 0.02 s takes in 20%
        // of the new speed, one of 0.1 s or more all of it.
        Vector2 now = (c->anchoredPosition() - previousPosition_) / dt;
        float k = std::min(dt * 10, 1.0f);
        velocity_ = velocity_ + (now - velocity_) * k;
    }
    reportChange();
}

// Needs content to be set, which lateUpdate checks. The first call only records a starting state
// and raises no event. Bounds are compared too, so a resize of content or view also counts as a
// change.
void ScrollRect::reportChange() {
    RectTransform* c = content.get();
    Bounds b = contentBounds();
    Vector2 p = c->anchoredPosition();
    if (reported_ && p == previousPosition_ && b.min == previousBounds_.min && b.max == previousBounds_.max)
        return;
    bool first = !reported_;
    reported_ = true;
    previousPosition_ = p;
    previousBounds_ = b;
    if (!first) onValueChanged.invoke(normalizedPosition());
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds b = contentBounds();
    Rect r = viewRect();
    Vector2 out;
    Vector2 viewMin{r.xMin(), r.yMin()}, viewSize{r.width, r.height};
    for (int a = 0; a < 2; ++a) {
        // With content 300 wide and a view of 100 the room is 200; a view starting 50 into the
        // content gives 0.25. Without room there is nothing to divide by, and the answer is 0 or
        // 1.
        float room = get(b.size(), a) - get(viewSize, a);
        float v = room <= 0 ? (get(viewMin, a) > get(b.min, a) ? 1.0f : 0.0f)
                            : (get(viewMin, a) - get(b.min, a)) / room;
        put(out, a, v);
    }
    return out;
}

// The inverse of normalizedPosition: finds where the content's minimum must lie for v and shifts
// by the difference. Listeners hear of it at the next lateUpdate.
void ScrollRect::setNormalizedAxis(int axis, float v) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds b = contentBounds();
    Rect r = viewRect();
    float viewMin = axis == 0 ? r.xMin() : r.yMin();
    float room = get(b.size(), axis) - (axis == 0 ? r.width : r.height);
    float wantedMin = viewMin - v * room;
    float shift = wantedMin - get(b.min, axis);
    Vector2 p = c->anchoredPosition();
    put(p, axis, get(p, axis) + shift);
    if (std::fabs(shift) > 0.0001f) {
        bool h = horizontal, vv = vertical;
        horizontal = vertical = true;  // set the asked axis even if dragging along it is off
        setContentAnchoredPosition(p);
        horizontal = h;
        vertical = vv;
    }
}

void ScrollRect::setNormalizedPosition(Vector2 p) {
    setNormalizedAxis(0, p.x);
    setNormalizedAxis(1, p.y);
}

}  // namespace engine
