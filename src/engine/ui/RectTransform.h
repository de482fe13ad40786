#pragma once
// The transform of UI objects: a rectangle placed relative to the parent's rectangle by two
// anchors (fractions of the parent's size), a pivot (fraction of its own size) and two offsets.
// The anchored position is the pivot's offset from the anchor reference point; the size delta
// is what the rectangle adds to the span between the anchors. Local position stays the source
// of truth of where the pivot sits, so plain Transform code keeps working; a change of this
// rectangle moves the children so that their anchored positions hold.
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"

#include <array>

namespace engine {

class RectTransform : public Transform {
    QM_COMPONENT(RectTransform)
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    // Keeps the rectangle where it is in the parent (the anchored position follows).
    void setPivot(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vector2 v);

    Vector2 anchoredPosition() const;
    void setAnchoredPosition(Vector2 p);
    Vector2 offsetMin() const { return anchoredPosition() - Vector2::scale(sizeDelta_, pivot_); }
    Vector2 offsetMax() const {
        return anchoredPosition() + Vector2::scale(sizeDelta_, Vector2{1, 1} - pivot_);
    }

    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    // The same under a parent of that rectangle (saves walking up when the caller knows it).
    Rect rectIn(const Rect& parent) const;
    // Bottom-left, top-left, top-right, bottom-right, in world space.
    std::array<Vector3, 4> worldCorners() const;
    std::array<Vector3, 4> localCorners() const;
    // Sets the size along one axis as measured, keeping the anchors.
    void setSizeWithCurrentAnchors(Axis axis, float size);

    // The parent's rectangle (empty at the origin when the parent is no rect transform).
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;

protected:
    // A new parent may give a stretched rectangle a new size: the children follow.
    void onParentChanged() override;

private:
    Vector2 anchorReference(const Rect& parent) const;
    // Runs `change` and moves the children so that their anchored positions hold.
    template <class F>
    void changeRect(F&& change);
    // The parent's rectangle went from `before` to `after`.
    void followParent(const Rect& before, const Rect& after);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    // The rectangle the children were last placed against.
    Rect placedRect_{-50, -50, 100, 100};
};

// The rect transform of an object, or null when it has a plain transform.
class GameObject;
RectTransform* rectTransformOf(const GameObject* object);
// The transform as a rect transform, or null.
RectTransform* asRectTransform(Transform* t);

}  // namespace engine
