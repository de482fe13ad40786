// An unchanged UI frame of 1,000 images (event processing, layout, the rebuild check, collecting
// and batching into a draw list), and one with a single image recoloured, beside the floor they
// cannot beat: copying the same number of vertices once. Heap allocations per frame are counted
// by the allocation counter.
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kGraphics = 1000;

// Draws nothing: the frame's cost is the UI's own.
class NullDrawer : public engine::Drawer {
public:
    int width() const override { return 1280; }
    int height() const override { return 720; }
    void draw(const engine::DrawList& list) override { benchmark::DoNotOptimize(list.vertices.data()); }
};

struct Screen {
    engine::Engine engine;
    engine::UiSystem ui{engine};
    NullDrawer drawer;
    engine::CanvasBatcher batcher{ui};
    std::vector<engine::Image*> images;
    Screen();
};

Screen::Screen() {
    batcher.attach(drawer);
    auto* root = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Canvas");
    root->addComponent<engine::Canvas>();
    // Fifty panels of twenty images, so the walk has some depth.
    engine::GameObject* panel = nullptr;
    for (int i = 0; i < kGraphics; ++i) {
        if (i % 20 == 0) {
            panel = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Panel");
            panel->transform()->setParent(root->transform(), false);
        }
        auto* go = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Image");
        go->transform()->setParent(panel->transform(), false);
        engine::rectTransformOf(go)->setAnchoredPosition(
            {static_cast<float>(i % 20) * 30, static_cast<float>(i / 20) * 30});
        engine::rectTransformOf(go)->setSizeDelta({25, 25});
        auto* image = go->addComponent<engine::Image>();
        image->setColor({1, 0.5f, 0.25f, 1});
        images.push_back(image);
    }
    for (int i = 0; i < 3; ++i) engine.runFrame(0.02f);  // build meshes and warm every buffer
}

void unchangedUiFrame(benchmark::State& state) {
    Screen s;
    allocationcounter::start();
    for (auto _ : state) s.engine.runFrame(0.02f);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
    state.counters["vertices"] = static_cast<double>(s.batcher.lastFrame().vertices.size());
}
BENCHMARK(unchangedUiFrame)->Unit(benchmark::kMicrosecond);

// One image in the middle of the screen changes colour every frame (a blinking badge).
void uiFrameWithOneImageRecoloured(benchmark::State& state) {
    Screen s;
    engine::Image* badge = s.images[kGraphics / 2];
    bool lit = false;
    auto blink = [&] {
        lit = !lit;
        badge->setColor(lit ? engine::Color{1, 1, 0, 1} : engine::Color{1, 0.5f, 0.25f, 1});
        s.engine.runFrame(0.02f);
    };
    for (int i = 0; i < 3; ++i) blink();
    allocationcounter::start();
    for (auto _ : state) blink();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
}
BENCHMARK(uiFrameWithOneImageRecoloured)->Unit(benchmark::kMicrosecond);

// The same frame with the pointer moving between two images (hit tests and hover events).
void uiFrameWithPointerMoving(benchmark::State& state) {
    Screen s;
    bool left = false;
    auto move = [&] {
        left = !left;
        s.ui.input().pointerMoved({left ? 20.0f : 80.0f, 20});
        s.engine.runFrame(0.02f);
    };
    for (int i = 0; i < 3; ++i) move();
    allocationcounter::start();
    for (auto _ : state) move();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
}
BENCHMARK(uiFrameWithPointerMoving)->Unit(benchmark::kMicrosecond);

void baselineCopyVertices(benchmark::State& state) {
    std::vector<engine::UIVertex> from(static_cast<size_t>(kGraphics) * 4), to;
    to.reserve(from.size());
    for (auto _ : state) {
        to.assign(from.begin(), from.end());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = static_cast<double>(from.size());
}
BENCHMARK(baselineCopyVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
