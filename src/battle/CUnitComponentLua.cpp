// What scripts see of CUnitComponent: Init, the three effect calls and the renderer (read and
// written). The contact callbacks are the script's own functions, not members.
#include "battle/CUnitComponentLua.h"

#include "battle/BattleComponentTypes.h"
#include "battle/CUnitComponent.h"
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"

namespace quillmoor {

void registerCUnitComponent(engine::LuaState& lua) {
    registerBattleComponentTypes();
    using C = CUnitComponent;
    engine::ClassBinder<C>(lua, "CUnitComponent")
        .base<engine::Component>()
        .componentClass()
        .function("Init", &C::Init, {"lt"})
        .function("SetRimLight", &C::SetRimLight, {"rimLightPower", "rimLightTime"})
        .function("AddDebuffInfo", &C::AddDebuffInfo, {"col", "debuffPower", "durationTime", "type"})
        .function("SetAlpha", &C::SetAlpha, {"alpha"})
        .property("mRenderer", &C::mRenderer, &C::mRenderer);
}

}  // namespace quillmoor
