#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class CMonsterConfigData: CMonsterConfigData.New() and its fields, all read and written.
void registerCMonsterConfigData(engine::LuaState& lua);
}  // namespace quillmoor
