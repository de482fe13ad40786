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
        .function("OnPointerDown", &EventSender::onPointerDown)
        .function("OnPointerUp", &EventSender::onPointerUp)
        .function("OnPointerClick", &EventSender::onPointerClick)
        .function("OnBeginDrag", &EventSender::onBeginDrag)
        .function("OnEndDrag", &EventSender::onEndDrag)
        .function("OnDrag", &EventSender::onDrag);
}

}  // namespace quillmoor
