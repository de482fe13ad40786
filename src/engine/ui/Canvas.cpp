#include "engine/ui/Canvas.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {

Rect screenRectOf(const RectTransform& rt) {
    auto c = rt.worldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool sameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

// Main thread only, like every walk of the scene.
uint64_t nextStamp() {
    static uint64_t stamp = 0;
    return ++stamp;
}
}  // namespace

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->getComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->getComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

void Canvas::setScaleFactor(float s) {
    if (!(s > 0) || s == scaleFactor_) return;
    scaleFactor_ = s;
    invalidate();
}

void Canvas::onEnable() {
    walkNeeded_ = true;
    if (UiSystem* ui = UiSystem::current()) ui->addCanvas(this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = UiSystem::current()) ui->removeCanvas(this);
}

void Canvas::fitToScreen(Vector2 screen) {
    RectTransform* rt = rectTransformOf(gameObject());
    if (!rt) return;
    float s = scaleFactor_;
    rt->setPivot({0.5f, 0.5f});
    rt->setAnchorMin({0.5f, 0.5f});
    rt->setAnchorMax({0.5f, 0.5f});
    rt->setSizeDelta({screen.x / s, screen.y / s});
    rt->setLocalScale({s, s, 1});
    rt->setLocalRotation(Quaternion::identity());
    rt->setLocalPosition({screen.x / 2, screen.y / 2, 0});
}

bool Canvas::placementChanged() {
    if (walkNeeded_ || (transform()->changeMarks() & (Transform::MarkPlacement | Transform::MarkPlacementBelow)))
        return true;
    Transform* parent = transform()->parent();
    if (!parent) return false;
    const RectTransform* rt = rectTransformOf(gameObject());
    return !sameMatrix(parent->localToWorldMatrix(), parentToWorld_) || (rt && rt->parentRect() != parentRect_);
}

// Nothing below was destroyed since the last walk (that marks placement), so the groups are alive.
Canvas::GroupChange Canvas::groupChanges() const {
    GroupChange change = GroupChange::None;
    for (const GroupState& g : groups_) {
        const CanvasGroup& now = *g.group;
        if (now.interactable != g.interactable || now.blocksRaycasts != g.blocksRaycasts ||
            now.ignoreParentGroups != g.ignoreParentGroups)
            return GroupChange::More;
        if (now.alpha != g.alpha) change = GroupChange::Alpha;
    }
    return change;
}

void Canvas::refreshAlphas() {
    // Parents come before children in groups_, and the products are taken in the walk's order,
    // so the alphas are those a walk would give.
    for (GroupState& g : groups_) {
        g.alpha = g.group->alpha;
        g.effective =
            g.ignoreParentGroups || g.above < 0 ? g.alpha : groups_[static_cast<size_t>(g.above)].effective * g.alpha;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int group = entryGroups_[i];
        const float alpha = group < 0 ? 1.0f : groups_[static_cast<size_t>(group)].effective;
        if (alpha == entries_[i].alpha) continue;
        entries_[i].alpha = alpha;
        noteEntryChanged(i);
    }
}

void Canvas::collect() {
    if (!placementChanged()) {
        const GroupChange groups = groupChanges();
        if (groups == GroupChange::Alpha) refreshAlphas();
        if (groups != GroupChange::More) return;
    }
    // Every mesh is looked at after a walk, so the content marks go with the placement ones.
    transform()->clearChangeMarks();
    // The old entries may name graphics destroyed since; they are only dropped, never read.
    entries_.clear();
    layoutControllers_.clear();
    groups_.clear();
    entryGroups_.clear();
    materialEntries_.clear();
    polledEntries_.clear();
    WalkState s{};
    if (Transform* p = transform()->parent()) s.parentToWorld = p->localToWorldMatrix();
    if (RectTransform* rt = rectTransformOf(gameObject())) s.parentRect = rt->parentRect();
    parentToWorld_ = s.parentToWorld;
    parentRect_ = s.parentRect;
    s.alpha = 1;
    s.blocks = s.interactable = true;
    s.group = -1;
    walk(transform(), s);
    layoutStamp_ = contentStamp_ = nextStamp();
    entryChanges_.assign(entries_.size(), layoutStamp_);
    walkNeeded_ = false;
    walkedSinceMeshes_ = true;
}

void Canvas::updateMeshes() {
    if (walkedSinceMeshes_) {
        for (const Entry& e : entries_) {
            if (remeshAll_) e.graphic->verticesDirty_ = e.graphic->materialDirty_ = true;
            e.graphic->rebuildIfNeeded(e.rect);
        }
        transform()->clearChangeMarks(Transform::MarkContent);
        walkedSinceMeshes_ = remeshAll_ = false;
        return;
    }
    Transform* t = transform();
    if (t->changeMarks() & (Transform::MarkContent | Transform::MarkContentBelow)) {
        visitContentChanges(t);
        t->clearChangeMarks(Transform::MarkContent);
    }
    for (uint32_t i : polledEntries_)
        if (entries_[i].graphic->rebuildIfNeeded(entries_[i].rect)) noteEntryChanged(i);
}

void Canvas::visitContentChanges(Transform* t) {
    const uint8_t marks = t->changeMarks();
    if (marks & Transform::MarkContent)
        for (const auto& c : t->gameObject()->components()) {
            if (!(uiKindsOf(*c) & KindGraphic)) continue;
            auto* g = static_cast<Graphic*>(c.get());
            // A graphic that is not drawn (inactive, disabled, of another canvas) has no entry here.
            const auto index = static_cast<size_t>(g->depth_);
            if (g->depth_ < 0 || index >= entries_.size() || entries_[index].graphic != g) continue;
            g->rebuildIfNeeded(entries_[index].rect);
            noteEntryChanged(index);
        }
    if (marks & Transform::MarkContentBelow)
        for (Transform* child : t->children())
            if (child->changeMarks() & (Transform::MarkContent | Transform::MarkContentBelow))
                visitContentChanges(child);
}

void Canvas::noteEntryChanged(size_t index) {
    contentStamp_ = nextStamp();
    entryChanges_[index] = contentStamp_;
}

void Canvas::walk(Transform* t, WalkState s) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    // Matrices and rectangles are built on the way down instead of walking up for each graphic.
    const Matrix4x4 localToWorld =
        s.parentToWorld * Matrix4x4::trs(t->localPosition(), t->localRotation(), t->localScale());
    RectTransform* rt = asRectTransform(t);
    const Rect rect = rt ? rt->rectIn(s.parentRect) : Rect{};
    // Groups and masks apply to every graphic of the object, so graphics are added after them.
    const size_t firstEntry = entries_.size();
    for (const auto& c : go->components()) {
        Component* comp = c.get();
        const unsigned kinds = uiKindsOf(*comp);
        if (!(kinds & (KindCanvasGroup | KindRectMask | KindGraphic | KindLayoutController)) ||
            comp->isDestroyed() || !comp->enabled())
            continue;
        if (kinds & KindCanvasGroup) {
            auto* g = static_cast<CanvasGroup*>(comp);
            if (g->ignoreParentGroups) {
                s.alpha = g->alpha;
                s.blocks = g->blocksRaycasts;
                s.interactable = g->interactable;
            } else {
                s.alpha *= g->alpha;
                s.blocks = s.blocks && g->blocksRaycasts;
                s.interactable = s.interactable && g->interactable;
            }
            groups_.push_back(
                {g, g->alpha, g->interactable, g->blocksRaycasts, g->ignoreParentGroups, s.group, s.alpha});
            s.group = static_cast<int>(groups_.size() - 1);
        }
        if ((kinds & KindRectMask) && rt) {
            Rect r = screenRectOf(*rt);
            s.clip = s.clipped ? intersect(s.clip, r) : r;
            s.clipped = true;
        }
        if (kinds & KindGraphic) {
            auto* g = static_cast<Graphic*>(comp);
            const auto index = static_cast<uint32_t>(entries_.size());
            g->depth_ = static_cast<int>(index);
            entries_.push_back({g, localToWorld, rect, 1, true, true, false, {}});
            if (g->material()) materialEntries_.push_back(index);
            if (g->needsRebuildPolled_) polledEntries_.push_back(index);
        }
        if (kinds & KindLayoutController) layoutControllers_.push_back(dynamic_cast<LayoutController*>(comp));
    }
    for (size_t i = firstEntry; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        entryGroups_.push_back(s.group);
        e.alpha = s.alpha;
        e.blocksRaycasts = s.blocks;
        e.interactable = s.interactable;
        e.clipped = s.clipped;
        e.clip = s.clip;
    }
    s.parentToWorld = localToWorld;
    s.parentRect = rect;
    for (Transform* child : t->children()) walk(child, s);
}

}  // namespace engine
