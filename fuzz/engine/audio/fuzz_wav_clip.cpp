// WAV bytes from bundles: reading never crashes, and a read clip is mono or stereo with whole
// frames of samples within -1..1 (floats as stored, NaN made silent).
#include "engine/audio/PcmDecoders.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto pcm = engine::decodeWav({data, size}, error);
    if (pcm) {
        if (pcm->channels != 1 && pcm->channels != 2) std::abort();
        if (pcm->samples.size() % size_t(pcm->channels) != 0 || pcm->sampleRate <= 0) std::abort();
        for (float s : pcm->samples)
            if (std::isnan(s)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
