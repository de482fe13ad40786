// Scrolling a grid of 100,000 items (eight 100 x 60 items a row under an 800 x 600 view) by one
// item height per refresh, down to the end and back, each beside its baseline in the same run:
//
// - BM_Scroll_VisibleRangeBaseline: the least any virtualised list does: it computes the range of
//   visible positions from the scroll offset and shows (fetch, name, place, activate) the items
//   entering it and hides those leaving it, on the same item views;
// - BM_Scroll_UIList: the list's refresh(false) (no script handlers);
// - BM_Scroll_UIListFullPass: the same with every refresh walking all items (what a refresh does
//   after an edit of the items' fields), for the cost that the list avoids on scrolls.
//
// "objects" is scene objects created after warm-up, "allocs" heap allocations per refresh after
// warm-up. The item view is a template of three objects (the item and two children).
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "support/AllocationCounter.h"
#include "ui/UIList.h"
#include "ui/UiWidgetTypes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr engine::Vector2 kView{800, 600};
constexpr engine::Vector2 kItem{100, 60};
constexpr int kPerRow = 8;

engine::GameObject* rectObject(engine::Scene& scene, const char* name, engine::Transform* parent,
                               engine::Vector2 size) {
    auto* go = engine::GameObject::create<engine::RectTransform>(scene, name);
    if (parent) go->transform()->setParent(parent, false);
    auto* rt = engine::rectTransformOf(go);
    rt->setAnchorMin({0, 1});
    rt->setAnchorMax({0, 1});
    rt->setPivot({0, 1});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition({0, 0});
    return go;
}

// The list's tree: list, view with a scroll view, content, item template with two children.
struct ListScreen {
    explicit ListScreen(int count) {
        quillmoor::registerUiWidgetTypes();
        engine::Scene& scene = engine.scene();
        root = rectObject(scene, "List", nullptr, kView);
        root->setActive(false);
        auto* view = rectObject(scene, "View", root->transform(), kView);
        view->addComponent<engine::ScrollRect>()->inertia = false;
        content = rectObject(scene, "Content", view->transform(), kView);
        item = rectObject(scene, "Item", content->transform(), kItem);
        rectObject(scene, "Avatar", item->transform(), {50, 50});
        rectObject(scene, "Name", item->transform(), {40, 20});
        list = root->addComponent<quillmoor::UIList>();
        root->setActive(true);
        for (int i = 0; i < count; ++i) list->addItem();
        list->refresh(false);
        rows = (count + kPerRow - 1) / kPerRow;
    }
    // One item height further, turning back at either end.
    float nextScroll() {
        const float limit = static_cast<float>(rows) * kItem.y - kView.y;
        scroll += step;
        if (scroll > limit || scroll < 0) {
            step = -step;
            scroll += 2 * step;
        }
        return scroll;
    }
    void scrollTo(float y) { engine::rectTransformOf(content)->setAnchoredPosition({0, y}); }

    engine::Engine engine;
    engine::GameObject* root = nullptr;
    engine::GameObject* content = nullptr;
    engine::GameObject* item = nullptr;
    quillmoor::UIList* list = nullptr;
    int rows = 0;
    float scroll = 0, step = kItem.y;
};

// Counts over the measured iterations, after a warm-up (a sweep down and back, 30,000 refreshes
// at most) and a frame.
struct Counts {
    size_t allocations = 0, objectsBefore = 0;
    void report(benchmark::State& state, const engine::Scene& scene) const {
        state.counters["allocs"] =
            benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
        state.counters["objects"] = static_cast<double>(scene.objectCount() - objectsBefore);
    }
};

template <class Refresh>
void scroll(benchmark::State& state, ListScreen& screen, Refresh&& refresh) {
    for (int i = 0; i < std::min(2 * screen.rows + 2, 30000); ++i) {
        screen.scrollTo(screen.nextScroll());
        refresh();
    }
    screen.engine.runFrame(1.0f / 45);  // the item views' components start
    Counts counts;
    counts.objectsBefore = screen.engine.scene().objectCount();
    for (auto _ : state) {
        screen.scrollTo(screen.nextScroll());
        allocationcounter::start();
        refresh();
        counts.allocations += allocationcounter::stop();
    }
    counts.report(state, screen.engine.scene());
}

void BM_Scroll_VisibleRangeBaseline(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ListScreen screen(count);
    // The same item views as the list's pool, shown by position.
    std::vector<engine::GameObject*> free;
    for (engine::Transform* t : screen.content->transform()->children())
        if (t->gameObject() != screen.item) free.push_back(t->gameObject());
    screen.list->clear();
    std::vector<engine::GameObject*> shown(static_cast<size_t>(count), nullptr);
    int first = 0, last = 0;
    auto refresh = [&] {
        const float y = engine::rectTransformOf(screen.content)->anchoredPosition().y;
        const int from = std::clamp(static_cast<int>(std::floor(y / kItem.y)), 0, screen.rows) * kPerRow;
        const int to =
            std::min(count, std::clamp(static_cast<int>(std::ceil((y + kView.y) / kItem.y)), 0, screen.rows) * kPerRow);
        for (int i = first; i < last; ++i)
            if ((i < from || i >= to) && shown[static_cast<size_t>(i)]) {
                shown[static_cast<size_t>(i)]->setActive(false);
                free.push_back(shown[static_cast<size_t>(i)]);
                shown[static_cast<size_t>(i)] = nullptr;
            }
        for (int i = from; i < to; ++i)
            if (!shown[static_cast<size_t>(i)]) {
                engine::GameObject* go = free.back();
                free.pop_back();
                go->setActive(true);
                go->setName("item" + std::to_string(i));
                engine::rectTransformOf(go)->setAnchoredPosition(
                    {static_cast<float>(i % kPerRow) * kItem.x, -static_cast<float>(i / kPerRow) * kItem.y});
                shown[static_cast<size_t>(i)] = go;
            }
        first = from;
        last = to;
    };
    scroll(state, screen, refresh);
}

void BM_Scroll_UIList(benchmark::State& state) {
    ListScreen screen(static_cast<int>(state.range(0)));
    scroll(state, screen, [&] { screen.list->refresh(false); });
}

void BM_Scroll_UIListFullPass(benchmark::State& state) {
    ListScreen screen(static_cast<int>(state.range(0)));
    scroll(state, screen, [&] {
        quillmoor::UIList::itemsEdited();
        screen.list->refresh(false);
    });
}

BENCHMARK(BM_Scroll_VisibleRangeBaseline)->Arg(100000)->Arg(10000000);
BENCHMARK(BM_Scroll_UIList)->Arg(100000)->Arg(10000000);
BENCHMARK(BM_Scroll_UIListFullPass)->Arg(100000);

}  // namespace
