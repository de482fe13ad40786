#include "engine/audio/AudioListener.h"

#include <algorithm>

namespace engine {
namespace {
// Never destroyed: what an engine in static storage owns still leaves this list at exit,
// whatever the order of static destruction.
std::vector<AudioListener*>& enabledListeners() {
    static auto* listeners = new std::vector<AudioListener*>;
    return *listeners;
}
float masterVolume = 1;
bool pausedAll = false;
}  // namespace

AudioListener::AudioListener() = default;

AudioListener::~AudioListener() {
    if (listed_) std::erase(enabledListeners(), this);
}

float AudioListener::volume() { return masterVolume; }
void AudioListener::setVolume(float volume) { masterVolume = std::clamp(volume, 0.0f, 1.0f); }
bool AudioListener::pause() { return pausedAll; }
void AudioListener::setPause(bool paused) { pausedAll = paused; }

AudioListener* AudioListener::active() { return enabledListeners().empty() ? nullptr : enabledListeners().front(); }

void AudioListener::onEnable() {
    if (!listed_) enabledListeners().push_back(this);
    listed_ = true;
}

void AudioListener::onDisable() {
    std::erase(enabledListeners(), this);
    listed_ = false;
}

}  // namespace engine
