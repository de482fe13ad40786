// Frame cutting: frames of 16-byte, 256-byte and 64 KiB bodies arriving in 8 KiB reads, cut and
// posted into the locked event queue. Beside it in the same run: a plain copy of the same bytes
// (the limit) and a straightforward cutter that copies each body, compacts the accumulator after
// every frame and takes the lock once per frame.
#include "net/ByteBuffer.h"
#include "net/FrameCutter.h"
#include "net/NetEventQueue.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace {

using quillmoor::ByteBuffer;

constexpr size_t kRead = 8192;

struct Stream {
    std::vector<uint8_t> bytes;
    size_t frames = 0;
};

// About 4 MiB of back-to-back frames of one body size.
const Stream& streamOf(size_t body) {
    static std::map<size_t, Stream> cache;
    Stream& s = cache[body];
    if (s.bytes.empty()) {
        while (s.bytes.size() < (4u << 20)) {
            ByteBuffer f;
            f.WriteLength(static_cast<int32_t>(body));
            f.WriteBytesWithoutLen(std::vector<uint8_t>(body, static_cast<uint8_t>(s.frames)));
            auto b = f.ToBytes();
            s.bytes.insert(s.bytes.end(), b.begin(), b.end());
            ++s.frames;
        }
    }
    return s;
}

template <class F>
void eachRead(const Stream& s, F&& f) {
    for (size_t at = 0; at < s.bytes.size(); at += kRead)
        f(std::span(s.bytes.data() + at, std::min(kRead, s.bytes.size() - at)));
}

void finish(benchmark::State& state, const Stream& s) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.frames));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_CopyBaseline(benchmark::State& state) {
    const Stream& s = streamOf(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> target(kRead);
    for (auto _ : state) {
        eachRead(s, [&](std::span<const uint8_t> read) {
            std::memcpy(target.data(), read.data(), read.size());
            benchmark::DoNotOptimize(target.data());
        });
        benchmark::ClobberMemory();
    }
    finish(state, s);
}

// The straightforward cutter: a copy per body, a compaction per frame, a lock per frame.
class StraightforwardCutter {
public:
    void feed(std::span<const uint8_t> read) {
        acc_.insert(acc_.end(), read.begin(), read.end());
        while (!acc_.empty()) {
            uint8_t b = acc_[0];
            size_t h = b >= 0x80 ? 1 : b >= 0x40 ? 2 : 4;
            if (acc_.size() < h) return;
            size_t n = h == 1 ? b - 0x80u
                     : h == 2 ? ((size_t(acc_[0]) << 8 | acc_[1]) - 0x4000u)
                              : ((size_t(acc_[0]) << 24 | size_t(acc_[1]) << 16 | size_t(acc_[2]) << 8 | acc_[3]) -
                                 0x20000000u);
            if (acc_.size() < h + n) return;
            std::vector<uint8_t> body(acc_.begin() + h, acc_.begin() + h + n);
            {
                std::lock_guard guard(lock_);
                queue_.emplace_back(std::move(body));
            }
            acc_.erase(acc_.begin(), acc_.begin() + h + n);
        }
    }
    void drain() {
        std::lock_guard guard(lock_);
        queue_.clear();
    }

private:
    std::vector<uint8_t> acc_;
    std::mutex lock_;
    std::deque<ByteBuffer> queue_;
};

void BM_StraightforwardCutter(benchmark::State& state) {
    const Stream& s = streamOf(static_cast<size_t>(state.range(0)));
    StraightforwardCutter cutter;
    for (auto _ : state) {
        eachRead(s, [&](std::span<const uint8_t> read) {
            cutter.feed(read);
            cutter.drain();
        });
    }
    finish(state, s);
}

void BM_FrameCutter(benchmark::State& state) {
    const Stream& s = streamOf(static_cast<size_t>(state.range(0)));
    quillmoor::FrameCutter cutter;
    quillmoor::NetEventQueue queue;
    std::vector<ByteBuffer> frames;
    for (auto _ : state) {
        eachRead(s, [&](std::span<const uint8_t> read) {
            cutter.feed(read, frames);
            queue.postFrames(frames, {});
            queue.clear();
        });
    }
    finish(state, s);
}

}  // namespace

BENCHMARK(BM_CopyBaseline)->Arg(16)->Arg(256)->Arg(65536);
BENCHMARK(BM_StraightforwardCutter)->Arg(16)->Arg(256)->Arg(65536);
BENCHMARK(BM_FrameCutter)->Arg(16)->Arg(256)->Arg(65536);
