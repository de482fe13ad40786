#pragma once
// Decoders of whole sound files into interleaved float samples in -1..1. Each refuses a
// truncated or malformed file with the reason in `error` and returns nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

}  // namespace engine
