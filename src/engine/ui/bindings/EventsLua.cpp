// UI events for scripts: the listener lists of controls, pointer event data, raycast results,
// the event system's queries and the screen-to-rectangle conversions.
#include "engine/lua/ClassBinder.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/bindings/UiBindings.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace engine {
namespace {

// Finds the event system at the time of the call and never keeps it, so a script function bound
// once follows whichever one is current. It throws instead of returning null, which lets callers
// use the reference unchecked.
EventSystem& currentEvents() {
    EventSystem* events = EventSystem::current();
    if (!events) throw std::runtime_error("there is no UI");
    return *events;
}

// The pack A sets the signatures of both the listener and invoke: for int, addListener takes a
// function of one int and invoke takes one int. With an empty pack neither has arguments, and the
// list of names is empty too. Only one name is supplied otherwise, so an event with two arguments
// would need more names here.
template <class... A>
void bindEvent(LuaState& lua, const char* name) {
    using Ref = UiEventRef<A...>;
    ClassBinder<Ref>(lua, name, "Engine.UI")
        // Returns an id for RemoveListener.
        .function("addListener",
                  [](Ref& e, std::function<void(A...)> f) {
                      // Refused here so that the error comes from the call that passed the empty
                      // function, not later from whatever fires the event.
                      if (!f) throw std::invalid_argument("a function is required");
                      return e.get().addListener(std::move(f));
                  }, {"listener"})
        .function("removeListener", [](Ref& e, int id) { return e.get().removeListener(id); }, {"id"})
        .function("removeAllListeners", [](Ref& e) { e.get().removeAllListeners(); })
        .function("invoke", [](Ref& e, A... args) { e.get().invoke(args...); },
                  sizeof...(A) == 0 ? ParameterNames{} : ParameterNames{"value"})
        .property("listenerCount", [](Ref& e) { return e.get().listenerCount(); });
}

}  // namespace

// Each argument type is a separate C++ type and so needs its own script class. Button hands out
// UIEvent, Dropdown UIEventInt, Toggle UIEventBool, Slider UIEventFloat, InputField UIEventString
// for both of its events, and ScrollRect UIEventVector2.
void registerUiEvents(LuaState& lua) {
    // The generic UI events, without and with an integer argument, then those of the controls'
    // values.
    bindEvent<>(lua, "UIEvent");
    bindEvent<int>(lua, "UIEventInt");
    bindEvent<bool>(lua, "UIEventBool");
    bindEvent<float>(lua, "UIEventFloat");
    bindEvent<std::string>(lua, "UIEventString");
    bindEvent<Vector2>(lua, "UIEventVector2");

    // This is the element type of the list raycastAll returns, and also of the two raycast
    // properties of PointerEventData.
    ClassBinder<RaycastResult>(lua, "RaycastResult", "Engine.UI")
        .property("gameObject", [](RaycastResult& r) { return r.gameObject.get(); })
        .property("distance", &RaycastResult::distance)
        .property("index", &RaycastResult::index)
        .property("depth", &RaycastResult::depth)
        .property("sortingOrder", &RaycastResult::sortingOrder)
        .property("screenPosition", &RaycastResult::screenPosition)
        .property("worldPosition", &RaycastResult::worldPosition)
        .property("isValid", &RaycastResult::isValid);

    // Scripts receive copies of event data; marking one used does not reach the dispatch.
    ClassBinder<BaseEventData>(lua, "BaseEventData", "Engine.UI")
        .property("used", &BaseEventData::used)
        .function("use", &BaseEventData::use);
    // The object references are unwrapped with get(), and no property here is given a setter.
    // Constructing one throws when no event system is current, since currentEvents() runs first.
    ClassBinder<PointerEventData>(lua, "PointerEventData", "Engine.UI")
        .base<BaseEventData>()
        // Scripts make one to drive a widget's handlers themselves (a test, a demo without a
        // pointer): the current event system's, at the screen's origin.
        .constructor([] { return std::make_shared<PointerEventData>(currentEvents()); })
        .property("pointerId", &PointerEventData::pointerId)
        .property("position", &PointerEventData::position)
        .property("delta", &PointerEventData::delta)
        .property("pressPosition", &PointerEventData::pressPosition)
        .property("scrollDelta", &PointerEventData::scrollDelta)
        .property("pointerCurrentRaycast", &PointerEventData::pointerCurrentRaycast)
        .property("pointerPressRaycast", &PointerEventData::pointerPressRaycast)
        .property("pointerEnter", [](PointerEventData& e) { return e.pointerEnter.get(); })
        .property("pointerPress", [](PointerEventData& e) { return e.pointerPress.get(); })
        .property("rawPointerPress", [](PointerEventData& e) { return e.rawPointerPress.get(); })
        .property("pointerDrag", [](PointerEventData& e) { return e.pointerDrag.get(); })
        .property("eligibleForClick", &PointerEventData::eligibleForClick)
        .property("dragging", &PointerEventData::dragging)
        .property("clickCount", &PointerEventData::clickCount);

    // Only static members are bound, so a script needs no event system object: the functions look
    // up the current one on each call.
    ClassBinder<EventSystem>(lua, "EventSystem", "Engine.UI")
        .staticProperty(
            "currentSelectedGameObject",
            [] { return currentEvents().currentSelectedGameObject(); },
            [](GameObject* go) { currentEvents().setSelectedGameObject(go); })
        .staticFunction("isPointerOverGameObject",
                        [] {
                            // Uses current() directly because having no UI is a normal answer
                            // here: the test short-circuits to false, where the neighbouring
                            // functions would throw.
                            EventSystem* events = EventSystem::current();
                            return events && events->isPointerOverGameObject();
                        })
        .staticFunction("raycastAll", [](Vector2 screenPoint) {
            // Starts empty on each call, so hits of an earlier query can't mix with this one's;
            // the script gets the list by value.
            std::vector<RaycastResult> results;
            currentEvents().raycastAll(screenPoint, results);
            return results;
        }, {"screenPoint"});

    // An empty type that only gives the binder something to register these free functions under.
    struct ScreenGeometry {};
    ClassBinder<ScreenGeometry>(lua, "ScreenGeometry", "Engine.UI")
        // (hit, local point relative to the pivot)
        .staticFunction("screenPointToLocalPointInRectangle",
                        [](RectTransform& rt, Vector2 screenPoint) {
                            // The C++ function fills this through a reference and returns the flag
                            // separately; the tuple carries both to the script. The point is
                            // passed on even when the flag is false, so scripts should test the
                            // flag first.
                            Vector2 local;
                            bool hit = screenPointToLocalPointInRectangle(rt, screenPoint, local);
                            return std::make_tuple(hit, local);
                        }, {"rect", "screenPoint"})
        .staticFunction("rectangleContainsScreenPoint", [](RectTransform& rt, Vector2 screenPoint) {
            return rectangleContainsScreenPoint(rt, screenPoint);
        }, {"rect", "screenPoint"});
}

}  // namespace engine
