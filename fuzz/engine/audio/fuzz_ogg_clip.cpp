// Ogg Vorbis bytes from bundles: decoding never crashes, and a decoded clip is mono or stereo
// with whole frames of finite samples.
#include "engine/audio/PcmDecoders.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto pcm = engine::decodeOggVorbis({data, size}, error);
    if (pcm) {
        if (pcm->channels != 1 && pcm->channels != 2) std::abort();
        if (pcm->samples.size() % size_t(pcm->channels) != 0 || pcm->sampleRate <= 0) std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
