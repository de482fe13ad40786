// Audio sources and the listener for scripts.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/bindings/AudioBindings.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"

#include <optional>

namespace engine {

// Binds both classes in one call, so the first use of either makes both known. Where the script's
// arguments match the C++ method, the method itself is bound; a lambda adapts the others, such as
// play and playDelayed, which both end in AudioSource::play, without and with a delay in seconds.
void registerAudioSources(LuaState& lua) {
    // The clip getter wraps the source's shared pointer in ScriptOwned, as AudioClip's Create
    // does, so a clip reaches scripts in the same form either way.
    ClassBinder<AudioSource>(lua, "AudioSource", "Engine")
        .base<Component>()
        .property(
            "clip", [](AudioSource& s) { return ScriptOwned<AudioClip>{s.clip()}; },
            [](AudioSource& s, const std::shared_ptr<AudioClip>& clip) { s.setClip(clip); })
        .function("play", [](AudioSource& s) { s.play(); })
        .function("playDelayed", [](AudioSource& s, float seconds) { s.play(seconds); }, {"delay"})
        .function("playOneShot",
                  [](AudioSource& s, const std::shared_ptr<AudioClip>& clip, std::optional<float> volumeScale) {
                      // Thrown before the source is touched, so a call without a clip starts
                      // nothing.
                      if (!clip) throw std::invalid_argument("a clip is required");
                      // The optional keeps a missing scale apart from zero: left out it means 1,
                      // while an explicit 0 is passed on as 0.
                      s.playOneShot(clip, volumeScale.value_or(1.0f));
                  },
                  {"clip", "volumeScale"})
        .function("stop", &AudioSource::stop)
        .function("pause", &AudioSource::pause)
        .function("unPause", &AudioSource::unPause)
        .property("isPlaying", &AudioSource::isPlaying)
        .property("time", &AudioSource::time, &AudioSource::setTime)
        .property("loop", &AudioSource::loop, &AudioSource::setLoop)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .property("pitch", &AudioSource::pitch, &AudioSource::setPitch)
        .property("mute", &AudioSource::mute, &AudioSource::setMute)
        .property("panStereo", &AudioSource::panStereo, &AudioSource::setPanStereo)
        .property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::setSpatialBlend)
        .property("priority", &AudioSource::priority, &AudioSource::setPriority)
        .property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::setPlayOnAwake)
        .property("minDistance", &AudioSource::minDistance, &AudioSource::setMinDistance)
        .property("maxDistance", &AudioSource::maxDistance, &AudioSource::setMaxDistance);

    // Volume and pause are static, so scripts set them on the class itself and need no listener
    // instance.
    ClassBinder<AudioListener>(lua, "AudioListener", "Engine")
        .base<Component>()
        .staticProperty(
            "volume", [] { return AudioListener::volume(); }, [](float v) { AudioListener::setVolume(v); })
        .staticProperty(
            "pause", [] { return AudioListener::pause(); }, [](bool p) { AudioListener::setPause(p); });
}

}  // namespace engine
