#pragma once
// Position, rotation and scale of a game object and its place in the hierarchy. Every game
// object has exactly one; it cannot be disabled or destroyed on its own. Derived transforms
// (the UI's rect transform) are made with GameObject::create<T> or GameObject::useTransform<T>.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <string_view>
#include <vector>

namespace engine {

class Transform : public Component {
    QM_COMPONENT(Transform)
public:
    Transform();

    // Hierarchy. Children are kept in order; the sibling index is the position among them
    // (for a root object, among the scene's roots).
    Transform* parent() const { return parent_; }
    // Moves this object under `parent` (null: to the scene's roots). With worldPositionStays the
    // world position, rotation and scale are kept; otherwise the local values are. Refused with
    // an error when it would make a cycle or `parent` belongs to another scene or is destroyed.
    // Activation follows the new parent: enable and disable hooks are delivered.
    bool setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    Transform* root() const;
    bool isChildOf(const Transform* ancestor) const;  // true for itself
    // A "/"-separated path of child names below this transform; "" is this transform.
    Transform* find(std::string_view path) const;

    // Local space. Setting a value it already has is no change.
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p) { setLocalValue(localPosition_, p); }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q) { setLocalValue(localRotation_, q.normalized()); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 degrees) { setLocalValue(localRotation_, Quaternion::euler(degrees)); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s) { setLocalValue(localScale_, s); }

    // World space.
    Vector3 position() const;
    void setPosition(Vector3 world);
    Quaternion rotation() const;
    void setRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
    // World scale as a vector; exact without rotated, non-uniformly scaled parents.
    Vector3 lossyScale() const;
    Matrix4x4 localToWorldMatrix() const;

    Vector3 transformPoint(Vector3 local) const { return localToWorldMatrix().multiplyPoint(local); }
    Vector3 inverseTransformPoint(Vector3 world) const;
    Vector3 transformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 inverseTransformDirection(Vector3 world) const { return rotation().inverse() * world; }

    // Change marks, for whoever keeps what it derives from a part of the hierarchy (the UI keeps
    // its draw lists): a change marks the object, and its ancestors learn that something below
    // them changed, so an unchanged part is seen to be unchanged without walking it. Placement
    // is a change of local values, parent, child order, activation or enabled components;
    // content, one of what a component on the object shows (a graphic's mesh or colour).
    enum ChangeMark : uint8_t {
        MarkPlacement = 1,
        MarkContent = 2,
        MarkPlacementBelow = 4,
        MarkContentBelow = 8,
    };
    void markChanged(ChangeMark mark = MarkPlacement);
    uint8_t changeMarks() const { return changeMarks_; }
    // Clears the marks of these kinds (placement, content or both) on this object and below it.
    void clearChangeMarks(uint8_t kinds = MarkPlacement | MarkContent);

protected:
    // Called after the parent changed (derived transforms recompute what depends on it).
    virtual void onParentChanged() {}
    unsigned frameHooks() const override { return 0; }

private:
    friend class GameObject;
    friend class Scene;
    // Takes the place of `old` (same parent, children, sibling index and local values).
    void replace(Transform& old);
    template <class T>
    void setLocalValue(T& field, const T& value) {
        if (field == value) return;
        field = value;
        markChanged();
    }

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    uint8_t changeMarks_ = 0;
};

}  // namespace engine
