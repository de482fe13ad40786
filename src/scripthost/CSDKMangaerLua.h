/*
 * Declares the registration that exposes CSDKMangaer's static functions to scripts.
 */
#pragma once
namespace engine {
class LuaState;
}

namespace quillmoor {
void registerCSDKMangaer(engine::LuaState& lua);
}
