// What scripts see of the saw blade: Init and its settings (read and written); "end" is a Lua
// keyword, so scripts write trap["end"].
#include "battle/CTrapJuChiLua.h"

#include "battle/BattleComponentTypes.h"
#include "battle/CTrapJuChi.h"
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"

namespace quillmoor {

void registerCTrapJuChi(engine::LuaState& lua) {
    registerBattleComponentTypes();
    using C = CTrapJuChi;
    engine::ClassBinder<C>(lua, "CTrapJuChi")
        .base<engine::Component>()
        .componentClass()
        .function("Init", &C::Init, {"lt"})
        .property("head", &C::head, &C::head)
        .property("end", &C::end, &C::end)
        .property("juchi", &C::juchi, &C::juchi)
        .property("width", &C::width, &C::width)
        .property("height", &C::height, &C::height)
        .property("speed", &C::speed, &C::speed)
        .property("dir", &C::dir, &C::dir);
}

}  // namespace quillmoor
