#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class (and its component type, so that scripts can find it on objects by name), at its
// place among the shell's classes.
void registerCDelayCallBack(engine::LuaState& lua);
}
