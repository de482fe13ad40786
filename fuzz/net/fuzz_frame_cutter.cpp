// The frame cutter over random bytes fed in random splits must give the same frames as one read,
// or fail in the same place (before the same frames).
#include "net/FrameCutter.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

using quillmoor::ByteBuffer;
using quillmoor::FrameCutter;
using quillmoor::FramingError;

namespace {

struct Outcome {
    std::vector<std::vector<uint8_t>> frames;
    bool failed = false;
};

void collect(std::vector<ByteBuffer>& from, Outcome& into) {
    for (auto& f : from) {
        auto c = f.contents();
        into.frames.emplace_back(c.begin(), c.end());
    }
    from.clear();
}

}  // namespace

// Input: one byte k (splits table size, at most 15), k split sizes (1 to 256 bytes each, used in
// turn), then the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t k = data[0] % 16;
    if (size < 1 + k) return 0;
    std::span<const uint8_t> splits(data + 1, k);
    std::span<const uint8_t> stream(data + 1 + k, size - 1 - k);

    Outcome whole, pieces;
    std::vector<ByteBuffer> frames;
    {
        FrameCutter cutter;
        try {
            cutter.feed(stream, frames);
        } catch (const FramingError&) {
            whole.failed = true;
        }
        collect(frames, whole);
        if (!whole.failed && cutter.pending() > stream.size()) std::abort();
    }
    {
        FrameCutter cutter;
        size_t at = 0, turn = 0;
        while (at < stream.size() && !pieces.failed) {
            size_t n = k ? splits[turn++ % k] + 1u : 1u;
            n = std::min(n, stream.size() - at);
            try {
                cutter.feed(stream.subspan(at, n), frames);
            } catch (const FramingError&) {
                pieces.failed = true;
            }
            collect(frames, pieces);
            at += n;
        }
    }
    if (whole.failed != pieces.failed || whole.frames != pieces.frames) std::abort();
    return 0;
}
