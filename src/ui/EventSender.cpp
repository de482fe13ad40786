/*
 * Calls the named function of luaTab, passing the component's own object and the event.
 */
#include "ui/EventSender.h"

#include "engine/lua/LuaStack.h"

namespace quillmoor {

void EventSender::send(std::string_view function, const engine::PointerEventData& e) {
    engine::callMethod(luaTab, function, gameObject(), e);
}

}  // namespace quillmoor
