#pragma once
// The root of UI drawing. A root canvas (one without an enabled canvas above it) draws in one of
// three modes. Over the screen (the default), it covers the screen: its rect transform is sized to
// the screen divided by the scale factor and scaled back up, so world space under it is screen
// pixels (origin bottom-left, Y up). In a camera's space, it covers the camera's pixel rectangle
// in the same way but stands at a distance in front of the camera, facing it, one pixel of it one
// pixel of the camera's; that camera draws it after its opaque queue, depth-tested against the
// scene (without a live camera it stays over the screen). In the world, its rect transform is
// placed by its own transform, its size in world units, and every camera that sees its layer
// draws it among the scene's transparent renderers. Root canvases over the screen draw in
// ascending sorting order; within a canvas, graphics draw in hierarchy order (parents before
// children, siblings in order), later ones on top. A canvas keeps what it collected and walks
// its hierarchy again only when the change marks of the transforms below say it changed.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace engine {

class Camera;
class CanvasGroup;
class Graphic;
class LayoutController;
class RectTransform;

class Canvas : public Component {
    QM_COMPONENT(Canvas)
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode() const { return renderMode_; }
    // A value outside the enumeration (from a template) is refused with a log line.
    void setRenderMode(RenderMode mode);
    // The camera a canvas in a camera's space is laid out for and drawn by; for a canvas in the
    // world, the camera whose pointer positions hit it (the main camera when there is none).
    ObjectRef<Camera> worldCamera;
    // How far in front of its camera a canvas in a camera's space stands (world units).
    float planeDistance() const { return planeDistance_; }
    // Refused (kept as it was) unless finite and positive.
    void setPlaneDistance(float d);
    // Drawn inside the scene by cameras rather than over the screen: in the world, or in the
    // space of a live camera.
    bool drawnInScene() const;
    // The camera that draws it alone (in a camera's space), or null.
    Camera* drawingCamera() const;
    // The camera whose rays hit it (drawnInScene() only), or null.
    Camera* eventCamera() const;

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
    // enabled graphics) again, numbering the graphics' depths, when anything below was
    // reparented, reordered, activated, enabled or destroyed since the last walk, or a canvas
    // group's settings other than alpha or the canvas's parent changed; walks again only the
    // moved parts when things merely moved; otherwise keeps the entries. Storage is reused.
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
    // Sizes it to the camera's `pixels` and stands it at the plane distance in front of it.
    void fitToCamera(const Camera& camera, Vector2 pixels);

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
    bool structureChanged();
    WalkState startState() const;
    // Walks again only the moved parts below `t` (the topmost objects marked as placed), writing
    // over their entries; false when what it meets is not what the entries hold.
    bool refreshMoved(Transform* t);
    // Applies the object's canvas groups and rect masks to the state; `list` adds the groups to
    // groups_, else they are looked up there (false when one is missing).
    bool applyGroupsAndMasks(Transform& t, RectTransform* rt, WalkState& s, bool list);
    // Collects the entries below `t`, or writes over them while refreshing moved parts.
    bool walk(Transform* t, WalkState s);
    void visitContentChanges(Transform* t);
    void noteEntryChanged(size_t index);
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    float planeDistance_ = 100;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
    std::vector<Entry> entries_;
    std::vector<LayoutController*> layoutControllers_;
    std::vector<GroupState> groups_;
    std::vector<int> entryGroups_;  // per entry: the innermost group in effect, -1 for none
    std::vector<uint32_t> materialEntries_, polledEntries_;
    std::vector<uint64_t> entryChanges_;
    std::vector<uint32_t> movedEntries_;  // written over since the meshes were last updated
    std::vector<Transform*> above_;       // scratch: the objects above a moved one
    bool refreshing_ = false;
    size_t cursor_ = 0;  // the next entry a refresh writes over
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
