/*
 * Computes a rectangle from its parent's rectangle, the anchors, the pivot and the size delta, and
 * keeps the stored local position in step with them. Setters go through changeRect, which restores
 * the anchored position and then pushes the old and new rectangle down the tree through
 * followParent. placedRect_ remembers the last rectangle passed on, so that a change of parent can
 * be compared with it.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiKinds.h"

namespace engine {

RectTransform* asRectTransform(Transform* t) {
    return t && (uiKindsOf(*t) & KindRectTransform) ? static_cast<RectTransform*>(t) : nullptr;
}

RectTransform* rectTransformOf(const GameObject* object) {
    return object ? asRectTransform(object->transform()) : nullptr;
}

RectTransform* RectTransform::parentRectTransform() const { return asRectTransform(parent()); }

Rect RectTransform::parentRect() const {
    RectTransform* p = parentRectTransform();
    return p ? p->rect() : Rect{};
}

// Under a parent 200 wide, anchors 0 and 1 with a size delta of -20 give a width of 180; with
// pivot 0.5 the rectangle then starts at x = -90.
Rect RectTransform::rectIn(const Rect& parent) const {
    float w = parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    float h = parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

Rect RectTransform::rect() const { return rectIn(parentRect()); }

// The point, in the parent's local space, that anchored positions are measured from: the pivot
// fraction of the way between the anchors. Anchors 0 and 1 with pivot 0.5 give the middle of the
// parent.
Vector2 RectTransform::anchorReference(const Rect& parent) const {
    Vector2 anchor = anchorMin_ + Vector2::scale(anchorMax_ - anchorMin_, pivot_);
    return Vector2{parent.x, parent.y} + Vector2::scale(Vector2{parent.width, parent.height}, anchor);
}

Vector2 RectTransform::anchoredPosition() const {
    Vector3 p = localPosition();
    return Vector2{p.x, p.y} - anchorReference(parentRect());
}

void RectTransform::setAnchoredPosition(Vector2 a) {
    Vector2 at = anchorReference(parentRect()) + a;
    Vector3 p = localPosition();
    setLocalPosition({at.x, at.y, p.z});
}

template <class F>
void RectTransform::changeRect(F&& change) {
    Rect parent = parentRect();
    Rect before = rectIn(parent);
    // Must be read before the change: it is derived from the local position and the anchors, so
    // afterwards it would come out different and the old value would be lost.
    Vector2 anchored = anchoredPosition();
    change();
    markChanged();
    setAnchoredPosition(anchored);
    Rect after = rectIn(parent);
    placedRect_ = after;
    if (before == after) return;
    for (Transform* c : children())
        if (auto* child = asRectTransform(c)) child->followParent(before, after);
}

void RectTransform::onParentChanged() {
    // The new parent is already in place here, so the old rectangle can't be recomputed and comes
    // from placedRect_.
    Rect before = placedRect_, after = rect();
    placedRect_ = after;
    if (before == after) return;
    for (Transform* c : children())
        if (auto* child = asRectTransform(c)) child->followParent(before, after);
}

// Moves the pivot by as much as its reference point moved, which keeps the anchored position. If a
// parent with a centred pivot widens from 100 to 200, a child anchored at 1 moves right by 50. The
// recursion ends where a rectangle keeps its size.
void RectTransform::followParent(const Rect& before, const Rect& after) {
    Vector2 shift = anchorReference(after) - anchorReference(before);
    Vector3 p = localPosition();
    setLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
    Rect mineBefore = rectIn(before), mineAfter = rectIn(after);
    placedRect_ = mineAfter;
    if (mineBefore == mineAfter) return;
    for (Transform* c : children())
        if (auto* child = asRectTransform(c)) child->followParent(mineBefore, mineAfter);
}

// Setting a value it already has is no change (layout sets the same values frame after frame).
void RectTransform::setAnchorMin(Vector2 v) {
    if (v != anchorMin_) changeRect([&] { anchorMin_ = v; });
}
void RectTransform::setAnchorMax(Vector2 v) {
    if (v != anchorMax_) changeRect([&] { anchorMax_ = v; });
}
void RectTransform::setPivot(Vector2 v) {
    if (v != pivot_) changeRect([&] { pivot_ = v; });
}
void RectTransform::setSizeDelta(Vector2 v) {
    if (v != sizeDelta_) changeRect([&] { sizeDelta_ = v; });
}

// Solves rectIn for the size delta: a size of 150 between anchors 0 and 1 of a parent 200 wide
// needs -50.
void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    Rect parent = parentRect();
    Vector2 d = sizeDelta_;
    if (axis == Axis::Horizontal)
        d.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
    else
        d.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
    setSizeDelta(d);
}

std::array<Vector3, 4> RectTransform::localCorners() const {
    Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    auto corners = localCorners();
    Matrix4x4 m = localToWorldMatrix();
    for (auto& c : corners) c = m.multiplyPoint(c);
    return corners;
}

}  // namespace engine
