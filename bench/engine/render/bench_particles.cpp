// 10,000 particles advanced for one frame by the engine's animation stage, beside the floor it
// cannot beat: a plain loop moving the same fields (position, velocity under gravity, remaining
// lifetime) through a flat array. Also a frame with particles dying and being born, and the
// renderer building its camera-facing quads. Heap allocations per frame are counted by the
// allocation counter.
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kParticles = 10000;
constexpr float kFrame = 0.02f;

struct Effect {
    engine::Engine engine;
    engine::ParticleSystem* system = nullptr;
    engine::ParticleSystemRenderer* renderer = nullptr;

    // `lifetime` seconds; with a short one, particles die and are born every frame.
    explicit Effect(float lifetime) {
        auto* go = engine::GameObject::create(engine.scene(), "Effect");
        go->setActive(false);
        system = go->addComponent<engine::ParticleSystem>();
        renderer = go->addComponent<engine::ParticleSystemRenderer>();
        system->useAutoRandomSeed = false;
        system->main.maxParticles = kParticles;
        system->main.startLifetime = lifetime;
        system->main.gravityModifier = 1;
        system->shape.shapeType = engine::ParticleShapeType::Sphere;
        system->emission.rateOverTime = static_cast<float>(kParticles) / lifetime;
        system->emission.bursts = {{0, kParticles, 1, 0}};
        go->setActive(true);
        for (int i = 0; i < 3; ++i) engine.runFrame(kFrame);
    }
};

template <class F>
void countAllocations(benchmark::State& state, F&& frame) {
    allocationcounter::start();
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
}

void particleFrame(benchmark::State& state) {
    Effect e(1e6f);
    countAllocations(state, [&] { e.engine.runFrame(kFrame); });
    state.counters["particles"] = e.system->particleCount();
}
BENCHMARK(particleFrame)->Unit(benchmark::kMicrosecond);

// About 200 particles die and as many are born each frame.
void particleFrameWithBirthsAndDeaths(benchmark::State& state) {
    Effect e(1.0f);
    countAllocations(state, [&] { e.engine.runFrame(kFrame); });
    state.counters["particles"] = e.system->particleCount();
}
BENCHMARK(particleFrameWithBirthsAndDeaths)->Unit(benchmark::kMicrosecond);

struct NullSink : engine::RenderSink {
    void draw(const engine::Mesh& mesh, int, engine::Material&, const engine::Matrix4x4&) override {
        benchmark::DoNotOptimize(mesh.vertices().data());
    }
};

void particleQuads(benchmark::State& state) {
    Effect e(1e6f);
    NullSink sink;
    engine::RenderView view;
    view.rotation = engine::Quaternion::euler({20, 30, 0});
    e.renderer->render(sink, view);
    countAllocations(state, [&] { e.renderer->render(sink, view); });
    state.counters["vertices"] = static_cast<double>(e.renderer->builtMesh().vertexCount());
}
BENCHMARK(particleQuads)->Unit(benchmark::kMicrosecond);

void baselineFlatLoop(benchmark::State& state) {
    struct Flat {
        engine::Vector3 position, velocity;
        float remaining;
    };
    std::vector<Flat> particles(kParticles, Flat{{0, 0, 0}, {1, 2, 3}, 1e6f});
    const engine::Vector3 gravity{0, -9.81f * kFrame, 0};
    for (auto _ : state) {
        for (Flat& p : particles) {
            p.remaining -= kFrame;
            p.velocity += gravity;
            p.position += p.velocity * kFrame;
        }
        benchmark::DoNotOptimize(particles.data());
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = kParticles;
}
BENCHMARK(baselineFlatLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
