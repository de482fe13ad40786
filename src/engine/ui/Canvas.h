#pragma once
// The root of UI drawing. A root canvas (one without an enabled canvas above it) covers the
// screen: its rect transform is sized to the screen divided by the scale factor and scaled back
// up, so world space under it is screen pixels (origin bottom-left, Y up). Root canvases draw in
// ascending sorting order; within a canvas, graphics draw in hierarchy order (parents before
// children, siblings in order), later ones on top.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace engine {

class Graphic;
class LayoutController;
class RectTransform;

class Canvas : public Component {
    QM_COMPONENT(Canvas)
public:
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float s) { scaleFactor_ = s > 0 ? s : scaleFactor_; }
    // Pixels of a sprite that make one unit of the canvas (sprite native sizes use it).
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void setReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v > 0 ? v : referencePixelsPerUnit_; }

    bool isRootCanvas() const;
    Canvas* rootCanvas();

    // One drawn graphic of the last collect(), with what its ancestors imposed on it.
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
    // Walks the hierarchy below this canvas (active objects, enabled graphics) into entries(),
    // numbering the graphics' depths. Storage is reused from call to call. The entries are
    // valid until objects are destroyed or moved; the UI system collects again every frame.
    void collect();
    const std::vector<Entry>& entries() const { return entries_; }
    // The enabled layout controllers below this canvas, in hierarchy order (parents first).
    const std::vector<LayoutController*>& layoutControllers() const { return layoutControllers_; }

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
    };
    void walk(Transform* t, WalkState s);
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
    std::vector<Entry> entries_;
    std::vector<LayoutController*> layoutControllers_;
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
