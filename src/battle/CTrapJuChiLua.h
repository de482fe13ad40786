#pragma once
// Binds CTrapJuChi for scripts under its own name.
#include "engine/lua/LuaState.h"

namespace quillmoor {

void registerCTrapJuChi(engine::LuaState& lua);

}  // namespace quillmoor
