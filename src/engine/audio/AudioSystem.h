#pragma once
// The main thread's side of sound: hands out the mixer's voices (taking the least important
// one when all are busy), keeps the clips they play alive until the mixer is done with them,
// fills the buffers of streamed script clips ahead of playback, and once a frame brings every
// source's gains up to date with the listener. Its output is the sound card (opened when the
// first voice starts; a device that does not open leaves the null sink, with one log line) or
// the null sink, which runs the same mixer on the main thread by the frame's real time and
// throws the sound away, so that playing state and times behave alike without a sound card.
#include "engine/audio/AudioMixer.h"

#include <deque>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioDevice;
class Engine;

// A voice as its owner knows it: a slot and the generation of that slot's use.
struct VoiceHandle {
    int slot = -1;
    uint32_t generation = 0;
    explicit operator bool() const { return slot >= 0; }
};

struct VoiceStart {
    std::shared_ptr<AudioClip> clip;
    float left = 1, right = 1;
    float pitch = 1;
    bool loop = false;
    double delaySeconds = 0;
    double startSeconds = 0;  // where in the clip
    int priority = 128;       // 0 most important, 256 least
};

class AudioSystem {
public:
    enum class Output { Null, Device };
    static constexpr int kOutputRate = 48000;
    static constexpr int kVoices = 32;

    // Attached: updates after every frame's late update of `engine`. One per engine; the most
    // recent one is current().
    AudioSystem(Engine& engine, Output output);
    // Detached, with the null sink: advanced only by update() (tests, tools).
    explicit AudioSystem(int voices = kVoices);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* current();

    // A voice playing the clip, or an empty handle when every voice is busy with sounds at least
    // as important, or the clip has no samples.
    VoiceHandle start(const VoiceStart& start);
    void stop(VoiceHandle voice);
    void pause(VoiceHandle voice);
    void resume(VoiceHandle voice);
    void setGains(VoiceHandle voice, float left, float right);
    void setPitch(VoiceHandle voice, float pitch);
    void setLoop(VoiceHandle voice, bool loop);
    // The same voice, or for a streamed clip the voice that replaces it (a stream starts again
    // from the new place).
    VoiceHandle seek(VoiceHandle voice, double seconds);
    // Playing: started, not stopped and not at its end (paused voices and delayed ones count).
    bool isPlaying(VoiceHandle voice) const;
    // Seconds into the clip.
    double time(VoiceHandle voice) const;

    // The sources' gains, the streams, the waiting commands; with the null sink, the mixer
    // advances by `realSeconds`.
    void update(double realSeconds);

    // Voices playing now (one-shots included).
    int playingVoices() const;
    bool usesDevice() const { return device_ != nullptr; }
    const AudioMixer& mixer() const { return mixer_; }

private:
    struct Slot {
        uint32_t generation = 0;
        bool busy = false;
        bool paused = false;
        int priority = 128;
        bool loop = false;
        float left = 1, right = 1, pitch = 1;
        double startFrame = 0;
        std::shared_ptr<AudioClip> clip;
        std::shared_ptr<StreamBuffer> stream;
        int streamFrame = 0;  // the next frame the stream's reader gives
    };
    struct Retired {
        uint64_t afterCommand;  // free once the mixer has carried out this many commands
        std::shared_ptr<AudioClip> clip;
        std::shared_ptr<StreamBuffer> stream;
    };
    Slot* find(VoiceHandle voice);
    const Slot* find(VoiceHandle voice) const;
    void send(const MixerCommand& command);
    void flush();
    void release(int slot);
    void fillStream(Slot& slot);
    void openDeviceOnce();

    AudioMixer mixer_;
    Engine* engine_ = nullptr;
    int handler_ = 0;
    Output output_ = Output::Null;
    bool deviceTried_ = false;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Slot> slots_;
    std::deque<MixerCommand> waiting_;  // when the mixer's queue was full
    uint64_t submitted_ = 0;
    std::vector<Retired> retired_;
    std::vector<float> scratch_;
    double owedFrames_ = 0;  // the null sink's fraction of a frame carried to the next update
    bool pausedAll_ = false;
};

}  // namespace engine
