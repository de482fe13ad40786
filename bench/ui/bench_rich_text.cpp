// Mesh rebuilds of a label of 1,000 characters on a screen, each beside its baseline in the same
// run: the rich-text label with outline and gradient markup against a plain label of the same
// characters (the markup taken out), both generator plus quads. "allocs" is heap allocations per
// rebuild of the unchanged text after the first (malloc level: FreeType and HarfBuzz included).
#include "support/AllocationCounter.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "ui/UIRichText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kFont = "DejaVuSans.ttf";

// About 1,000 characters once the markup is out; a third outlined, a third under a gradient.
const std::string& markup() {
    static std::string t = [] {
        std::string s;
        for (size_t plain = 0; plain < 1000; plain += 36)  // 36 characters a sentence
            s += "<outline=2,1,#000000>Quick brown</outline> fox <gradient=#ffcc00,#ff6600>jumps "
                 "over</gradient> the dog. ";
        return s;
    }();
    return t;
}

// A label of type Label on a canvas of its own, after one frame (glyphs in the atlas, buffers at
// their size).
template <class Label>
struct LabelScreen {
    explicit LabelScreen(const std::string& text) {
        auto* canvas = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* go = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Label");
        go->transform()->setParent(canvas->transform(), false);
        engine::rectTransformOf(go)->setSizeDelta({600, 4000});
        label = go->addComponent<Label>();
        label->setFontPath(kFont);
        label->setFontSize(20);
        label->setText(text);
        engine.runFrame(1.0f / 45);
    }
    engine::Engine engine;
    engine::UiSystem ui{engine};
    Label* label = nullptr;
};

template <class Label>
void rebuild(benchmark::State& state, const std::string& text) {
    LabelScreen<Label> screen(text);
    Label* label = screen.label;
    size_t allocations = 0;
    for (auto _ : state) {
        label->setVerticesDirty();
        allocationcounter::start();
        benchmark::DoNotOptimize(label->rebuildIfNeeded());
        allocations += allocationcounter::stop();
        benchmark::DoNotOptimize(label->mesh().vertices().data());
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["quads"] = static_cast<double>(label->mesh().vertices().size() / 4);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}

// The characters the rich-text label lays out: its parsed text.
const std::string& parsedText() {
    static std::string t = LabelScreen<quillmoor::UIRichText>(markup()).label->parsedText();
    return t;
}

void BM_Rebuild_PlainTextBaseline(benchmark::State& state) { rebuild<engine::Text>(state, parsedText()); }
void BM_Rebuild_RichTextOutlineGradient(benchmark::State& state) {
    rebuild<quillmoor::UIRichText>(state, markup());
}

BENCHMARK(BM_Rebuild_PlainTextBaseline);
BENCHMARK(BM_Rebuild_RichTextOutlineGradient);

}  // namespace
