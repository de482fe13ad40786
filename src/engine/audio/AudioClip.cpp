/*
 * Makes clips in two forms: a whole clip holds its samples, a streamed one only a reader and a
 * position function. loadFromMemory() tells the format by the leading bytes and decodes, or wraps
 * a long Ogg stream in the same callbacks that a script would hand to create(). Streamed clips are
 * then pulled through readStream() and moved by seekStream().
 */
#include "engine/audio/AudioClip.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int frequency, int frames)
    : Object(std::move(name)), channels_(channels), frequency_(frequency), frames_(frames) {}

AudioClip::AudioClip(std::string name, PcmData pcm)
    : AudioClip(std::move(name), pcm.channels, pcm.sampleRate, int(pcm.frames())) {
    // Moved only now, after the delegated constructor has taken the frame count from pcm.
    samples_ = std::move(pcm.samples);
}

float AudioClip::streamAboveSeconds_ = 20;

std::shared_ptr<AudioClip> AudioClip::loadFromMemory(std::span<const uint8_t> bytes, const std::string& name) {
    std::string error;
    std::optional<PcmData> pcm;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        pcm = decodeWav(bytes, error);
    else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        std::shared_ptr<OggVorbisStream> stream = OggVorbisStream::open({bytes.begin(), bytes.end()}, error);
        // At 20 s and 44100 Hz the limit is 882000 frames; a sound of exactly that length is still
        // decoded whole.
        if (stream && stream->declaredFrames() > size_t(double(streamAboveSeconds_) * stream->sampleRate())) {
            const int channels = stream->channels();
            auto read = [stream, channels](std::span<float> out) {
                // read() may return fewer frames than fit, so it is repeated. It counts frames
                // while out counts samples: 1024 stereo frames move got on by 2048.
                for (size_t got = 0; got < out.size();) {
                    const size_t frames = stream->read(out.subspan(got));
                    if (frames == 0) break;  // the end: the rest stays silent
                    got += frames * size_t(channels);
                }
            };
            // Both callbacks share ownership of the stream, which keeps the decoder alive as long
            // as the clip holds them.
            return create(name, int(stream->declaredFrames()), channels, stream->sampleRate(), true, read,
                          [stream](int frame) { stream->seek(size_t(frame)); });
        }
        if (stream) pcm = decodeOggVorbis(bytes, error);
    } else
        error = "neither a WAV nor an Ogg Vorbis file";
    if (!pcm) {
        log::error("audio clip \"{}\": {}", name, error);
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, std::move(*pcm));
}

std::shared_ptr<AudioClip> AudioClip::create(std::string name, int frames, int channels, int frequency, bool stream,
                                             SampleReader reader, PositionSetter setPosition) {
    // The upper limit holds only for clips kept whole, whose samples are all allocated below.
    if (frames <= 0 || (!stream && size_t(frames) > kMaxDecodedFrames))
        throw std::invalid_argument("length " + std::to_string(frames) + " out of range");
    if (channels != 1 && channels != 2) throw std::invalid_argument(std::to_string(channels) + " channels (1 or 2)");
    if (frequency <= 0 || frequency > 384000) throw std::invalid_argument("frequency " + std::to_string(frequency));
    if (stream && !reader) throw std::invalid_argument("a streamed clip needs a sample reader");
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, frequency, frames));
    clip->streamed_ = stream;
    clip->reader_ = std::move(reader);
    clip->setPosition_ = std::move(setPosition);
    if (!stream) {
        clip->samples_.assign(size_t(frames) * channels, 0.0f);
        // Read in pieces, as a streamed clip is, so the reader sees the same calls either way.
        constexpr size_t kPiece = 4096;
        if (clip->setPosition_) clip->setPosition_(0);
        // Pieces are counted in samples, not frames: 5000 stereo frames are 10000 samples, read as
        // 4096, 4096 and 1808. Without a reader the clip stays silent.
        if (clip->reader_)
            for (size_t at = 0; at < clip->samples_.size(); at += kPiece)
                clip->reader_(
                    std::span<float>(clip->samples_).subspan(at, std::min(kPiece, clip->samples_.size() - at)));
    }
    return clip;
}

void AudioClip::readStream(std::span<float> out) const {
    // Cleared first, so that whatever a reader leaves unfilled, as at the end of an Ogg stream,
    // plays as silence.
    std::fill(out.begin(), out.end(), 0.0f);
    if (reader_) reader_(out);
}

void AudioClip::seekStream(int frame) const {
    if (setPosition_) setPosition_(frame);
}

}  // namespace engine
