/*
 * Fills two process-wide tables: the asset loaders, looked up by file extension, and the component
 * registry, where each field name of a template is paired with the getter and setter that reach
 * it.
 */
#include "engine/audio/AudioAssets.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/ComponentRegistry.h"

#include <stdexcept>

namespace engine {

void registerAudioTypes() {
    // A plain flag without a lock, so two threads must not make the first call together.
    static bool done = false;
    if (done) return;
    done = true;
    AssetFactory clip = [](const std::string& name, std::string bytes) -> std::shared_ptr<Object> {
        auto loaded = AudioClip::loadFromMemory(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), name);
        // loadFromMemory() reports a failure as null; thrown from here, it reaches callers such as
        // Resources::loadFile() with a message.
        if (!loaded) throw std::runtime_error("not a sound this build can read");
        return loaded;
    };
    // One factory serves both extensions because the content decides the format: Ogg data named
    // ".wav" still loads.
    for (const char* extension : {".wav", ".ogg"}) AssetLoaders::add(extension, "AudioClip", clip);

    auto& r = ComponentRegistry::instance();
    r.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clipName, &AudioSource::setClipName)
        .field("volume", &AudioSource::volume, &AudioSource::setVolume)
        .field("pitch", &AudioSource::pitch, &AudioSource::setPitch)
        .field("loop", &AudioSource::loop, &AudioSource::setLoop)
        .field("mute", &AudioSource::mute, &AudioSource::setMute)
        .field("panStereo", &AudioSource::panStereo, &AudioSource::setPanStereo)
        .field("spatialBlend", &AudioSource::spatialBlend, &AudioSource::setSpatialBlend)
        .field("priority", &AudioSource::priority, &AudioSource::setPriority)
        .field("playOnAwake", &AudioSource::playOnAwake, &AudioSource::setPlayOnAwake)
        .field("minDistance", &AudioSource::minDistance, &AudioSource::setMinDistance)
        .field("maxDistance", &AudioSource::maxDistance, &AudioSource::setMaxDistance);
    r.add<AudioListener>("AudioListener");
}

}  // namespace engine
