// What scripts see of EventSender: its table and the five forwarders (and the click, which
// forwards nothing). UIButton has no class of its own for scripts: it reaches them as an
// EventSender.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"
#include "ui/EventSender.h"
#include "ui/EventSenderLua.h"

namespace quillmoor {

void registerEventSender(engine::LuaState& lua) {
    engine::ClassBinder<EventSender>(lua, "EventSender")
        .base<engine::Component>()
        .componentClass()
        .property("luaTab", &EventSender::luaTab, &EventSender::luaTab)
        .function("OnPointerDown", &EventSender::onPointerDown, {"eventData"})
        .function("OnPointerUp", &EventSender::onPointerUp, {"eventData"})
        .function("OnPointerClick", &EventSender::onPointerClick, {"eventData"})
        .function("OnBeginDrag", &EventSender::onBeginDrag, {"eventData"})
        .function("OnEndDrag", &EventSender::onEndDrag, {"eventData"})
        .function("OnDrag", &EventSender::onDrag, {"eventData"});
}

}  // namespace quillmoor
