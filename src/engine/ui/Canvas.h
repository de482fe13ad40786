#pragma once
// The root of UI drawing. A root canvas (one without an enabled canvas above it) covers the
// screen: its rect transform is sized to the screen divided by the scale factor and scaled back
// up, so world space under it is screen pixels (origin bottom-left, Y up). Root canvases draw in
// ascending sorting order; within a canvas, graphics draw in hierarchy order (parents before
// children, siblings in order), later ones on top. A canvas keeps what it collected and walks
// its hierarchy again only when the change marks of the transforms below say it changed.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace engine {

class CanvasGroup;
class Graphic;
class LayoutController;
class RectTransform;

class Canvas : public Component {
    QM_COMPONENT(Canvas)
public:
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    float scaleFactor() const { return scaleFactor_; }
    // A new factor rebuilds every mesh below (text is laid out in screen pixels).
    void setScaleFactor(float s);
    // Pixels of a sprite that make one unit of the canvas (sprite native sizes use it).
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void setReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v > 0 ? v : referencePixelsPerUnit_; }

    bool isRootCanvas() const;
    Canvas* rootCanvas();

    // One drawn graphic of the last walk, with what its ancestors imposed on it.
    struct Entry {
        Graphic* graphic;
        Matrix4x4 localToWorld;  // of the graphic's object
        Rect rect;               // of the graphic's rect transform
        float alpha;             // product of the canvas groups at and above it
        bool blocksRaycasts;     // no canvas group at or above it stops hits
        bool interactable;       // no canvas group at or above it switches controls off
        bool clipped;
        Rect clip;  // screen rectangle of the enclosing rect masks, when clipped
    };
    // Brings entries() up to date: walks the hierarchy below this canvas (active objects,
    // enabled graphics) again, numbering the graphics' depths, when anything below was placed,
    // reordered, activated, enabled or destroyed since the last walk, or a canvas group's
    // settings or the canvas's parent changed; otherwise keeps the entries. Storage is reused.
    void collect();
    const std::vector<Entry>& entries() const { return entries_; }
    // The enabled layout controllers below this canvas, in hierarchy order (parents first).
    const std::vector<LayoutController*>& layoutControllers() const { return layoutControllers_; }
    // Rebuilds the meshes that need it: after a walk, those of every entry that is dirty or
    // resized; otherwise those of the graphics whose mesh, colour, tint or material changed and
    // of the graphics that ask to be checked every frame (text, whose shared atlas may grow).
    void updateMeshes();

    // What changed, for those who keep what they derive from the entries (the batcher): the
    // layout stamp is new after every walk (entries are renumbered); the content stamp is new
    // whenever an entry's mesh, colour, tint or material may have changed, and entryChanges()
    // gives, per entry, the stamp of its last change. Stamps are unique across canvases.
    uint64_t layoutStamp() const { return layoutStamp_; }
    uint64_t contentStamp() const { return contentStamp_; }
    const std::vector<uint64_t>& entryChanges() const { return entryChanges_; }
    // Entries whose graphic has a material, whose main texture can change under it.
    const std::vector<uint32_t>& materialEntries() const { return materialEntries_; }

    // Sizes the root rect transform to the screen (root canvases only).
    void fitToScreen(Vector2 screenSize);

protected:
    void onEnable() override;
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }

private:
    struct WalkState {
        Matrix4x4 parentToWorld;
        Rect parentRect;
        float alpha;
        bool blocks, interactable, clipped;
        Rect clip;
        int group;  // index in groups_ of the innermost group in effect, -1 for none
    };
    // A canvas group as of the last look, and where it stands among the others.
    struct GroupState {
        CanvasGroup* group;
        float alpha;
        bool interactable, blocksRaycasts, ignoreParentGroups;
        int above;        // index of the group in effect above it, -1 for none
        float effective;  // the alpha it leaves below it
    };
    enum class GroupChange { None, Alpha, More };
    GroupChange groupChanges() const;
    // Puts the groups' new alphas into the entries below them, without a walk.
    void refreshAlphas();
    friend class UiSystem;  // keeps drawnAsRoot_ and asks for walks
    // Walks again and rebuilds every mesh at the next UI rebuild.
    void invalidate() { walkNeeded_ = remeshAll_ = true; }
    bool placementChanged();
    void walk(Transform* t, WalkState s);
    void visitContentChanges(Transform* t);
    void noteEntryChanged(size_t index);
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
    std::vector<Entry> entries_;
    std::vector<LayoutController*> layoutControllers_;
    std::vector<GroupState> groups_;
    std::vector<int> entryGroups_;  // per entry: the innermost group in effect, -1 for none
    std::vector<uint32_t> materialEntries_, polledEntries_;
    std::vector<uint64_t> entryChanges_;
    uint64_t layoutStamp_ = 0, contentStamp_ = 0;
    // The parent's placement the last walk started from.
    Matrix4x4 parentToWorld_;
    Rect parentRect_;
    bool walkNeeded_ = true;
    bool walkedSinceMeshes_ = false;
    bool remeshAll_ = false;
    bool drawnAsRoot_ = false;  // among the UI system's root canvases at its last sort
};

// Switches hits, controls and alpha of everything below it.
class CanvasGroup : public Component {
    QM_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Below this group, the groups above it no longer count.
    bool ignoreParentGroups = false;

protected:
    unsigned frameHooks() const override { return 0; }
};

// Clips what is drawn below it, and what is hit, to its rectangle (axis-aligned on screen).
class RectMask2D : public Component {
    QM_COMPONENT(RectMask2D)
protected:
    unsigned frameHooks() const override { return 0; }
};

// Bounds on screen of a rect transform's rectangle.
Rect screenRectOf(const RectTransform& rt);

}  // namespace engine
