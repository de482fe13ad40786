// What scripts see of EventSender: its table and the five forwarders (and the click, which
// forwards nothing). UIButton has no class of its own for scripts: it reaches them as an
// EventSender.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"
#include "ui/EventSender.h"
#include "ui/EventSenderLua.h"

namespace quillmoor {

void registerEventSender(engine::LuaState& lua) {
    using engine::PointerEventData;
    engine::ClassBinder<EventSender>(lua, "EventSender")
        .base<engine::Component>()
        .componentClass()
        .property("luaTab", &EventSender::luaTab, &EventSender::luaTab)
        .function("OnPointerDown", [](EventSender& s, PointerEventData& e) { s.onPointerDown(e); })
        .function("OnPointerUp", [](EventSender& s, PointerEventData& e) { s.onPointerUp(e); })
        .function("OnPointerClick", [](EventSender& s, PointerEventData& e) { s.onPointerClick(e); })
        .function("OnBeginDrag", [](EventSender& s, PointerEventData& e) { s.onBeginDrag(e); })
        .function("OnEndDrag", [](EventSender& s, PointerEventData& e) { s.onEndDrag(e); })
        .function("OnDrag", [](EventSender& s, PointerEventData& e) { s.onDrag(e); });
}

}  // namespace quillmoor
