// Text layout and markup parsing on 1,000 characters, each beside its baseline in the same run:
// - populating a generator that keeps its buffers, against a fresh generator per populate (what
//   a graphic that re-creates its generator would pay), for plain text and for text with
//   generator tags; "allocs" is heap allocations per populate (malloc level: FreeType and
//   HarfBuzz included);
// - parsing rich-text markup with outline and gradient tags, against copying the same string.
#include "support/AllocationCounter.h"
#include "engine/ui/text/Font.h"
#include "engine/ui/text/TextGenerator.h"
#include "ui/UIRichTextParser.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

engine::Font& font() {
    static engine::Font f;
    if (!f.loaded()) f.load("DejaVuSans.ttf");
    return f;
}

engine::TextGenerationSettings settings() {
    engine::TextGenerationSettings s;
    s.font = &font();
    s.fontSize = 20;
    s.generationExtents = {400, 2000};
    s.pivot = {0, 1};
    return s;
}

// About 1,000 characters of words, wrapped over many lines.
const std::string& plainText() {
    static std::string t = [] {
        std::string s;
        while (s.size() < 1000) s += "The quick brown fox jumps over the lazy dog. ";
        return s.substr(0, 1000);
    }();
    return t;
}

const std::string& taggedText() {
    static std::string t = [] {
        std::string s;
        while (s.size() < 1000) s += "The <b>quick</b> <color=#ff8800>brown</color> fox <i>jumps</i> over. ";
        return s;
    }();
    return t;
}

const std::string& markup() {
    static std::string t = [] {
        std::string s;
        while (s.size() < 1000)
            s += "<outline=2,1,#000000>Quick <b>brown</b></outline> <gradient=#ffcc00,#ff6600>fox</gradient> ";
        return s;
    }();
    return t;
}

void populate(benchmark::State& state, const std::string& text, bool fresh) {
    auto s = settings();
    engine::TextGenerator kept;
    kept.populate(text, s);  // glyphs are in the atlas before timing starts
    size_t allocations = 0;
    for (auto _ : state) {
        allocationcounter::start();
        if (fresh) {
            engine::TextGenerator g;
            benchmark::DoNotOptimize(g.populate(text, s));
            benchmark::DoNotOptimize(g.verts().data());
        } else {
            benchmark::DoNotOptimize(kept.populate(text, s));
            benchmark::DoNotOptimize(kept.verts().data());
        }
        allocations += allocationcounter::stop();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_PopulatePlain_FreshGeneratorBaseline(benchmark::State& state) { populate(state, plainText(), true); }
void BM_PopulatePlain_Reused(benchmark::State& state) { populate(state, plainText(), false); }
void BM_PopulateTagged_FreshGeneratorBaseline(benchmark::State& state) { populate(state, taggedText(), true); }
void BM_PopulateTagged_Reused(benchmark::State& state) { populate(state, taggedText(), false); }

void BM_Markup_CopyBaseline(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        out.assign(markup());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * markup().size()));
}

void BM_Markup_Parse(benchmark::State& state) {
    quillmoor::UIRichTextParser parser;
    std::vector<quillmoor::UIRichText::Effect> es, effects;
    size_t allocations = 0;
    for (auto _ : state) {
        allocationcounter::start();
        es.clear();
        effects.clear();
        quillmoor::UIRichText::Effect eff;
        bool ret = false;
        parser.reset(markup());
        while (parser.parseEffect(es, eff, ret))
            if (ret) effects.push_back(eff);
        benchmark::DoNotOptimize(parser.toString().data());
        allocations += allocationcounter::stop();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * markup().size()));
}

BENCHMARK(BM_PopulatePlain_FreshGeneratorBaseline);
BENCHMARK(BM_PopulatePlain_Reused);
BENCHMARK(BM_PopulateTagged_FreshGeneratorBaseline);
BENCHMARK(BM_PopulateTagged_Reused);
BENCHMARK(BM_Markup_CopyBaseline);
BENCHMARK(BM_Markup_Parse);

}  // namespace
