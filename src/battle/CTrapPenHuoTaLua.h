#pragma once
// Binds CTrapPenHuoTa for scripts under its own name.
#include "engine/lua/LuaState.h"

namespace quillmoor {

void registerCTrapPenHuoTa(engine::LuaState& lua);

}  // namespace quillmoor
