// Audio clips for scripts: what a clip is (length, frames, channels, frequency) and clips made
// by a script, whose sample reader fills a table of numbers in place, data[1] .. data[#data]
// (channels interleaved, -1..1), and whose position function is told the frame playback goes
// on from. Both are called on the main thread only; a script error inside is logged and the
// samples it did not write stay silent.
#include "engine/audio/AudioClip.h"
#include "engine/audio/bindings/AudioBindings.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"

#include <stdexcept>

namespace engine {
namespace {

AudioClip::SampleReader scriptReader(LuaFunction function) {
    if (!function.isSet()) return {};
    return [function = std::move(function)](std::span<float> samples) {
        lua_State* L = function.state();
        if (!L) return;  // the script's state is gone: silence
        const int top = lua_gettop(L);
        function.push(L);
        lua_createtable(L, int(samples.size()), 0);
        for (size_t i = 0; i < samples.size(); ++i) {
            lua_pushnumber(L, 0);
            lua_rawseti(L, -2, int(i + 1));
        }
        lua_pushvalue(L, -1);
        lua_insert(L, top + 1);  // keep the table below the call
        try {
            LuaState::protectedCall(L, 1, 0);
            for (size_t i = 0; i < samples.size(); ++i) {
                lua_rawgeti(L, top + 1, int(i + 1));
                samples[i] = lua_isnumber(L, -1) ? float(lua_tonumber(L, -1)) : 0.0f;
                lua_pop(L, 1);
            }
        } catch (const std::exception& e) {
            log::error(e.what());
        }
        lua_settop(L, top);
    };
}

}  // namespace

void registerAudioClips(LuaState& lua) {
    ClassBinder<AudioClip>(lua, "AudioClip", "Engine")
        .base<Object>()
        .staticFunction(
            "Create",
            [](const std::string& name, int lengthSamples, int channels, int frequency, bool stream, LuaFunction reader,
               std::function<void(int)> setPosition) {
                return ScriptOwned<AudioClip>{AudioClip::create(name, lengthSamples, channels, frequency, stream,
                                                                scriptReader(std::move(reader)),
                                                                std::move(setPosition))};
            },
            {"name", "lengthSamples", "channels", "frequency", "stream", "pcmReaderCallback", "pcmSetPositionCallback"})
        .property("length", &AudioClip::length)
        .property("samples", &AudioClip::frames)
        .property("channels", &AudioClip::channels)
        .property("frequency", &AudioClip::frequency);
}

}  // namespace engine
