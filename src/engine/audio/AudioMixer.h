#pragma once
// The mixer: a fixed set of voices, each playing one clip's samples (decoded, or drained from a
// stream buffer that the main thread fills) with its own pitch, left and right gains and loop,
// summed into interleaved stereo float frames at the output rate. The main thread hands it
// commands through a lock-free queue; render() runs on the audio callback thread (or on the
// main thread for the null sink) and publishes each voice's position and end through atomics.
// Nothing here allocates, locks or calls scripts once constructed.
#include "engine/audio/SpscRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Samples of a streamed clip on their way from the main thread to the mixer.
using StreamBuffer = SpscRing<float>;

struct MixerCommand {
    enum class Kind : uint8_t { Start, Stop, Pause, Resume, SetGains, SetPitch, SetLoop, Seek, PauseAll, ResumeAll };
    Kind kind = Kind::Stop;
    int slot = 0;
    uint32_t generation = 0;  // Start: the voice's new generation, published when it ends
    // Start: the clip. Decoded clips give `samples`; streamed ones give `stream` instead.
    const float* samples = nullptr;
    StreamBuffer* stream = nullptr;
    uint32_t frames = 0;
    uint8_t channels = 1;
    int clipRate = 48000;
    uint64_t delayFrames = 0;   // Start: output frames of silence before the clip begins
    float left = 1, right = 1;  // Start, SetGains
    float pitch = 1;            // Start, SetPitch
    bool loop = false;          // Start, SetLoop
    double position = 0;        // Start, Seek: in clip frames
};

class AudioMixer {
public:
    AudioMixer(int outputRate, int voices);

    int outputRate() const { return outputRate_; }
    int voiceCount() const { return int(voices_.size()); }

    // Main thread: false when the queue is full (the caller keeps the command for later).
    bool submit(const MixerCommand& command) { return commands_.push(command); }
    // How many commands render() has carried out, for freeing what they referred to.
    uint64_t commandsDone() const { return commandsDone_.load(std::memory_order_acquire); }

    // Audio thread: carries out the waiting commands, then writes `frames` stereo frames to `out`.
    void render(float* out, size_t frames);

    // Main thread: where a voice is in its clip (frames) and the generation of its last natural end.
    double position(int slot) const { return published_[slot].position.load(std::memory_order_acquire); }
    uint32_t finishedGeneration(int slot) const { return published_[slot].finished.load(std::memory_order_acquire); }
    // The generation of the voice's last start that render() has carried out.
    uint32_t startedGeneration(int slot) const { return published_[slot].started.load(std::memory_order_acquire); }

private:
    struct Voice {
        bool active = false;
        bool paused = false;
        uint32_t generation = 0;
        const float* samples = nullptr;
        StreamBuffer* stream = nullptr;
        size_t frames = 0;
        int channels = 1;
        int clipRate = 48000;
        double step = 1;  // clip frames per output frame
        double position = 0;
        uint64_t delay = 0;
        float left = 1, right = 1;
        bool loop = false;
        // Streamed voices interpolate between the frame they are at and the next one popped.
        float current[2] = {0, 0}, next[2] = {0, 0};
        bool primed = false;
        uint64_t popped = 0;  // frames taken from the stream since the start
    };
    struct Published {
        std::atomic<double> position{0};
        std::atomic<uint32_t> finished{0};
        std::atomic<uint32_t> started{0};
    };

    void apply(const MixerCommand& command);
    void finish(int slot);
    void mixDecoded(Voice& voice, int slot, float* out, size_t frames);
    void mixStreamed(Voice& voice, int slot, float* out, size_t frames);
    bool popStreamFrame(Voice& voice, float* frame);

    int outputRate_;
    bool pausedAll_ = false;
    std::vector<Voice> voices_;
    std::unique_ptr<Published[]> published_;
    SpscRing<MixerCommand> commands_{1024};
    std::atomic<uint64_t> commandsDone_{0};
};

}  // namespace engine
