/*
 * Declares the ByteBuffer registration; a forward declaration of LuaState suffices.
 */
#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
void registerByteBuffer(engine::LuaState& lua);
}
