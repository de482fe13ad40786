// What scripts see of the laser tower: Init, SetJiGuangTaInfo and its delay (read and written).
#include "battle/CTrapJiGuangTaLua.h"

#include "battle/BattleComponentTypes.h"
#include "battle/CTrapJiGuangTa.h"
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"

namespace quillmoor {

void registerCTrapJiGuangTa(engine::LuaState& lua) {
    registerBattleComponentTypes();
    using C = CTrapJiGuangTa;
    engine::ClassBinder<C>(lua, "CTrapJiGuangTa")
        .base<engine::Component>()
        .componentClass()
        .function("Init", &C::Init, {"lt"})
        .function("SetJiGuangTaInfo", &C::SetJiGuangTaInfo, {"fDelay"})
        .property("delay", &C::delay, &C::delay);
}

}  // namespace quillmoor
