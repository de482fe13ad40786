/*
 * Declares the step that binds Engine.Handheld, with LuaState only forward-declared.
 */
#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
void registerHandheld(engine::LuaState& lua);
}
