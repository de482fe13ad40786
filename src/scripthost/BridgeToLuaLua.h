#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class (constructible, without state) and its static operations, at its place among the
// shell's classes.
void registerBridgeToLua(engine::LuaState& lua);
}  // namespace quillmoor
