/*
 * Declares the Colors binding step; includers need no Lua headers for it.
 */
#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
void registerColors(engine::LuaState& lua);
}
