/*
 * Connects the mixer to an SDL output device. After open() succeeds, SDL calls fill() on its own
 * thread for each buffer until the destructor closes the device. Only the mixer's address is
 * handed over, so the mixer must outlive the open device.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioMixer.h"
#include "engine/render/SdlLibrary.h"

#include <algorithm>

namespace engine {
namespace {

void SDLCALL fill(void* user, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    // length is in bytes, and a stereo float frame takes 8 of them: 8192 bytes are 1024 frames.
    const size_t frames = size_t(length) / (2 * sizeof(float));
    mixer->render(out, frames);
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace

AudioDevice::~AudioDevice() {
    std::string ignored;
    // Zero when open() was not called or failed, and then no subsystem is left to quit.
    if (!device_) return;
    const SdlLibrary* sdl = SdlLibrary::open(ignored);
    sdl->CloseAudioDevice(device_);  // waits for a running callback to return
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::open(AudioMixer& mixer, std::string& error) {
    const SdlLibrary* sdl = SdlLibrary::open(error);
    if (!sdl) return false;
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = sdl->GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.outputRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill;
    want.userdata = &mixer;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to the device's own format behind the callback.
    device_ = sdl->OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device_ == 0) {
        error = sdl->GetError();
        // Undone here because the destructor does nothing without a device.
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; the callback starts running from here.
    sdl->PauseAudioDevice(device_, 0);
    return true;
}

}  // namespace engine
