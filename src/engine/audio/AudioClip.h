#pragma once
// A sound: samples decoded whole from a WAV or Ogg Vorbis file, or made by a script. A script's
// clip reads its samples through a sample-reader function and is told where playback moves
// through a position function; both run on the main thread only. A script clip that is not
// streamed is read whole when it is made; a streamed one is read on the main thread a little
// ahead of playback into a buffer that the mixer drains (see AudioSystem); having one reader, it
// plays on one voice at a time.
#include "engine/audio/PcmDecoders.h"
#include "engine/scene/Object.h"

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace engine {

class AudioClip : public Object {
public:
    // Fills `samples` (channels x frames, interleaved) with the next samples.
    using SampleReader = std::function<void(std::span<float> samples)>;
    // Told the frame playback continues from.
    using PositionSetter = std::function<void(int frame)>;

    AudioClip(std::string name, PcmData pcm);
    // Null, with a log line naming `name` and the reason, when the bytes are no sound this build
    // reads (by content: RIFF WAVE or Ogg Vorbis). Ogg Vorbis sounds longer than
    // streamAboveSeconds() are decoded as they play (on the main thread, a little ahead).
    static std::shared_ptr<AudioClip> loadFromMemory(std::span<const uint8_t> bytes, const std::string& name);
    // A process-wide setting (20 s unless set); set it at start, before loading.
    static float streamAboveSeconds() { return streamAboveSeconds_; }
    static void setStreamAboveSeconds(float seconds) { streamAboveSeconds_ = seconds; }
    // A clip of `frames` frames made by a script. Not streamed: the reader is called now, on the
    // calling (main) thread, for the whole clip. Streamed: it is called as playback needs samples.
    // Throws std::invalid_argument for a length, channel count or rate out of range.
    static std::shared_ptr<AudioClip> create(std::string name, int frames, int channels, int frequency, bool stream,
                                             SampleReader reader, PositionSetter setPosition);

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int frames() const { return frames_; }
    float length() const { return float(frames_) / float(frequency_); }
    bool streamed() const { return streamed_; }
    // The decoded samples (empty for a streamed clip).
    const std::vector<float>& samples() const { return samples_; }

    // Streamed clips, main thread: the next `out.size()` samples from the reader, and the seek.
    void readStream(std::span<float> out) const;
    void seekStream(int frame) const;

private:
    static float streamAboveSeconds_;
    AudioClip(std::string name, int channels, int frequency, int frames);
    int channels_;
    int frequency_;
    int frames_;
    bool streamed_ = false;
    std::vector<float> samples_;
    SampleReader reader_;
    PositionSetter setPosition_;
};

}  // namespace engine
