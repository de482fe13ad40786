#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// UIImage with its hit query and hole mask, at its place among the shell's classes; its base
// is the toolkit's image, wherever that is registered.
void registerUIImage(engine::LuaState& lua);
}  // namespace quillmoor
