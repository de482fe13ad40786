// The one place stb_vorbis is compiled, with our flags (so that fuzzing builds instrument it);
// its own warnings are silenced for this file in CMakeLists.txt.
#include "engine/audio/PcmDecoders.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace engine {
namespace {

// The decoder plays a stream cut short up to the cut without saying so; the pages tell: each
// must lie whole within the file, and the last must end the stream. The packets of a page are
// told by its lacing values (a value below 255 ends a packet); the second packet of the stream,
// its comments, is handed back.
bool checkPages(std::span<const uint8_t> bytes, std::vector<uint8_t>& comments, std::string& error) {
    constexpr size_t kHeader = 27;
    constexpr uint8_t kEndOfStream = 4;
    size_t at = 0;
    uint8_t lastFlags = 0;
    int packet = 0;  // the index of the packet being read
    while (at < bytes.size()) {
        if (bytes.size() - at < kHeader || std::memcmp(bytes.data() + at, "OggS", 4) != 0) {
            error = "cut short or damaged at byte " + std::to_string(at);
            return false;
        }
        const size_t segments = bytes[at + 26];
        if (bytes.size() - at - kHeader < segments) {
            error = "cut short in a page header";
            return false;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += bytes[at + kHeader + i];
        const size_t end = at + kHeader + segments + body;
        if (end > bytes.size()) {
            error = "cut short in a page";
            return false;
        }
        size_t data = at + kHeader + segments;
        for (size_t i = 0; i < segments && packet <= 1; ++i) {
            const uint8_t lace = bytes[at + kHeader + i];
            if (packet == 1)
                comments.insert(comments.end(), bytes.begin() + long(data), bytes.begin() + long(data + lace));
            data += lace;
            if (lace < 255) ++packet;
        }
        lastFlags = bytes[at + 5];
        at = end;
    }
    if (!(lastFlags & kEndOfStream)) {
        error = "cut short: the stream's last page is missing";
        return false;
    }
    return true;
}

// The comment packet's lengths, each within the packet: the decoder trusts them when it sizes
// its memory.
bool commentsWhole(const std::vector<uint8_t>& p) {
    constexpr size_t kStart = 7;  // packet type and "vorbis"
    size_t at = kStart;
    auto read32 = [&](uint32_t& v) {
        if (p.size() - at < 4) return false;
        v = p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24;
        at += 4;
        return true;
    };
    if (p.size() < kStart) return false;
    uint32_t length = 0, count = 0;
    if (!read32(length) || length > p.size() - at) return false;
    at += length;
    if (!read32(count) || count > (p.size() - at) / 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!read32(length) || length > p.size() - at) return false;
        at += length;
    }
    return true;
}

}  // namespace

std::unique_ptr<OggVorbisStream> OggVorbisStream::open(std::vector<uint8_t> bytes, std::string& error) {
    if (bytes.size() > size_t(INT32_MAX)) {
        error = "file too large";
        return nullptr;
    }
    std::vector<uint8_t> comments;
    if (!checkPages(bytes, comments, error)) return nullptr;
    if (!commentsWhole(comments)) {
        error = "damaged comment header";
        return nullptr;
    }
    std::unique_ptr<OggVorbisStream> stream(new OggVorbisStream);
    stream->bytes_ = std::move(bytes);
    // The decoder works in memory of ours: it leaks some of its own when a damaged header makes
    // it give up, and an arena cannot leak. A stream that needs more gets a larger one.
    int code = 0;
    for (size_t size = 256 * 1024; size <= 16 * 1024 * 1024; size *= 2) {
        stream->arena_.assign(size, 0);
        const stb_vorbis_alloc alloc{stream->arena_.data(), int(stream->arena_.size())};
        stream->decoder_ = stb_vorbis_open_memory(stream->bytes_.data(), int(stream->bytes_.size()), &code, &alloc);
        if (stream->decoder_ || code != VORBIS_outofmem) break;
    }
    if (!stream->decoder_) {
        error = "not an Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(stream->decoder_);
    if (info.channels != 1 && info.channels != 2) {
        error = std::to_string(info.channels) + " channels (only mono and stereo)";
        return nullptr;
    }
    if (info.sample_rate == 0 || info.sample_rate > 384000) {
        error = "sample rate " + std::to_string(info.sample_rate);
        return nullptr;
    }
    stream->channels_ = info.channels;
    stream->sampleRate_ = int(info.sample_rate);
    stream->declaredFrames_ = stb_vorbis_stream_length_in_samples(stream->decoder_);
    stb_vorbis_seek_start(stream->decoder_);
    return stream;
}

OggVorbisStream::~OggVorbisStream() {
    if (decoder_) stb_vorbis_close(decoder_);
}

size_t OggVorbisStream::read(std::span<float> out) {
    const int frames = stb_vorbis_get_samples_float_interleaved(decoder_, channels_, out.data(), int(out.size()));
    return frames > 0 ? size_t(frames) : 0;
}

void OggVorbisStream::seek(size_t frame) { stb_vorbis_seek(decoder_, unsigned(frame)); }

int OggVorbisStream::failure() const { return stb_vorbis_get_error(decoder_); }

std::optional<PcmData> decodeOggVorbis(std::span<const uint8_t> bytes, std::string& error) {
    auto stream = OggVorbisStream::open(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
    if (!stream) return std::nullopt;
    PcmData pcm{stream->channels(), stream->sampleRate(), {}};
    float buffer[4096];
    for (;;) {
        const size_t frames = stream->read(buffer);
        if (frames == 0) break;
        pcm.samples.insert(pcm.samples.end(), buffer, buffer + frames * size_t(pcm.channels));
        if (pcm.frames() > kMaxDecodedFrames) {
            error = "longer than the decode limit";
            return std::nullopt;
        }
    }
    const int failure = stream->failure();
    if (pcm.samples.empty()) {
        error = "no audio could be decoded (decoder error " + std::to_string(failure) + ")";
        return std::nullopt;
    }
    if (failure != VORBIS__no_error && failure != VORBIS_need_more_data) {
        error = "damaged stream (decoder error " + std::to_string(failure) + ")";
        return std::nullopt;
    }
    return pcm;
}

}  // namespace engine
