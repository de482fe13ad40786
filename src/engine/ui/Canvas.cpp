/*
 * Flattens the hierarchy below a canvas into a list of drawn graphics and keeps that list current
 * at the lowest cost the changes allow. collect() runs first: it either walks everything again,
 * writes over the entries of moved subtrees, or only puts new group alphas into existing entries.
 * updateMeshes() must follow it, because it reads the entry pointers and consumes the list of
 * moved entries and the walk flag that collect() leaves behind. Both publish what they touched as
 * stamps from one rising counter, so a reader can compare a remembered stamp with an entry's to
 * see whether it is out of date.
 */
#include "engine/ui/Canvas.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Takes the smallest upright box around the corners, so a rotated rectangle yields more than its
// own area: a 100 by 100 square turned by 45 degrees gives a box about 141 wide and high.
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

// Compares exactly, without a tolerance, so even the slightest move of the parent counts as a
// change.
bool sameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

// Main thread only, like every walk of the scene.
constexpr size_t kNoEntry = static_cast<size_t>(-1);

// The first stamp is 1, so the 0 of a canvas that was never walked is never handed out.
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

// Keeps climbing after the first hit, so the topmost enabled canvas wins; with none above, the
// canvas is its own root.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->getComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

void Canvas::setScaleFactor(float s) {
    // Written as a negated comparison so that NaN is refused too, along with zero and negative
    // factors, by which the fit functions would divide.
    if (!(s > 0) || s == scaleFactor_) return;
    scaleFactor_ = s;
    invalidate();
}

void Canvas::onEnable() {
    // What was kept from before a disable may be out of date, so the next collect() must not reuse
    // it.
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
    // With both anchors on one point the size delta is the size itself. For a 1920 by 1080 screen
    // and a factor of 2 the rectangle becomes 960 by 540, its scale of 2 brings it back to full
    // coverage, and the centred pivot lands on (960, 540).
    rt->setPivot({0.5f, 0.5f});
    rt->setAnchorMin({0.5f, 0.5f});
    rt->setAnchorMax({0.5f, 0.5f});
    rt->setSizeDelta({screen.x / s, screen.y / s});
    rt->setLocalScale({s, s, 1});
    rt->setLocalRotation(Quaternion::identity());
    rt->setLocalPosition({screen.x / 2, screen.y / 2, 0});
}

void Canvas::fitToCamera(const Camera& camera, Vector2 pixels) {
    RectTransform* rt = rectTransformOf(gameObject());
    if (!rt) return;
    // World units per pixel of the camera at the plane.
    const float height = camera.orthographic()
                             ? 2 * camera.orthographicSize()
                             : 2 * planeDistance_ * std::tan(camera.fieldOfView() * 0.5f * kDeg2Rad);
    // At distance 100 with a 60 degree field of view the visible height is 2 * 100 * tan(30°),
    // about 115.5 units; over 1080 pixels that is about 0.107 units a pixel. The lower bound of 1
    // avoids a division by zero for a viewport without height.
    const float perPixel = height / std::max(pixels.y, 1.0f);
    const float s = scaleFactor_;
    const Transform* eye = camera.transform();
    rt->setPivot({0.5f, 0.5f});
    rt->setAnchorMin({0.5f, 0.5f});
    rt->setAnchorMax({0.5f, 0.5f});
    rt->setSizeDelta({pixels.x / s, pixels.y / s});
    // The size was divided by s, so multiplying by s here leaves pixels times perPixel: the extent
    // the camera sees at the plane.
    rt->setLocalScale({s * perPixel, s * perPixel, s * perPixel});
    rt->setRotation(eye->rotation());
    rt->setPosition(eye->position() + eye->rotation() * Vector3{0, 0, planeDistance_});
}

void Canvas::setRenderMode(RenderMode mode) {
    if (mode < RenderMode::ScreenSpaceOverlay || mode > RenderMode::WorldSpace) {
        log::error("canvas \"{}\": render mode {} is none of the three; it keeps its mode", gameObject()->name(),
                   static_cast<int>(mode));
        return;
    }
    renderMode_ = mode;
}

void Canvas::setPlaneDistance(float d) {
    // NaN fails the first test and infinity the second.
    if (d > 0 && std::isfinite(d)) planeDistance_ = d;
}

bool Canvas::drawnInScene() const {
    return renderMode_ == RenderMode::WorldSpace || drawingCamera() != nullptr;
}

Camera* Canvas::drawingCamera() const {
    return renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
}

Camera* Canvas::eventCamera() const {
    if (renderMode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (Camera* c = worldCamera.get()) return c;
    // Only a canvas in the world falls back to the main camera. One in a camera's space that has
    // lost its camera gets null, in line with drawnInScene() being false for it.
    return renderMode_ == RenderMode::WorldSpace ? Camera::main() : nullptr;
}

bool Canvas::structureChanged() {
    // Marks tell of this object and those below it, not of those above. That is why the parent's
    // matrix and rectangle are compared by value further down.
    if (walkNeeded_ || (transform()->changeMarks() & (Transform::MarkStructure | Transform::MarkStructureBelow)))
        return true;
    Transform* parent = transform()->parent();
    if (!parent) return false;
    const RectTransform* rt = rectTransformOf(gameObject());
    return !sameMatrix(parent->localToWorldMatrix(), parentToWorld_) || (rt && rt->parentRect() != parentRect_);
}

// Nothing below was destroyed since the last walk (that marks structure), so the groups are alive.
Canvas::GroupChange Canvas::groupChanges() const {
    GroupChange change = GroupChange::None;
    for (const GroupState& g : groups_) {
        const CanvasGroup& now = *g.group;
        if (now.interactable != g.interactable || now.blocksRaycasts != g.blocksRaycasts ||
            now.ignoreParentGroups != g.ignoreParentGroups)
            return GroupChange::More;
        // The loop goes on after an alpha change, since a later group may still differ in a way
        // that needs a walk.
        if (now.alpha != g.alpha) change = GroupChange::Alpha;
    }
    return change;
}

void Canvas::refreshAlphas() {
    // Parents come before children in groups_, and the products are taken in the walk's order,
    // so the alphas are those a walk would give.
    for (GroupState& g : groups_) {
        g.alpha = g.group->alpha;
        // Two nested groups of 0.5 leave 0.25 for the inner one, or 0.5 if it ignores its parents.
        // The recorded flag can be used here because groupChanges() has just found it equal to the
        // group's own.
        g.effective =
            g.ignoreParentGroups || g.above < 0 ? g.alpha : groups_[static_cast<size_t>(g.above)].effective * g.alpha;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int group = entryGroups_[i];
        const float alpha = group < 0 ? 1.0f : groups_[static_cast<size_t>(group)].effective;
        // Entries that keep their alpha get no new stamp, so readers need not process them again.
        if (alpha == entries_[i].alpha) continue;
        entries_[i].alpha = alpha;
        noteEntryChanged(i);
    }
}

void Canvas::collect() {
    if (!structureChanged()) {
        const GroupChange groups = groupChanges();
        Transform* t = transform();
        // A refresh that returns false drops through to the full walk below, which replaces
        // whatever the refresh had already written.
        if (groups != GroupChange::More &&
            (!(t->changeMarks() & (Transform::MarkPlacement | Transform::MarkPlacementBelow)) || refreshMoved(t))) {
            // Content marks stay set, because updateMeshes() still has to find the changed
            // graphics by them. Alphas are refreshed after the moves: moved entries already carry
            // the live alpha, so they compare equal there.
            t->clearChangeMarks(Transform::MarkPlacement);
            if (groups == GroupChange::Alpha) refreshAlphas();
            return;
        }
    }
    // Every mesh is looked at after a walk, so the content marks go with the others.
    transform()->clearChangeMarks();
    // The old entries may name graphics destroyed since; they are only dropped, never read.
    entries_.clear();
    // An abandoned refresh may have left indices here, which would mean other graphics after the
    // renumbering.
    movedEntries_.clear();
    layoutControllers_.clear();
    groups_.clear();
    entryGroups_.clear();
    materialEntries_.clear();
    polledEntries_.clear();
    parentToWorld_ = Matrix4x4{};
    parentRect_ = Rect{};
    if (Transform* p = transform()->parent()) parentToWorld_ = p->localToWorldMatrix();
    if (RectTransform* rt = rectTransformOf(gameObject())) parentRect_ = rt->parentRect();
    walk(transform(), startState());
    // Layout, content and every entry share one stamp, so a reader that has taken in this walk
    // finds no entry newer than what it holds.
    layoutStamp_ = contentStamp_ = nextStamp();
    entryChanges_.assign(entries_.size(), layoutStamp_);
    walkNeeded_ = false;
    walkedSinceMeshes_ = true;
}

void Canvas::updateMeshes() {
    // After a walk no entry is stamped here, since the new layout stamp already tells readers to
    // take all of them afresh.
    if (walkedSinceMeshes_) {
        for (const Entry& e : entries_) {
            if (remeshAll_) e.graphic->verticesDirty_ = e.graphic->materialDirty_ = true;
            e.graphic->rebuildIfNeeded(e.rect);
        }
        transform()->clearChangeMarks(Transform::MarkContent);
        walkedSinceMeshes_ = remeshAll_ = false;
        return;
    }
    // Moved entries may have new rectangles.
    for (uint32_t i : movedEntries_)
        if (entries_[i].graphic->rebuildIfNeeded(entries_[i].rect)) noteEntryChanged(i);
    // Emptied here and not by a refresh, so the moves of several collect() calls add up until the
    // meshes are next updated.
    movedEntries_.clear();
    Transform* t = transform();
    if (t->changeMarks() & (Transform::MarkContent | Transform::MarkContentBelow)) {
        visitContentChanges(t);
        t->clearChangeMarks(Transform::MarkContent);
    }
    // Here the result of the rebuild decides on the stamp, so polled graphics that stayed the same
    // cause no further work.
    for (uint32_t i : polledEntries_)
        if (entries_[i].graphic->rebuildIfNeeded(entries_[i].rect)) noteEntryChanged(i);
}

// Goes down only into marked branches, so the cost follows the number of changes rather than the
// size of the hierarchy.
void Canvas::visitContentChanges(Transform* t) {
    const uint8_t marks = t->changeMarks();
    if (marks & Transform::MarkContent)
        for (const auto& c : t->gameObject()->components()) {
            if (!(uiKindsOf(*c) & KindGraphic)) continue;
            auto* g = static_cast<Graphic*>(c.get());
            // A graphic that is not drawn (inactive, disabled, of another canvas) has no entry here.
            const auto index = static_cast<size_t>(g->depth_);
            // The depth may be left over from an earlier walk, so it counts only if the entry at
            // that index names this very graphic.
            if (g->depth_ < 0 || index >= entries_.size() || entries_[index].graphic != g) continue;
            g->rebuildIfNeeded(entries_[index].rect);
            // Stamped even when no mesh was rebuilt, because a new tint or material changes the
            // drawing without touching the vertices.
            noteEntryChanged(index);
        }
    if (marks & Transform::MarkContentBelow)
        for (Transform* child : t->children())
            if (child->changeMarks() & (Transform::MarkContent | Transform::MarkContentBelow))
                visitContentChanges(child);
}

// Each change takes its own stamp, so the content stamp equals the newest entry stamp. A reader
// that stopped at 7 and finds 8 need only look at entries above 7.
void Canvas::noteEntryChanged(size_t index) {
    contentStamp_ = nextStamp();
    entryChanges_[index] = contentStamp_;
}

Canvas::WalkState Canvas::startState() const {
    WalkState s{};
    s.parentToWorld = parentToWorld_;
    s.parentRect = parentRect_;
    s.alpha = 1;
    s.blocks = s.interactable = true;
    s.group = -1;
    return s;
}

bool Canvas::refreshMoved(Transform* t) {
    // An inactive object has no entries to correct, and activating it later marks structure, which
    // brings a full walk.
    if (!t->gameObject()->activeSelf()) return true;
    if (!(t->changeMarks() & Transform::MarkPlacement)) {
        for (Transform* child : t->children())
            if ((child->changeMarks() & (Transform::MarkPlacement | Transform::MarkPlacementBelow)) &&
                !refreshMoved(child))
                return false;
        return true;
    }
    // What the objects above impose, taken down from the canvas as a walk would.
    above_.clear();
    // Runs from the nearest ancestor up to the canvas, hence the reverse loop below. If the canvas
    // itself moved, its parent ends the loop at once and the start state is used as it is.
    for (Transform* a = t->parent(); a && a != transform()->parent(); a = a->parent()) above_.push_back(a);
    WalkState s = startState();
    for (auto a = above_.rbegin(); a != above_.rend(); ++a) {
        s.parentToWorld =
            s.parentToWorld * Matrix4x4::trs((*a)->localPosition(), (*a)->localRotation(), (*a)->localScale());
        RectTransform* rt = asRectTransform(*a);
        const Rect rect = rt ? rt->rectIn(s.parentRect) : Rect{};
        if (!applyGroupsAndMasks(**a, rt, s, false)) return false;
        s.parentRect = rect;
    }
    refreshing_ = true;
    // The position is unknown until the walk meets its first graphic, whose depth supplies it.
    cursor_ = kNoEntry;
    const bool done = walk(t, s);
    // Reset on failure as well, or the full walk that follows would write over entries instead of
    // collecting them.
    refreshing_ = false;
    return done;
}

bool Canvas::applyGroupsAndMasks(Transform& t, RectTransform* rt, WalkState& s, bool list) {
    for (const auto& c : t.gameObject()->components()) {
        Component* comp = c.get();
        const unsigned kinds = uiKindsOf(*comp);
        if (!(kinds & (KindCanvasGroup | KindRectMask)) || comp->isDestroyed() || !comp->enabled()) continue;
        if (kinds & KindCanvasGroup) {
            auto* g = static_cast<CanvasGroup*>(comp);
            if (g->ignoreParentGroups) {
                // Replacing the values instead of combining them is what cuts off the groups
                // above.
                s.alpha = g->alpha;
                s.blocks = g->blocksRaycasts;
                s.interactable = g->interactable;
            } else {
                s.alpha *= g->alpha;
                s.blocks = s.blocks && g->blocksRaycasts;
                s.interactable = s.interactable && g->interactable;
            }
            if (list) {
                // The group index in the state still names the outer group here, so it is recorded
                // as the one above before the new group takes its place.
                groups_.push_back(
                    {g, g->alpha, g->interactable, g->blocksRaycasts, g->ignoreParentGroups, s.group, s.alpha});
                s.group = static_cast<int>(groups_.size() - 1);
            } else {
                auto it = std::find_if(groups_.begin(), groups_.end(),
                                       [g](const GroupState& known) { return known.group == g; });
                // A group the last walk did not list means the kept entries no longer fit, so the
                // caller gives up the refresh.
                if (it == groups_.end()) return false;
                s.group = static_cast<int>(it - groups_.begin());
            }
        }
        if ((kinds & KindRectMask) && rt) {
            Rect r = screenRectOf(*rt);
            // Nested masks narrow each other: 0..100 around 80..150 leaves 80..100. The first mask
            // is taken whole, as there is no earlier clip to cut it with.
            s.clip = s.clipped ? intersect(s.clip, r) : r;
            s.clipped = true;
        }
    }
    return true;
}

// The state is passed by value, so what one child's groups and masks change never reaches its
// siblings. Visiting an object before its children gives each subtree a contiguous run of entries,
// which the refresh relies on. A full walk cannot return false.
bool Canvas::walk(Transform* t, WalkState s) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return true;
    // Matrices and rectangles are built on the way down instead of walking up for each graphic.
    const Matrix4x4 localToWorld =
        s.parentToWorld * Matrix4x4::trs(t->localPosition(), t->localRotation(), t->localScale());
    RectTransform* rt = asRectTransform(t);
    const Rect rect = rt ? rt->rectIn(s.parentRect) : Rect{};
    // Groups and masks apply to every graphic of the object, so they come first.
    if (!applyGroupsAndMasks(*t, rt, s, !refreshing_)) return false;
    for (const auto& c : go->components()) {
        Component* comp = c.get();
        const unsigned kinds = uiKindsOf(*comp);
        if (!(kinds & (KindGraphic | KindLayoutController)) || comp->isDestroyed() || !comp->enabled()) continue;
        if ((kinds & KindLayoutController) && !refreshing_)
            layoutControllers_.push_back(dynamic_cast<LayoutController*>(comp));
        if (!(kinds & KindGraphic)) continue;
        auto* g = static_cast<Graphic*>(comp);
        const Entry entry{g, localToWorld, rect, s.alpha, s.blocks, s.interactable, s.clipped, s.clip};
        if (!refreshing_) {
            const auto index = static_cast<uint32_t>(entries_.size());
            g->depth_ = static_cast<int>(index);
            entries_.push_back(entry);
            entryGroups_.push_back(s.group);
            if (g->material()) materialEntries_.push_back(index);
            if (g->needsRebuildPolled_) polledEntries_.push_back(index);
            continue;
        }
        // Nothing was added, removed or reordered: the graphics come in the order of their entries.
        if (cursor_ == kNoEntry && g->depth_ >= 0) cursor_ = static_cast<size_t>(g->depth_);
        // The unset cursor is the largest size_t, so the range test also catches a subtree whose
        // first graphic has no depth. For a subtree holding entries 5 to 8, the cursor starts at 5
        // and ends at 9.
        if (cursor_ >= entries_.size() || entries_[cursor_].graphic != g) return false;
        entries_[cursor_] = entry;
        entryGroups_[cursor_] = s.group;
        movedEntries_.push_back(static_cast<uint32_t>(cursor_));
        noteEntryChanged(cursor_);
        ++cursor_;
    }
    // From here on the state describes what the children start from.
    s.parentToWorld = localToWorld;
    s.parentRect = rect;
    for (Transform* child : t->children())
        if (!walk(child, s)) return false;
    return true;
}

}  // namespace engine
