#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class and its members, at its place among the shell's classes, with UIList.Item,
// UIList.Direction and UIList.Align.
void registerUIList(engine::LuaState& lua);
}  // namespace quillmoor
