#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
// The class and its members, at its place among the shell's classes.
void registerUIRichText(engine::LuaState& lua);
// Its base class's members; after the engine's UI types are bound.
void linkUIRichTextBase(engine::LuaState& lua);
}
