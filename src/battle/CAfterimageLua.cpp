// What scripts see of CAfterimage: its three settings (read and written).
#include "battle/CAfterimageLua.h"

#include "battle/BattleComponentTypes.h"
#include "battle/CAfterimage.h"
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"

namespace quillmoor {

void registerCAfterimage(engine::LuaState& lua) {
    registerBattleComponentTypes();
    using C = CAfterimage;
    engine::ClassBinder<C>(lua, "CAfterimage")
        .base<engine::Component>()
        .componentClass()
        .property("isValid", &C::isValid, &C::isValid)
        .property("interval", &C::interval, &C::interval)
        .property("lifeCycle", &C::lifeCycle, &C::lifeCycle);
}

}  // namespace quillmoor
