// CBulletRotate reaches scripts as a class of its own with no members but the component'\''s.
#include "battle/CBulletRotateLua.h"

#include "battle/BattleComponentTypes.h"
#include "battle/CBulletRotate.h"
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"

namespace quillmoor {

void registerCBulletRotate(engine::LuaState& lua) {
    registerBattleComponentTypes();
    using C = CBulletRotate;
    engine::ClassBinder<C>(lua, "CBulletRotate")
        .base<engine::Component>()
        .componentClass();
}

}  // namespace quillmoor
