/*
 * Declares the CGameUtil binding step; LuaState is only forward-declared, sparing includers its
 * header.
 */
#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
void registerCGameUtil(engine::LuaState& lua);
}
