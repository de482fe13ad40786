/*
 * Stores local position, rotation and scale, and works out world values on demand by climbing the
 * parent chain, so nothing here caches a world value. The hierarchy is held twice, as a parent
 * pointer and as the parent's ordered child list, and both must change together; an object without
 * a parent sits in the scene's root list instead. World setters convert into the parent's space
 * and store the local result. Edits leave change marks that spread upwards, and clearing them
 * walks down along the same marks.
 */
#include "engine/scene/Transform.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {
namespace {

// A zero scale axis has no inverse; it gives 0 here, where a plain division would spread
// infinities or NaN into local values.
float safeDivide(float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; }

Vector3 divide(Vector3 a, Vector3 b) { return {safeDivide(a.x, b.x), safeDivide(a.y, b.y), safeDivide(a.z, b.z)}; }

}  // namespace

Transform::Transform() { alwaysEnabled_ = true; }

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// Found by linear search, so the cost grows with the number of siblings.
int Transform::siblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (!gameObject()) return 0;
    const auto& roots = gameObject()->scene().roots();
    auto it = std::find(roots.begin(), roots.end(), gameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void Transform::markChanged(ChangeMark mark) {
    changeMarks_ |= mark;
    // Every marked object's ancestors carry the matching mark below, so the climb stops at the
    // first ancestor that has it.
    const uint8_t below = mark == MarkContent ? MarkContentBelow : MarkPlacementBelow;
    for (Transform* p = parent_; p && !(p->changeMarks_ & below); p = p->parent_) p->changeMarks_ |= below;
}

// The cleared set is the requested kinds plus their "below" partners: MarkContent (2) adds
// MarkContentBelow (8) and clears 10, leaving placement marks alone.
void Transform::clearChangeMarks(uint8_t kinds) {
    const uint8_t below =
        ((kinds & MarkPlacement) ? MarkPlacementBelow : 0) | ((kinds & MarkContent) ? MarkContentBelow : 0);
    const uint8_t cleared = kinds | below;
    // Read before the next line wipes the bits it depends on; without a "below" mark the whole
    // subtree is skipped.
    const bool descend = changeMarks_ & below;
    changeMarks_ &= static_cast<uint8_t>(~cleared);
    if (descend)
        for (Transform* c : children_)
            if (c->changeMarks_ & cleared) c->clearChangeMarks(kinds);
}

void Transform::setSiblingIndex(int index) {
    auto move = [&](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The item is already out of the list, so the index is its final position. With A, B, C,
        // moving A to 1 gives B, A, C, and moving it to 9 is clamped to 2, the end.
        size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    };
    if (parent_)
        move(parent_->children_, this);
    else if (gameObject())
        move(gameObject()->scene().roots_, gameObject());
    markChanged();
}

// Takes one name per turn and commits to the first child that has it, with no backtracking: if two
// children are called "A" and just the second holds "B", "A/B" gives null. Inactive children match
// too. A leading or doubled "/" yields an empty name and null, while a trailing one is ignored.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty()) return nullptr;
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject() && c->gameObject()->name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

// The checks come before the first edit, so a refused move leaves the hierarchy as it was. Asking
// for the current parent succeeds without marks or hooks.
bool Transform::setParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = gameObject();
    if (!self) return false;
    if (newParent == parent_) return true;
    if (self->destroying_ || (newParent && newParent->gameObject() && newParent->gameObject()->destroying_)) {
        log::error("setParent of '{}': refused while the object or the new parent is being destroyed", self->name());
        return false;
    }
    if (newParent) {
        GameObject* other = newParent->gameObject();
        if (!other || newParent->isDestroyed() || other->isDestroyed()) {
            log::error("setParent of '{}': the new parent is destroyed", self->name());
            return false;
        }
        if (&other->scene() != &self->scene()) {
            log::error("setParent of '{}': '{}' belongs to another scene", self->name(), other->name());
            return false;
        }
        if (newParent->isChildOf(this)) {
            log::error("setParent of '{}': '{}' is itself or one of its children", self->name(), other->name());
            return false;
        }
    }
    // Must be read before relinking, because these getters climb through parent_.
    Vector3 worldPosition = position(), worldScale = lossyScale();
    Quaternion worldRotation = rotation();

    Scene& scene = self->scene();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        // The old parent needs its own mark: the markChanged() further down climbs the new chain.
        parent_->markChanged();
    } else {
        scene.removeRoot(*self);
    }
    parent_ = newParent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        scene.addRoot(*self);

    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPosition) : worldPosition;
        localRotation_ = parent_ ? (parent_->rotation().inverse() * worldRotation).normalized() : worldRotation;
        // Per axis, a world scale of 2 under a parent scale of 4 becomes 0.5; under a parent scale
        // of 0 it becomes 0 and the world scale is lost.
        localScale_ = parent_ ? divide(worldScale, parent_->lossyScale()) : worldScale;
    }
    // The local values above were assigned directly, without setLocalValue, so this one mark
    // stands for them and for the new parent.
    markChanged();
    onParentChanged();
    // Comes last so that hooks delivered by the activation change see the final parent and local
    // values.
    self->refreshActive();
    return true;
}

// The object's own rotation and scale don't move its origin, so the parent's matrix is enough.
Vector3 Transform::position() const {
    return parent_ ? parent_->localToWorldMatrix().multiplyPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vector3 world) {
    setLocalValue(localPosition_, parent_ ? parent_->inverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(Quaternion world) {
    setLocalValue(localRotation_, (parent_ ? parent_->rotation().inverse() * world : world).normalized());
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// Recurses to the root first, then undoes each level in reverse order of trs: translation,
// rotation, scale. With local position 10, scale 2 and no rotation, 14 becomes (14 - 10) / 2 = 2.
Vector3 Transform::inverseTransformPoint(Vector3 world) const {
    Vector3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    return divide(localRotation_.inverse() * (inParent - localPosition_), localScale_);
}

// Leaves `old` without parent or children, so it no longer points into the hierarchy.
void Transform::replace(Transform& old) {
    parent_ = old.parent_;
    children_ = std::move(old.children_);
    old.children_.clear();
    old.parent_ = nullptr;
    for (Transform* c : children_) c->parent_ = this;
    // Swapping in place keeps the sibling index. A root needs no such step, as the root list holds
    // game objects, not transforms.
    if (parent_) std::replace(parent_->children_.begin(), parent_->children_.end(), &old, this);
    localPosition_ = old.localPosition_;
    localRotation_ = old.localRotation_;
    localScale_ = old.localScale_;
    markChanged();
}

}  // namespace engine
