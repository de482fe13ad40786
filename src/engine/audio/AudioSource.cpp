/*
 * Turns a sound component's settings into voices on the current AudioSystem and keeps their gains
 * up to date. play() holds one main voice, while playOneShot() adds others to a list; stopping and
 * pausing reach both, but time, pitch and loop changes reach the main voice alone. Enabled sources
 * sit in a process-wide list that updateAll() walks, so a change of volume, mute, pan or place is
 * heard at the next pass, not at once.
 */
#include "engine/audio/AudioSource.h"

#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/base/Log.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Never destroyed: what an engine in static storage owns still leaves this list at exit,
// whatever the order of static destruction.
std::vector<AudioSource*>& enabledSources() {
    static auto* sources = new std::vector<AudioSource*>;
    return *sources;
}

// The error is logged once per process, however many sounds are tried. Calls that only act on
// existing voices ask AudioSystem::current() directly and stay quiet.
AudioSystem* runningSystem() {
    AudioSystem* system = AudioSystem::current();
    static bool told = false;
    if (!system && !told) {
        told = true;
        log::error("no audio system is running: sources stay silent");
    }
    return system;
}

}  // namespace

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
    // Leaves the list even if onDisable() never ran, since updateAll() would otherwise follow a
    // dangling pointer.
    if (listed_) std::erase(enabledSources(), this);
}

// Returns a reference to the one shared loader, so assigning to it changes the lookup for every
// source.
AudioSource::ClipLoader& AudioSource::clipLoader() {
    static ClipLoader loader = [](const std::string& name) -> std::shared_ptr<AudioClip> {
        // A bundle that has the name but yields no audio clip does not end the search.
        for (const auto& bundle : AssetBundle::loadedBundles())
            if (bundle->contains(name))
                if (auto clip = bundle->loadAsset<AudioClip>(name)) return clip;
        return nullptr;
    };
    return loader;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves it playing.
    if (clip != clip_) {
        if (AudioSystem* system = AudioSystem::current()) system->stop(voice_);
        voice_ = {};
    }
    clip_ = std::move(clip);
    clipName_.clear();
}

void AudioSource::setClipName(std::string name) {
    auto clip = name.empty() ? nullptr : clipLoader()(name);
    if (!name.empty() && !clip) log::error("AudioSource: no audio clip \"{}\"", name);
    setClip(std::move(clip));
    // Stored last, because setClip() clears the name. A name that found no clip is kept too, with
    // the clip left null.
    clipName_ = std::move(name);
}

void AudioSource::setVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }
void AudioSource::setPanStereo(float pan) { panStereo_ = std::clamp(pan, -1.0f, 1.0f); }
void AudioSource::setSpatialBlend(float blend) { spatialBlend_ = std::clamp(blend, 0.0f, 1.0f); }
void AudioSource::setPriority(int priority) { priority_ = std::clamp(priority, 0, 256); }
void AudioSource::setMinDistance(float d) { minDistance_ = std::max(0.0f, d); }
void AudioSource::setMaxDistance(float d) { maxDistance_ = std::max(0.0f, d); }

// One-shots already sounding keep the pitch they started with.
void AudioSource::setPitch(float p) {
    pitch_ = std::clamp(p, 0.0f, 3.0f);
    if (AudioSystem* system = AudioSystem::current()) system->setPitch(voice_, pitch_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (AudioSystem* system = AudioSystem::current()) system->setLoop(voice_, loop_);
}

void AudioSource::gains(float volumeScale, float& left, float& right) const {
    float gain = volume_ * volumeScale * AudioListener::volume();
    if (mute_) gain = 0;
    float pan = panStereo_;
    if (spatialBlend_ > 0) {
        float attenuation = 1, direction = 0;
        const AudioListener* listener = AudioListener::active();
        if (listener && transform() && listener->transform()) {
            const Vector3 offset = transform()->position() - listener->transform()->position();
            const float distance = offset.magnitude();
            // Keeps the clamp's bounds in order when the maximum distance is set below the
            // minimum.
            const float far = std::max(maxDistance_, minDistance_);
            const float clamped = std::clamp(distance, minDistance_, far);
            // With a minimum of 1 and a maximum of 500, distance 4 gives 0.25 and distance 1000 is
            // held at 0.002. The test avoids dividing by zero when minimum and distance are both
            // 0.
            attenuation = clamped > 0 ? minDistance_ / clamped : 1.0f;
            // A source straight to the listener's right gives 1, one straight ahead 0. At almost
            // no distance there is no direction, so it stays centred.
            if (distance > 1e-6f) direction = listener->transform()->inverseTransformDirection(offset).x / distance;
        }
        // At blend 0.5 and attenuation 0.25 the factor is 0.5 + 0.125 = 0.625. Without a listener
        // the attenuation stays 1.
        gain *= (1 - spatialBlend_) + spatialBlend_ * attenuation;
        pan = (1 - spatialBlend_) * pan + spatialBlend_ * direction;
    }
    // A balance: the far side fades, the near side keeps its level, so centred sounds are
    // heard at their volume on both sides.
    left = gain * (pan > 0 ? 1 - pan : 1);
    // Pan 0.5 gives left half the gain and right all of it.
    right = gain * (pan < 0 ? 1 + pan : 1);
}

void AudioSource::play(double delaySeconds) {
    AudioSystem* system = runningSystem();
    if (!system) return;
    // A second play() restarts the sound instead of layering it, and stops the old voice even when
    // no clip is set. One-shots go on.
    system->stop(voice_);
    voice_ = {};
    if (!clip_) return;
    VoiceStart start;
    start.clip = clip_;
    gains(1, start.left, start.right);
    start.pitch = pitch_;
    start.loop = loop_;
    start.delaySeconds = std::max(0.0, delaySeconds);
    start.priority = priority_;
    voice_ = system->start(start);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    AudioSystem* system = runningSystem();
    if (!system || !clip) return;
    VoiceStart start;
    start.clip = std::move(clip);
    volumeScale = std::max(0.0f, volumeScale);
    gains(volumeScale, start.left, start.right);
    start.pitch = pitch_;
    start.priority = priority_;
    // Ended one-shots are dropped here, which keeps the list from growing with every shot.
    std::erase_if(oneShots_, [system](const OneShot& o) { return !system->isPlaying(o.voice); });
    // The scale is kept with the voice so that refresh() can work out its gains anew; a start that
    // got no voice is not recorded.
    if (VoiceHandle voice = system->start(start)) oneShots_.push_back({voice, volumeScale});
}

void AudioSource::stop() {
    AudioSystem* system = AudioSystem::current();
    if (!system) return;
    system->stop(voice_);
    voice_ = {};
    for (const OneShot& o : oneShots_) system->stop(o.voice);
    oneShots_.clear();
}

void AudioSource::pause() {
    if (AudioSystem* system = AudioSystem::current()) {
        system->pause(voice_);
        for (const OneShot& o : oneShots_) system->pause(o.voice);
    }
}

void AudioSource::unPause() {
    if (AudioSystem* system = AudioSystem::current()) {
        system->resume(voice_);
        for (const OneShot& o : oneShots_) system->resume(o.voice);
    }
}

bool AudioSource::isPlaying() const {
    const AudioSystem* system = AudioSystem::current();
    return system && system->isPlaying(voice_);
}

float AudioSource::time() const {
    const AudioSystem* system = AudioSystem::current();
    return system ? float(system->time(voice_)) : 0.0f;
}

void AudioSource::setTime(float seconds) {
    // Seeking a streamed clip restarts it on a new voice, so the returned handle has to replace
    // the old one.
    if (AudioSystem* system = AudioSystem::current()) voice_ = system->seek(voice_, std::max(0.0f, seconds));
}

void AudioSource::refresh(AudioSystem& system) {
    float left, right;
    if (system.isPlaying(voice_)) {
        gains(1, left, right);
        system.setGains(voice_, left, right);
    }
    // Ended one-shots need no check, as setGains() ignores a handle whose voice is gone.
    for (const OneShot& o : oneShots_) {
        gains(o.volumeScale, left, right);
        system.setGains(o.voice, left, right);
    }
}

void AudioSource::updateAll(AudioSystem& system) {
    for (AudioSource* source : enabledSources()) source->refresh(system);
}

void AudioSource::onEnable() {
    if (!listed_) enabledSources().push_back(this);
    listed_ = true;
    // Applies on each enable, not just the first: onDisable() stops the sound, and enabling starts
    // it from the beginning.
    if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() {
    std::erase(enabledSources(), this);
    listed_ = false;
    stop();
}

void AudioSource::onDestroy() { stop(); }

}  // namespace engine
