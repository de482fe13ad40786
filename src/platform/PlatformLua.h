#pragma once
// What scripts see of the platform services bridge, one register function a class.
namespace engine {
class LuaState;
}

namespace quillmoor {
void registerCUMengSDK(engine::LuaState& lua);
void registerCTarnwickSDK(engine::LuaState& lua);
void registerCAppsFlyerSDK(engine::LuaState& lua);
}  // namespace quillmoor
