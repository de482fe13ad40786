// One frame of 1,000 active components with an update hook, beside the floor it cannot beat:
// a plain loop of 1,000 virtual calls through a vector of base pointers.
#include "engine/scene/Engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kComponents = 1000;

// The smallest component with an update hook: its work is one increment, so the measured time is
// nearly all the engine's dispatch.
class Ticker : public engine::Component {
    QM_COMPONENT(Ticker)
public:
    int count = 0;

protected:
    void update() override { ++count; }
    // Names update as the only hook this component wants run each frame.
    unsigned frameHooks() const override { return HookUpdate; }
};

void frameWithUpdatingComponents(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject* holder = engine::GameObject::create(engine.scene(), "Holder");
    std::vector<Ticker*> tickers;
    // All the components sit on one object, so the frame walks many components but few objects.
    for (int i = 0; i < kComponents; ++i) tickers.push_back(holder->addComponent<Ticker>());
    engine.runFrame(0.001f);  // starts them
    for (auto _ : state) {
        engine.runFrame(0.001f);
        // Makes the compiler assume memory is read here, so the increments cannot be merged across
        // iterations.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(tickers.front()->count);
    state.counters["components"] = kComponents;
}
BENCHMARK(frameWithUpdatingComponents)->Unit(benchmark::kMicrosecond);

struct Base {
    virtual ~Base() = default;
    virtual void update() = 0;
};
struct Plain : Base {
    int count = 0;
    void update() override { ++count; }
};

void baselineVirtualCalls(benchmark::State& state) {
    // Keeps the objects alive while the loop uses plain base pointers. Growth of this vector moves
    // the owners, not the objects, so those pointers stay valid.
    std::vector<std::unique_ptr<Plain>> owned;
    std::vector<Base*> objects;
    for (int i = 0; i < kComponents; ++i) {
        owned.push_back(std::make_unique<Plain>());
        objects.push_back(owned.back().get());
    }
    for (auto _ : state) {
        // Calls through Base, so each one is written as a virtual call.
        for (Base* b : objects) b->update();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(owned.front()->count);
    state.counters["components"] = kComponents;
}
BENCHMARK(baselineVirtualCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
