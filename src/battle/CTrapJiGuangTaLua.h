#pragma once
// Binds CTrapJiGuangTa for scripts under its own name.
#include "engine/lua/LuaState.h"

namespace quillmoor {

void registerCTrapJiGuangTa(engine::LuaState& lua);

}  // namespace quillmoor
