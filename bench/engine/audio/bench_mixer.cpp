// One second of 48 kHz stereo mixed from 32 voices (mono clips at the output rate, pitch 1, 2-D,
// volume 0.5) in 20 ms buffers as the device callback asks for them, beside a plain loop adding
// the same samples with the same gain into the same buffers (the least any mixing can cost).
// Goal: the mixer within twice the plain loop.
#include "engine/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kVoices = 32;
constexpr size_t kRate = 48000;
constexpr size_t kBuffer = 960;  // 20 ms
constexpr float kGain = 0.5f;

std::vector<std::vector<float>> makeClips() {
    std::vector<std::vector<float>> clips(kVoices, std::vector<float>(kRate));
    for (int v = 0; v < kVoices; ++v)
        for (size_t i = 0; i < kRate; ++i) clips[size_t(v)][i] = std::sin(float(i) * 0.01f * float(v + 1)) * 0.1f;
    return clips;
}

void plainLoop(benchmark::State& state) {
    const auto clips = makeClips();
    std::vector<float> out(kBuffer * 2);
    for (auto _ : state) {
        for (size_t at = 0; at < kRate; at += kBuffer) {
            std::memset(out.data(), 0, out.size() * sizeof(float));
            for (const auto& clip : clips) {
                const float* s = clip.data() + at;
                for (size_t i = 0; i < kBuffer; ++i) {
                    out[2 * i] += s[i] * kGain;
                    out[2 * i + 1] += s[i] * kGain;
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["voices"] = kVoices;
}
BENCHMARK(plainLoop)->Unit(benchmark::kMicrosecond);

void mixer(benchmark::State& state) {
    const auto clips = makeClips();
    engine::AudioMixer mixer(int(kRate), kVoices);
    for (int v = 0; v < kVoices; ++v) {
        engine::MixerCommand c;
        c.kind = engine::MixerCommand::Kind::Start;
        c.slot = v;
        c.generation = 1;
        c.samples = clips[size_t(v)].data();
        c.frames = uint32_t(kRate);
        c.clipRate = int(kRate);
        c.left = c.right = kGain;
        c.loop = true;  // every iteration mixes the whole clip once more
        mixer.submit(c);
    }
    std::vector<float> out(kBuffer * 2);
    for (auto _ : state) {
        for (size_t at = 0; at < kRate; at += kBuffer) {
            mixer.render(out.data(), kBuffer);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["voices"] = kVoices;
}
BENCHMARK(mixer)->Unit(benchmark::kMicrosecond);

}  // namespace
