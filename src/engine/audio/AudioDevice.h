#pragma once
// The sound card, through SDL2's audio device: 48 kHz float stereo, whose callback thread runs
// the mixer. SDL is loaded when the device is first opened, so a run that plays nothing loads
// no sound library. SDL_AUDIODRIVER=dummy gives a device without a sound card.
#include <string>

namespace engine {

class AudioMixer;

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Starts the callback thread feeding `mixer` (which must outlive the device); false with the
    // reason in `error` when no device opens.
    bool open(AudioMixer& mixer, std::string& error);
    bool isOpen() const { return device_ != 0; }

private:
    unsigned device_ = 0;
};

}  // namespace engine
