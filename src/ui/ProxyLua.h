#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class and its members, at its place among the shell's classes.
void registerProxy(engine::LuaState& lua);
}
