#pragma once
// Forwards the pointer events of its object to a script table: pointer down and up and the
// three drag events call "onPointerDown", "onPointerUp", "onBeginDrag", "onDrag" and "onEndDrag"
// of luaTab with (table, own object, pointer event data). Nothing happens without a live table
// or without a function of that name; a click forwards nothing. A script error is logged by
// the event system and ends only that call.
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventData.h"

#include <string_view>

namespace quillmoor {

class EventSender : public engine::Component,
                    public engine::PointerDownHandler,
                    public engine::PointerUpHandler,
                    public engine::PointerClickHandler,
                    public engine::BeginDragHandler,
                    public engine::DragHandler,
                    public engine::EndDragHandler {
    QM_COMPONENT(EventSender)
public:
    engine::LuaTable luaTab;

    void onPointerDown(engine::PointerEventData& e) override { send("onPointerDown", e); }
    void onPointerUp(engine::PointerEventData& e) override { send("onPointerUp", e); }
    void onPointerClick(engine::PointerEventData&) override {}
    void onBeginDrag(engine::PointerEventData& e) override { send("onBeginDrag", e); }
    void onDrag(engine::PointerEventData& e) override { send("onDrag", e); }
    void onEndDrag(engine::PointerEventData& e) override { send("onEndDrag", e); }

protected:
    void onDestroy() override { luaTab.release(); }
    unsigned frameHooks() const override { return 0; }

private:
    // Scripts get a copy of the event data: one they keep never outlives the dispatch's.
    void send(std::string_view function, const engine::PointerEventData& e);
};

// A button marker for scripts: its events are an EventSender's; a click adds nothing.
class UIButton : public EventSender {
    QM_COMPONENT(UIButton)
};

}  // namespace quillmoor
