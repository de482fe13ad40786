#pragma once
// Binds CUnitComponent for scripts under its own name.
#include "engine/lua/LuaState.h"

namespace quillmoor {

void registerCUnitComponent(engine::LuaState& lua);

}  // namespace quillmoor
