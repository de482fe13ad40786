// What scripts see of the magic tower: Init, SetMoFaTaInfo and its delay (read and written).
#include "battle/CTrapMoFaTaLua.h"

#include "battle/BattleComponentTypes.h"
#include "battle/CTrapMoFaTa.h"
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"

namespace quillmoor {

void registerCTrapMoFaTa(engine::LuaState& lua) {
    registerBattleComponentTypes();
    using C = CTrapMoFaTa;
    engine::ClassBinder<C>(lua, "CTrapMoFaTa")
        .base<engine::Component>()
        .componentClass()
        .function("Init", &C::Init, {"lt"})
        .function("SetMoFaTaInfo", &C::SetMoFaTaInfo, {"fDelay"})
        .property("delay", &C::delay, &C::delay);
}

}  // namespace quillmoor
