#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class with its members and its enumeration ClickEffect.Type, at its place among the
// shell's classes.
void registerClickEffect(engine::LuaState& lua);
}  // namespace quillmoor
