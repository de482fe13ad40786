#pragma once
// Decoders of whole sound files into interleaved float samples in -1..1. Each refuses a
// truncated or malformed file with the reason in `error` and returns nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct stb_vorbis;

namespace engine {

struct PcmData {
    int channels = 0;            // 1 or 2
    int sampleRate = 0;          // frames per second
    std::vector<float> samples;  // channels x frames, interleaved
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// The longest sound decoded whole, in frames (ten minutes at 48 kHz): a small file declaring a
// huge one costs nothing.
inline constexpr size_t kMaxDecodedFrames = size_t(48000) * 600;

// RIFF WAVE: PCM 8 and 16 bit, IEEE float 32 bit, mono or stereo, any rate.
std::optional<PcmData> decodeWav(std::span<const uint8_t> bytes, std::string& error);
// Ogg Vorbis, mono or stereo.
std::optional<PcmData> decodeOggVorbis(std::span<const uint8_t> bytes, std::string& error);

// An Ogg Vorbis stream decoded piece by piece as it is read, for sounds too long to hold whole.
class OggVorbisStream {
public:
    // Null with the reason when the file is cut short, damaged, or neither mono nor stereo.
    static std::unique_ptr<OggVorbisStream> open(std::vector<uint8_t> bytes, std::string& error);
    ~OggVorbisStream();
    OggVorbisStream(const OggVorbisStream&) = delete;
    OggVorbisStream& operator=(const OggVorbisStream&) = delete;

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // The length its last page gives, in frames; 0 when it gives none.
    size_t declaredFrames() const { return declaredFrames_; }
    // The next frames into `out` (interleaved); how many, 0 at the end.
    size_t read(std::span<float> out);
    void seek(size_t frame);
    // The decoder's error code after a read that stopped early; 0 for none.
    int failure() const;

private:
    OggVorbisStream() = default;
    std::vector<uint8_t> bytes_;
    std::vector<char> arena_;
    stb_vorbis* decoder_ = nullptr;
    int channels_ = 0;
    int sampleRate_ = 0;
    size_t declaredFrames_ = 0;
};

}  // namespace engine
