#pragma once
// Binds CBulletRotate for scripts under its own name.
#include "engine/lua/LuaState.h"

namespace quillmoor {

void registerCBulletRotate(engine::LuaState& lua);

}  // namespace quillmoor
