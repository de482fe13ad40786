#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class, constructible, with its operations as instance members, at its place among the
// shell's classes.
void registerDoTweenHelper(engine::LuaState& lua);
}  // namespace quillmoor
