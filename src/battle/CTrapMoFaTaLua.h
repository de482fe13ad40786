#pragma once
// Binds CTrapMoFaTa for scripts under its own name.
#include "engine/lua/LuaState.h"

namespace quillmoor {

void registerCTrapMoFaTa(engine::LuaState& lua);

}  // namespace quillmoor
