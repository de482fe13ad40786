/*
 * Handles a frame's input as a chain: process() has the canvases' entries collected once, then
 * hit-tests the position of each pointer action and keeps the front result in pointer_. Hover,
 * press, drag and release find their targets through that stored state, so the raycast has to come
 * before them. press() records which object was pressed and which may be dragged; drag() and
 * release() act on that record, and release() clears it except for what counts repeated clicks.
 * Selection is kept apart in selected_, and its handlers get base_ instead of the pointer event.
 */
#include "engine/ui/EventSystem.h"

#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace engine {

GameObject* BaseEventData::selectedObject() const { return eventSystem_->currentSelectedGameObject(); }

// Both event objects keep a pointer to this event system, so it has to stay at the address it was
// built at.
EventSystem::EventSystem(UiSystem& ui) : ui_(ui), pointer_(*this), base_(*this) {}

EventSystem* EventSystem::current() {
    UiSystem* ui = UiSystem::current();
    return ui ? &ui->events() : nullptr;
}

void EventSystem::logHandlerError(const GameObject* object, const char* what) {
    log::error("UI event handler on '{}' failed: {}", object ? object->name() : std::string("?"), what);
}

namespace {

// The local point of a plane z = 0 under `m` that a ray into the screen meets at `screen`:
// solves origin + a * X + b * Y = screen in x and y.
bool screenToLocal(const Matrix4x4& m, Vector2 screen, Vector2& local) {
    // The first index is the matrix column: m[0] and m[1] are the images of local X and Y, m[3] is
    // the origin. Their z parts do not matter to the solution, because the ray runs along screen
    // z.
    const float xx = m.m[0][0], xy = m.m[0][1], yx = m.m[1][0], yy = m.m[1][1];
    const float det = xx * yy - xy * yx;
    const float scale =
        std::sqrt((xx * xx + xy * xy + m.m[0][2] * m.m[0][2]) * (yx * yx + yy * yy + m.m[1][2] * m.m[1][2]));
    // The determinant is compared with the product of the two axis lengths, so the test does not
    // depend on the size of the scale. At a uniform scale of 2 both are 4; turned 90 degrees about
    // Y, the determinant falls to 0 while the lengths stay. Written as a negated comparison, it
    // also rejects NaN and a zero scale.
    if (!(std::fabs(det) > 1e-5f * scale)) return false;  // seen edge-on (or degenerate)
    const float dx = screen.x - m.m[3][0], dy = screen.y - m.m[3][1];
    // Cramer's rule. With axes (2, 0) and (0, 2), origin (100, 50) and screen (110, 60), dx and dy
    // are 10 and the local point is (5, 5).
    local = {(dx * yy - dy * yx) / det, (xx * dy - xy * dx) / det};
    return true;
}

// All four edges count as inside, so a point on an edge shared by two rectangles is in both.
bool insideRect(const Rect& r, Vector2 p) {
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

// Climbs from the graphic to the nearest enabled root canvas; a single active filter that refuses
// the point rejects the hit.
bool acceptedByFilters(const Graphic& g, Vector2 screen) {
    for (Transform* t = g.transform(); t; t = t->parent()) {
        GameObject* go = t->gameObject();
        bool atRoot = false;
        for (const auto& c : go->components()) {
            const unsigned kinds = uiKindsOf(*c);
            if ((kinds & KindCanvas) && c->enabled() && static_cast<const Canvas*>(c.get())->isRootCanvas())
                atRoot = true;
            if (!(kinds & KindRaycastFilter) || !c->isActiveAndEnabled()) continue;
            // RaycastFilter is unrelated to Component by inheritance, so only a dynamic_cast can
            // cross over; the kind test above spares other components that cost.
            if (!dynamic_cast<const RaycastFilter*>(c.get())->isRaycastLocationValid(screen)) return false;
        }
        // Checked after the component loop, so filters on the root canvas's own object are asked
        // whatever their order.
        if (atRoot) break;
    }
    return true;
}

}  // namespace

// Uses the transform's matrix as it is now, unlike raycastAll, which uses the one stored in the
// entry. On false, `local` is left unwritten.
bool screenPointToLocalPointInRectangle(const RectTransform& rt, Vector2 screen, Vector2& local) {
    return screenToLocal(rt.localToWorldMatrix(), screen, local);
}

bool rectangleContainsScreenPoint(const RectTransform& rt, Vector2 screen) {
    Vector2 local;
    return screenPointToLocalPointInRectangle(rt, screen, local) && insideRect(rt.rect(), local);
}

void EventSystem::raycastAll(Vector2 screen, std::vector<RaycastResult>& out) {
    out.clear();
    const auto& roots = ui_.rootCanvases();
    // Canvases over the screen are in front of those in the scene.
    for (bool inScene : {false, true})
        for (auto canvas = roots.rbegin(); canvas != roots.rend(); ++canvas) {
            // Each canvas takes part in just one of the two passes, so a hit over the screen
            // precedes a hit in the scene even if its sorting order is lower.
            if ((*canvas)->drawnInScene() != inScene) continue;
            Vector3 world{screen.x, screen.y, 0};
            if (inScene && !pointOnCanvas(**canvas, screen, world)) continue;
            const auto& entries = (*canvas)->entries();
            // Entries are in draw order, with the last drawn on top, so walking them backwards
            // gives the front hit first.
            for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
                Graphic* g = e->graphic;
                // Handlers of an earlier action may have disabled or destroyed a graphic after the
                // entries were collected, so its state is asked again here.
                if (!g->raycastTarget() || !e->blocksRaycasts || g->isDestroyed() || !g->isActiveAndEnabled())
                    continue;
                // Clips are screen rectangles, which canvases in the scene do not have.
                if (!inScene && e->clipped && !insideRect(e->clip, screen)) continue;
                // The entry has the graphic's matrix and rectangle of this frame.
                Vector2 local;
                if (!g->rectTransform()) continue;
                if (inScene) {
                    bool invertible = false;
                    const Vector3 p = e->localToWorld.inverse(&invertible).multiplyPoint(world);
                    if (!invertible) continue;
                    local = {p.x, p.y};
                } else if (!screenToLocal(e->localToWorld, screen, local)) {
                    continue;
                }
                // The rectangle test comes first because the filter test climbs the hierarchy.
                if (!insideRect(e->rect, local) || !acceptedByFilters(*g, screen)) continue;
                RaycastResult r;
                r.gameObject = g->gameObject();
                r.module = *canvas;
                r.index = static_cast<int>(out.size());
                r.depth = g->depth();
                r.sortingOrder = (*canvas)->sortingOrder();
                r.screenPosition = screen;
                r.worldPosition = world;
                out.push_back(std::move(r));
            }
        }
}

bool EventSystem::pointOnCanvas(const Canvas& canvas, Vector2 screen, Vector3& world) {
    const Camera* camera = canvas.eventCamera();
    // A canvas in the world that its camera does not draw is not hit through it either.
    if (!camera || (!canvas.drawingCamera() && !camera->seesLayer(canvas.gameObject()->layer()))) return false;
    // The ray through the pixel meets the canvas's plane in front of the camera.
    const Ray ray = camera->screenPointToRay({screen.x, screen.y, 0});
    const Transform* t = canvas.transform();
    const Vector3 normal = t->rotation() * Vector3{0, 0, 1};
    // The sign tells which side of the canvas faces the camera. Either side can be hit, since the
    // numerator below changes sign along with it.
    const float facing = Vector3::dot(ray.direction, normal);
    if (std::fabs(facing) < 1e-6f) return false;  // seen edge-on
    const float distance = Vector3::dot(t->position() - ray.origin, normal) / facing;
    // A plane at z = 10 seen from the origin along +z gives distance 10; one at z = -10 gives -10,
    // lies behind the camera and is refused, as is NaN.
    if (!(distance >= 0)) return false;
    world = ray.getPoint(distance);
    return true;
}

void EventSystem::setSelectedGameObject(GameObject* object) {
    // The nested request is dropped, not queued: the outer selection stands.
    if (selecting_) return;  // a select handler selecting again would recurse
    if (object == selected_.get()) return;
    selecting_ = true;
    // selected_ changes between the two calls, so onDeselect still sees the old object as selected
    // and onSelect already sees the new one.
    execute<DeselectHandler>(selected_.get(), [&](DeselectHandler& h) { h.onDeselect(base_); });
    selected_ = ObjectRef<GameObject>(object);
    execute<SelectHandler>(object, [&](SelectHandler& h) { h.onSelect(base_); });
    selecting_ = false;
}

void EventSystem::raycastPointer() {
    raycastAll(pointer_.position, results_);
    pointer_.pointerCurrentRaycast = results_.empty() ? RaycastResult{} : results_.front();
}

// Keeps `hovered` equal to the object under the pointer plus its ancestors, calling only the
// handlers where that chain changes. Moving from button A to button B in one panel exits A and
// enters B, while the panel hears nothing. pointerEnter still names the old object during exit
// calls and already names the target during enter calls.
void EventSystem::updateHover(GameObject* target) {
    GameObject* old = pointer_.pointerEnter.get();
    // pointerEnter can have gone null while ancestors of the lost object are still listed; these
    // get their exit here, and the target's chain is then entered afresh.
    if (!target || !old) {
        for (auto& h : pointer_.hovered)
            execute<PointerExitHandler>(h.get(), [&](PointerExitHandler& x) { x.onPointerExit(pointer_); });
        pointer_.hovered.clear();
        pointer_.pointerEnter.reset();
        if (!target) return;
        old = nullptr;
    }
    if (old == target) return;
    // The lowest object above both keeps its hover; everything below it on the old side exits.
    Transform* common = nullptr;
    if (old)
        for (Transform* t = target->transform(); t; t = t->parent())
            if (old->transform()->isChildOf(t)) {
                common = t;
                break;
            }
    for (Transform* t = old ? old->transform() : nullptr; t && t != common; t = t->parent()) {
        GameObject* go = t->gameObject();
        execute<PointerExitHandler>(go, [&](PointerExitHandler& x) { x.onPointerExit(pointer_); });
        // References that have gone null are swept out along with the exited object.
        std::erase_if(pointer_.hovered, [go](const ObjectRef<GameObject>& h) { return h.get() == go || !h; });
    }
    pointer_.pointerEnter = ObjectRef<GameObject>(target);
    for (Transform* t = target->transform(); t && t != common; t = t->parent()) {
        GameObject* go = t->gameObject();
        execute<PointerEnterHandler>(go, [&](PointerEnterHandler& x) { x.onPointerEnter(pointer_); });
        pointer_.hovered.push_back(ObjectRef<GameObject>(go));
    }
}

void EventSystem::press() {
    PointerEventData& p = pointer_;
    GameObject* hit = p.pointerCurrentRaycast.gameObject.get();
    p.eligibleForClick = true;
    p.delta = {};
    p.dragging = false;
    p.useDragThreshold = true;
    p.pressPosition = p.position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;

    // Runs before the down handlers, so one of them can select its object without this undoing it.
    // A press at or below the selected object keeps the selection when that object is the nearest
    // select handler.
    if (handlerTarget<SelectHandler>(hit) != selected_.get()) setSelectedGameObject(nullptr);

    GameObject* pressed =
        executeHierarchy<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.onPointerDown(p); });
    // Without a down handler, the object that would take the click counts as pressed, so release()
    // can match it.
    if (!pressed) pressed = handlerTarget<PointerClickHandler>(hit);
    double now = ui_.engine().time().unscaledTime();
    // Measured from press to press in unscaled time. Presses on one object at 1.00, 1.25 and 1.60
    // s count 1, 2 and then 1 again, the last gap being 0.35 s.
    if (pressed && pressed == p.lastPress.get() && now - p.clickTime < 0.3)
        ++p.clickCount;
    else
        p.clickCount = 1;
    p.clickTime = now;
    p.pointerPress = ObjectRef<GameObject>(pressed);
    p.rawPointerPress = ObjectRef<GameObject>(hit);
    p.lastPress = ObjectRef<GameObject>(pressed);

    GameObject* dragTarget = handlerTarget<DragHandler>(hit);
    p.pointerDrag = ObjectRef<GameObject>(dragTarget);
    // Comes last so the handler sees the complete press record; it may clear useDragThreshold to
    // make the next move start the drag.
    execute<InitializePotentialDragHandler>(
        dragTarget, [&](InitializePotentialDragHandler& h) { h.onInitializePotentialDrag(p); });
}

void EventSystem::drag() {
    PointerEventData& p = pointer_;
    GameObject* target = p.pointerDrag.get();
    if (!target || !held_) return;
    if (!p.dragging) {
        Vector2 moved = p.position - p.pressPosition;
        float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 100 and
        // starts the drag, while (6, 7) gives 85 and waits.
        if (p.useDragThreshold && Vector2::dot(moved, moved) < threshold * threshold) return;
        execute<BeginDragHandler>(target, [&](BeginDragHandler& h) { h.onBeginDrag(p); });
        p.dragging = true;
    }
    // A drag taken by another object than the pressed one cancels the press (and its click).
    if (GameObject* pressed = p.pointerPress.get(); pressed && pressed != target) {
        // For a button inside a draggable list, the button gets its up call here, and clearing
        // pointerPress keeps release() from sending a second one.
        execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(p); });
        p.eligibleForClick = false;
        p.pointerPress.reset();
        p.rawPointerPress.reset();
    }
    // Read again instead of using `target`, because the handlers above get the event by reference
    // and may have cleared pointerDrag.
    if (p.pointerDrag) execute<DragHandler>(p.pointerDrag.get(), [&](DragHandler& h) { h.onDrag(p); });
}

void EventSystem::release() {
    PointerEventData& p = pointer_;
    GameObject* hit = p.pointerCurrentRaycast.gameObject.get();
    GameObject* pressed = p.pointerPress.get();
    execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(p); });
    GameObject* clickTarget = handlerTarget<PointerClickHandler>(hit);
    // A click needs the release to resolve to the very object recorded by press(). Click and drop
    // exclude each other.
    if (pressed && pressed == clickTarget && p.eligibleForClick)
        execute<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.onPointerClick(p); });
    else if (p.pointerDrag && p.dragging)
        executeHierarchy<DropHandler>(hit, [&](DropHandler& h) { h.onDrop(p); });
    p.eligibleForClick = false;
    p.pointerPress.reset();
    p.rawPointerPress.reset();
    // The drag state is cleared only after this call, so both drop and end-drag handlers can still
    // read pointerDrag.
    if (p.pointerDrag && p.dragging)
        execute<EndDragHandler>(p.pointerDrag.get(), [&](EndDragHandler& h) { h.onEndDrag(p); });
    p.dragging = false;
    p.pointerDrag.reset();
}

void EventSystem::process() {
    PointerEventData& p = pointer_;
    // Hit tests need this frame's hierarchy; a frame without pointer or wheel needs none.
    const bool pointerWork = !input_.actions().empty() || input_.pointerPresent() || p.pointerEnter ||
                             p.pointerCurrentRaycast.isValid() || input_.scrollDelta() != Vector2{};
    if (pointerWork) ui_.collect();
    for (const InputState::PointerAction& a : input_.actions()) {
        // Taken before position is overwritten, so it is the step since the previous action, not
        // since the previous frame.
        p.delta = a.position - p.position;
        p.position = a.position;
        p.reset();
        raycastPointer();
        switch (a.kind) {
            case InputState::PointerAction::Kind::Move:
                updateHover(p.pointerCurrentRaycast.gameObject.get());
                drag();
                break;
            case InputState::PointerAction::Kind::Down:
                held_ = true;
                updateHover(p.pointerCurrentRaycast.gameObject.get());
                press();
                break;
            case InputState::PointerAction::Kind::Up:
                held_ = false;
                // Up and click handlers run before hover is updated; the hit is then read anew
                // from its reference, as those handlers may have destroyed the object.
                release();
                updateHover(p.pointerCurrentRaycast.gameObject.get());
                break;
        }
    }
    if (input_.actions().empty()) {
        p.delta = {};
        if (input_.pointerPresent()) {
            // The pointer stood still, but what lies under it may have moved.
            raycastPointer();
            updateHover(p.pointerCurrentRaycast.gameObject.get());
        } else if (p.pointerCurrentRaycast.isValid() || p.pointerEnter) {
            // With the pointer gone, clearing the hit makes isPointerOverGameObject() false, and
            // the null target sends exits to everything hovered.
            p.pointerCurrentRaycast = {};
            updateHover(nullptr);
        }
    }
    if (Vector2 s = input_.scrollDelta(); s.x != 0 || s.y != 0) {
        p.scrollDelta = s;
        executeHierarchy<ScrollHandler>(p.pointerCurrentRaycast.gameObject.get(),
                                        [&](ScrollHandler& h) { h.onScroll(p); });
        // Non-zero only while scroll handlers run, so other pointer handlers do not see an old
        // wheel movement.
        p.scrollDelta = {};
    }
    if (GameObject* sel = selected_.get()) {
        base_.reset();
        execute<UpdateSelectedHandler>(sel, [&](UpdateSelectedHandler& h) { h.onUpdateSelected(base_); });
    }
    // Stays last, since everything above reads this frame's actions and wheel movement.
    input_.endFrame();
}

}  // namespace engine
