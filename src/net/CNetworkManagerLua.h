/*
 * Declares the CNetworkManager registration, needing LuaState only by reference.
 */
#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
void registerCNetworkManager(engine::LuaState& lua);
}
