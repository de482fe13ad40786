// 10,000 running tweens of a float property advanced one frame, beside a plain loop that evaluates
// the same eases into the same targets (the least any tweening can cost). Heap allocations per
// frame at steady state are counted by the allocation counter.
#include "engine/tween/TweenManager.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace engine::tween;

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 45;

struct Property {
    float value = 0;
};

Ease easeOf(int i) { return static_cast<Ease>(1 + i % 31); }  // the Penner curves, Linear to InOutBounce
float durationOf(int i) { return 1.0f + static_cast<float>(i % 7) * 0.25f; }

// Baseline: each entry goes from 0 to 1 over its duration and back (a yoyo), eased.
void plainLoop(benchmark::State& state) {
    struct Entry {
        Property* target;
        float start, end, duration;
        double elapsed;
        Ease ease;
    };
    std::vector<Property> properties(kTweens);
    std::vector<Entry> entries;
    for (int i = 0; i < kTweens; ++i) entries.push_back({&properties[i], 0, 1, durationOf(i), 0, easeOf(i)});
    allocationcounter::start();
    for (auto _ : state) {
        for (Entry& e : entries) {
            e.elapsed += kFrame;
            const double loops = std::floor(e.elapsed / e.duration);
            double t = (e.elapsed - loops * e.duration) / e.duration;
            if (static_cast<long long>(loops) % 2 == 1) t = 1 - t;
            e.target->value = e.start + (e.end - e.start) * evaluateEase(e.ease, static_cast<float>(t));
        }
        benchmark::DoNotOptimize(properties.data());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
    state.counters["tweens"] = kTweens;
}
BENCHMARK(plainLoop)->Unit(benchmark::kMicrosecond);

void tweenManagerFrame(benchmark::State& state) {
    std::vector<Property> properties(kTweens);
    TweenManager tweens;
    for (int i = 0; i < kTweens; ++i) {
        Property* p = &properties[i];
        tweens.to<float>([p] { return p->value; }, [p](const float& v) { p->value = v; }, 1.0f, durationOf(i))
            .setEase(easeOf(i))
            .setLoops(-1, LoopType::Yoyo);
    }
    tweens.update(kFrame, kFrame);  // the first frame starts them all
    allocationcounter::start();
    for (auto _ : state) {
        tweens.update(kFrame, kFrame);
        benchmark::DoNotOptimize(properties.data());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
    state.counters["tweens"] = tweens.activeCount();
}
BENCHMARK(tweenManagerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
