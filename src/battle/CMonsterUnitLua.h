#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class CMonsterUnit (on the agent base Engine.Agent), and the battle's component types.
void registerCMonsterUnit(engine::LuaState& lua);
}  // namespace quillmoor
