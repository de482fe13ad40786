#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The monster's component type with its fields, for templates and addComponent by name; once.
void registerCMonsterUnitType();
// The class CMonsterUnit (on the agent base Engine.Agent), and its component type.
void registerCMonsterUnit(engine::LuaState& lua);
}  // namespace quillmoor
