/*
 * Walks the chunks of a RIFF WAVE image in memory and turns its samples into interleaved floats.
 * The fields of the format chunk decide how the data chunk is read, so it has to come first; the
 * first data chunk met ends the walk and gives the result. Other chunks are stepped over by their
 * size. A refusal sets `error` and returns nothing.
 */
#include "engine/audio/PcmDecoders.h"

#include <cstring>

namespace engine {
namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of `p` matters. The
// top byte is widened first: 0x80 or more shifted left by 24 would not fit an int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::optional<PcmData> decodeWav(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = le32(chunk + 4);
        const size_t body = at + 8;
        // Compared with what is left rather than by adding, so a huge declared size cannot wrap
        // around. The loop condition keeps `body` within the file.
        if (size > bytes.size() - body) {
            error = "truncated chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) + "\"";
            return std::nullopt;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "format chunk too short";
                return std::nullopt;
            }
            const uint8_t* f = bytes.data() + body;
            format = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            bits = le16(f + 14);
            if (format == kFormatExtensible && size >= 26) format = le16(f + 24);  // the sub-format's first word
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data before the format chunk";
                return std::nullopt;
            }
            const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16);
            const bool real = format == kFormatFloat && bits == 32;
            if (!pcm && !real) {
                error =
                    "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
                return std::nullopt;
            }
            if (channels != 1 && channels != 2) {
                error = std::to_string(channels) + " channels (only mono and stereo)";
                return std::nullopt;
            }
            if (rate == 0 || rate > 384000) {
                error = "sample rate " + std::to_string(rate);
                return std::nullopt;
            }
            const size_t frameBytes = size_t(channels) * (bits / 8);
            // An incomplete last frame is dropped: 10 bytes of 16 bit stereo, at 4 bytes a frame,
            // give 2 frames.
            const size_t frames = size / frameBytes;
            if (frames > kMaxDecodedFrames) {
                error = "longer than the decode limit";
                return std::nullopt;
            }
            PcmData pcm_data{channels, int(rate), std::vector<float>(frames * channels)};
            const uint8_t* s = bytes.data() + body;
            for (size_t i = 0; i < pcm_data.samples.size(); ++i) {
                if (bits == 8) {
                    // 8 bit samples are unsigned with silence at 128: 0 becomes -1 and 255 about
                    // 0.992.
                    pcm_data.samples[i] = (float(s[i]) - 128.0f) / 128.0f;
                } else if (bits == 16) {
                    pcm_data.samples[i] = float(int16_t(le16(s + 2 * i))) / 32768.0f;
                } else {
                    const uint32_t word = le32(s + 4 * i);
                    float v;
                    std::memcpy(&v, &word, 4);
                    pcm_data.samples[i] = v == v ? v : 0.0f;  // a NaN would poison the whole mix
                }
            }
            return pcm_data;
        }
        // With a body at 44 and a size of 5, the next chunk starts at 50, not 49.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return std::nullopt;
}

}  // namespace engine
