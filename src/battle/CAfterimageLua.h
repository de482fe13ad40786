#pragma once
// Binds CAfterimage for scripts under its own name.
#include "engine/lua/LuaState.h"

namespace quillmoor {

void registerCAfterimage(engine::LuaState& lua);

}  // namespace quillmoor
