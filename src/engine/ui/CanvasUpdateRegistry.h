#pragma once
// Work queued for the next UI rebuild, in its phases. An element queued for a layout rebuild is
// rebuilt at the prelayout, layout and postlayout phases, parents before children (by depth in
// the hierarchy, otherwise in the order queued); one queued for a graphic rebuild at the
// prerender and latePreRender phases, in the order queued. The rebuild stage runs them around the
// toolkit's own work:
//
//   driven properties reapplied -> prelayout -> layout -> (scalers, layout controllers)
//   -> postlayout -> layout complete -> prerender -> latePreRender -> graphic complete -> meshes
//
// Each queue holds an element once and empties as its phases run: an element is rebuilt once
// for every time it is queued between two rebuilds. Queuing for layout while the layout phases
// run is refused (the element would miss phases), and for graphics while the graphic phases run;
// an element that is destroyed, or that unregisters, is skipped. A rebuild that throws is logged
// and the others still run.
//
// Rect transforms whose properties a driver sets (a layout a script computes, say) can ask the
// drivers to set them again: reapplyDrivenProperties queues one, and the listeners of
// onReapplyDrivenProperties hear each queued one at the start of the next rebuild, before the
// layout phases (what they queue for layout is rebuilt in that rebuild).
#include "engine/scene/Object.h"
#include "engine/ui/UiEvent.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class RectTransform;
class Transform;

enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 };

class CanvasElement {
public:
    virtual ~CanvasElement() = default;
    virtual void rebuild(CanvasUpdate phase) = 0;
    virtual void layoutComplete() {}
    virtual void graphicUpdateComplete() {}
    // Where it stands in the hierarchy (parents are rebuilt first); null when it has none.
    virtual Transform* elementTransform() const = 0;
    // A destroyed element is skipped.
    virtual bool isElementDestroyed() const = 0;
};

class CanvasUpdateRegistry {
public:
    CanvasUpdateRegistry();
    ~CanvasUpdateRegistry();
    CanvasUpdateRegistry(const CanvasUpdateRegistry&) = delete;
    CanvasUpdateRegistry& operator=(const CanvasUpdateRegistry&) = delete;

    // The registry of the current UI system (UiSystem::current()); null when there is none.
    static CanvasUpdateRegistry* current();

    // False when already queued, or refused while its phases run.
    bool registerForLayoutRebuild(CanvasElement& element);
    bool registerForGraphicRebuild(CanvasElement& element);
    // Takes the element out of both queues (an element that goes away must).
    void unregister(CanvasElement& element);
    bool isRebuildingLayout() const { return rebuildingLayout_; }
    bool isRebuildingGraphics() const { return rebuildingGraphics_; }

    // A script's element: `rebuild` is called with each phase's number. The registry keeps it
    // until its phases have run; it counts as destroyed once its transform is.
    bool registerForLayoutRebuild(Transform& transform, std::function<void(int)> rebuild);
    bool registerForGraphicRebuild(Transform& transform, std::function<void(int)> rebuild);

    // Queues `rt` for its drivers to set its driven properties again (once per rebuild).
    void reapplyDrivenProperties(RectTransform& rt);
    UiEvent<RectTransform*> onReapplyDrivenProperties;

    // The rebuild stage's steps, in this order.
    void runLayoutPhases();  // driven properties, prelayout, layout
    void finishLayout();     // postlayout, layout complete
    // prerender, latePreRender, graphic complete; true when any phase of this rebuild had an
    // element or a rect transform to reapply (what was collected may have changed since).
    bool runGraphicPhases();

private:
    class ScriptElement;
    bool queue(std::vector<CanvasElement*>& into, CanvasElement& element);
    bool queueScript(bool layout, Transform& transform, std::function<void(int)> rebuild);
    void runPhase(const std::vector<CanvasElement*>& queue, CanvasUpdate phase);
    template <class F>
    void each(const std::vector<CanvasElement*>& queue, const char* what, F&& call);
    // Empties a queue after its pass, and lets go of the script elements that were in it.
    void release(std::vector<CanvasElement*>& queue, bool layout);
    std::vector<CanvasElement*> layoutQueue_, graphicQueue_;
    std::vector<std::unique_ptr<ScriptElement>> scriptElements_;
    std::vector<ObjectRef<RectTransform>> reapply_;
    bool rebuildingLayout_ = false, rebuildingGraphics_ = false;
    bool worked_ = false;
};

}  // namespace engine
