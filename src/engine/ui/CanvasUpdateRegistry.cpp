/*
 * Collects elements in a layout queue and a graphic queue and takes each through its phases when
 * the rebuild stage calls runLayoutPhases, finishLayout and runGraphicPhases in that order. The
 * queues hold plain pointers: a caller's element must unregister before it goes away, while script
 * callbacks are wrapped in elements owned here until their queue is released. A flag per queue
 * refuses new entries while its own phases run, and worked_ gathers over the whole rebuild whether
 * there was anything to do.
 */
#include "engine/ui/CanvasUpdateRegistry.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <exception>

namespace engine {

// Lets a plain callback stand in a queue. The transform is looked up again at each query, so one
// destroyed between two phases keeps the callback from running in the later one.
class CanvasUpdateRegistry::ScriptElement : public CanvasElement {
public:
    ScriptElement(bool layout, Transform& transform, std::function<void(int)> rebuild)
        : layout(layout), transform_(&transform), rebuild_(std::move(rebuild)) {}
    void rebuild(CanvasUpdate phase) override { rebuild_(static_cast<int>(phase)); }
    Transform* elementTransform() const override { return transform_.get(); }
    bool isElementDestroyed() const override { return !transform_.get(); }
    const bool layout;

private:
    ObjectRef<Transform> transform_;
    std::function<void(int)> rebuild_;
};

CanvasUpdateRegistry::CanvasUpdateRegistry() = default;
CanvasUpdateRegistry::~CanvasUpdateRegistry() = default;

CanvasUpdateRegistry* CanvasUpdateRegistry::current() {
    UiSystem* ui = UiSystem::current();
    return ui ? &ui->canvasUpdates() : nullptr;
}

bool CanvasUpdateRegistry::queue(std::vector<CanvasElement*>& into, CanvasElement& element) {
    if (std::find(into.begin(), into.end(), &element) != into.end()) return false;
    into.push_back(&element);
    return true;
}

bool CanvasUpdateRegistry::registerForLayoutRebuild(CanvasElement& element) {
    // The flag stays up from runLayoutPhases until the end of finishLayout, so requests made by
    // work between those two calls are refused as well.
    return !rebuildingLayout_ && queue(layoutQueue_, element);
}

bool CanvasUpdateRegistry::registerForGraphicRebuild(CanvasElement& element) {
    return !rebuildingGraphics_ && queue(graphicQueue_, element);
}

void CanvasUpdateRegistry::unregister(CanvasElement& element) {
    // Emptied in place: a pass may be walking the queue.
    for (auto* q : {&layoutQueue_, &graphicQueue_})
        for (CanvasElement*& e : *q)
            if (e == &element) e = nullptr;
}

bool CanvasUpdateRegistry::queueScript(bool layout, Transform& transform, std::function<void(int)> rebuild) {
    // An empty callback is turned away here; calling it later would throw in each phase.
    if (!rebuild || (layout ? rebuildingLayout_ : rebuildingGraphics_)) return false;
    // A transform is queued once per pass.
    for (const auto& e : scriptElements_)
        if (e->layout == layout && e->elementTransform() == &transform) return false;
    // Each element has its own heap allocation, so the pointer put in the queue stays valid when
    // scriptElements_ grows.
    scriptElements_.push_back(std::make_unique<ScriptElement>(layout, transform, std::move(rebuild)));
    return queue(layout ? layoutQueue_ : graphicQueue_, *scriptElements_.back());
}

bool CanvasUpdateRegistry::registerForLayoutRebuild(Transform& transform, std::function<void(int)> rebuild) {
    return queueScript(true, transform, std::move(rebuild));
}

bool CanvasUpdateRegistry::registerForGraphicRebuild(Transform& transform, std::function<void(int)> rebuild) {
    return queueScript(false, transform, std::move(rebuild));
}

void CanvasUpdateRegistry::reapplyDrivenProperties(RectTransform& rt) {
    for (const auto& r : reapply_)
        if (r.get() == &rt) return;
    reapply_.emplace_back(&rt);
}

template <class F>
void CanvasUpdateRegistry::each(const std::vector<CanvasElement*>& queue, const char* what, F&& call) {
    // By index: a rebuild may queue elements for the other pass or unregister some.
    for (size_t i = 0; i < queue.size(); ++i) {
        // Looked up again in each phase, as an earlier phase may have emptied the slot or
        // destroyed the element.
        CanvasElement* e = queue[i];
        if (!e || e->isElementDestroyed()) continue;
        try {
            call(*e);
        } catch (const std::exception& ex) {
            const Transform* t = e->elementTransform();
            log::error("UI rebuild ({}) of '{}' failed: {}", what,
                       t && t->gameObject() ? t->gameObject()->name() : std::string("?"), ex.what());
        }
    }
}

void CanvasUpdateRegistry::runPhase(const std::vector<CanvasElement*>& queue, CanvasUpdate phase) {
    // Indexed by the phase's number, so the order must match CanvasUpdate.
    static constexpr const char* names[] = {"prelayout", "layout", "postlayout", "prerender", "latePreRender"};
    each(queue, names[static_cast<int>(phase)], [phase](CanvasElement& e) { e.rebuild(phase); });
}

void CanvasUpdateRegistry::release(std::vector<CanvasElement*>& queue, bool layout) {
    // The pointers go before the script elements they may point to. Script elements of the other
    // pass stay, since their queue still refers to them.
    queue.clear();
    std::erase_if(scriptElements_, [layout](const auto& e) { return e->layout == layout; });
}

void CanvasUpdateRegistry::runLayoutPhases() {
    // Starts the flag afresh for this rebuild; it has to be read before the swap below empties
    // reapply_.
    worked_ = !reapply_.empty();
    // Taken over first: a listener may ask again, for the next rebuild. What a listener queues
    // for layout is rebuilt in this one.
    std::vector<ObjectRef<RectTransform>> reapply;
    reapply.swap(reapply_);
    for (const auto& r : reapply)
        if (RectTransform* rt = r.get()) onReapplyDrivenProperties.invoke(rt);
    // Raised only after the listeners have run, otherwise their layout requests would be refused.
    rebuildingLayout_ = true;
    worked_ = worked_ || !layoutQueue_.empty();

    // Parents first; the sort is stable, so siblings keep the order they were queued in.
    auto depth = [](const CanvasElement* e) {
        // A root counts 1 and its child 2, so a child queued before its parent still ends up
        // behind it. An element that is destroyed or has no transform counts 0 and goes first.
        int d = 0;
        for (const Transform* t = e && !e->isElementDestroyed() ? e->elementTransform() : nullptr; t; t = t->parent())
            ++d;
        return d;
    };
    // Slots emptied by unregister are removed before the walk begins; those emptied later stay as
    // nulls, which each skips.
    std::erase(layoutQueue_, nullptr);
    std::stable_sort(layoutQueue_.begin(), layoutQueue_.end(),
                     [&](const CanvasElement* a, const CanvasElement* b) { return depth(a) < depth(b); });
    runPhase(layoutQueue_, CanvasUpdate::Prelayout);
    runPhase(layoutQueue_, CanvasUpdate::Layout);
}

// Works on the queue as runLayoutPhases sorted it. The flag drops only after the release, so a
// layout request from layoutComplete is refused instead of being accepted and then cleared.
void CanvasUpdateRegistry::finishLayout() {
    runPhase(layoutQueue_, CanvasUpdate::PostLayout);
    each(layoutQueue_, "layout complete", [](CanvasElement& e) { e.layoutComplete(); });
    release(layoutQueue_, true);
    rebuildingLayout_ = false;
}

bool CanvasUpdateRegistry::runGraphicPhases() {
    rebuildingGraphics_ = true;
    // Graphics queued during the layout phases are already in the queue and are rebuilt now, not a
    // rebuild later.
    worked_ = worked_ || !graphicQueue_.empty();
    runPhase(graphicQueue_, CanvasUpdate::PreRender);
    runPhase(graphicQueue_, CanvasUpdate::LatePreRender);
    each(graphicQueue_, "graphic complete", [](CanvasElement& e) { e.graphicUpdateComplete(); });
    release(graphicQueue_, false);
    rebuildingGraphics_ = false;
    return worked_;
}

}  // namespace engine
