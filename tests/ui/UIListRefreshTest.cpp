// The list's refreshes against a walk over every item, as the list's behaviour is defined: after
// random edits, scrolls and setting changes every item's x, y, visible, dirty and index, and which
// items have objects, must be what the walk gives. And a long list scrolled far creates no object
// after its pool is made, and allocates nothing.
#include "UIListTree.h"
#include "engine/scene/Engine.h"
#include "support/AllocationCounter.h"
#include "ui/UIList.h"
#include "ui/UiWidgetTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using quillmoor::UIList;
using quillmoor::testing::UIListTree;

namespace {

// The walk over every item, on records of its own.
class FullPass {
public:
    // Holds what is compared with a list item, with shown standing for whether the item has an
    // object. The defaults must match a newly added item, because the edits test compares the two
    // before any refresh has run.
    struct Record {
        int index = 0;
        bool visible = false, dirty = true, shown = false;
        float x = 0, y = 0;
    };
    std::vector<Record> items;
    // Turns true at the first change a positions pass finds and stays true, even when the items
    // are cleared.
    bool dirties = false;

    // Works out place, visibility and dirty for each record from the list's current settings. The
    // capacity is read from the list rather than computed here, so an error in the capacity itself
    // would not show up in the comparison.
    void positions(const UIList& list, engine::Vector2 view, engine::Vector2 prefab, engine::Vector2 content,
                   engine::Vector2 scroll) {
        const int cap = list.capacity;
        if (cap < 1) return;
        const float pw = prefab.x, ph = prefab.y, W = view.x, H = view.y, sx = list.spacing.x, sy = list.spacing.y;
        const auto& p = list.padding;
        const bool vertical = list.direction == UIList::Direction::Vertical;
        for (size_t i = 0; i < items.size(); ++i) {
            Record& r = items[i];
            const float oldX = r.x, oldY = r.y;
            // a is the place within a line and b is the line. With a capacity of 4, item 10 has a
            // = 2 and b = 2: third column of the third row when vertical, third row of the third
            // column when horizontal.
            const int a = static_cast<int>(i) % cap, b = static_cast<int>(i) / cap;
            const float xi = static_cast<float>(vertical ? a : b), yi = static_cast<float>(vertical ? b : a);
            float x = 0, y = 0;
            if (list.align == UIList::Align::Normal) {
                x = static_cast<float>(p.left) + (pw + sx) * xi;
                y = static_cast<float>(p.top) + (ph + sy) * yi;
            } else if (list.align == UIList::Align::Invert) {
                // Only the axis across the scroll direction is mirrored; the other still counts
                // from its start, but with the right or bottom padding. For a vertical list 330
                // wide with items of 60, spacing 7 and right padding 5, item 0 lands at 330 - 5 -
                // 60 = 265 and item 1 at 330 - 72 - 60 = 198.
                x = static_cast<float>(p.right) + (pw + sx) * xi;
                y = static_cast<float>(p.bottom) + (ph + sy) * yi;
                if (vertical)
                    x = W - x - pw;
                else
                    y = H - y - ph;
            } else {
                const int count = static_cast<int>(items.size());
                const float n = static_cast<float>(count - cap * b < cap ? count - cap * b : cap);
                if (vertical) {
                    // Each padding is halved as an integer before it becomes a float, so left 4
                    // and right 5 give 2 - 2 = 0 and not -0.5. The line's width has no spacing
                    // after its last item, hence the - sx.
                    const float m = content.x / 2 + static_cast<float>(p.left / 2) - static_cast<float>(p.right / 2) -
                                    ((pw + sx) * n - sx) / 2;
                    x = m + (pw + sx) * static_cast<float>(a);
                    y = static_cast<float>(p.top) + (ph + sy) * static_cast<float>(b);
                } else {
                    const float m = content.y / 2 + static_cast<float>(p.top / 2) - static_cast<float>(p.bottom / 2) -
                                    ((ph + sy) * n - sy) / 2;
                    x = static_cast<float>(p.left) + (pw + sx) * static_cast<float>(b);
                    y = m + (ph + sy) * static_cast<float>(a);
                }
            }
            r.x = x;
            r.y = y;
            // Takes the place from the content into the view. Scrolling on raises the content's y
            // but lowers its x, which explains the opposite signs. In a view 410 high, an item at
            // y 450 is outside at scroll 40 (450 - 40 = 410, touching the edge) and visible at 41.
            const float rx = vertical ? x : x + scroll.x, ry = vertical ? y - scroll.y : y;
            const bool visible = rx < W && rx + pw > 0 && ry < H && ry + ph > 0;
            // Dirty is set afresh by each pass, not accumulated: a second positions pass that
            // finds nothing changed clears it, even if no view pass came in between.
            r.dirty = visible != r.visible || x != oldX || y != oldY;
            r.visible = visible;
            dirties = dirties || r.dirty;
        }
    }
    // Gives or takes objects for dirty records only. Force gets past the check for any change at
    // all, but clean records are still skipped. Dirty is left set, so a repeated view pass handles
    // the same records again.
    void view(const UIList& list, bool force) {
        if ((!dirties && !force) || list.capacity < 1) return;
        for (size_t i = 0; i < items.size(); ++i) {
            Record& r = items[i];
            if (!r.dirty) continue;
            r.index = static_cast<int>(i);
            r.shown = r.visible;
        }
    }
    // Later records move down one place but keep their old index until a view pass finds them
    // dirty, and the list's items must show the same stale index.
    void remove(size_t at) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(at)); }
};

class UIListRefreshTest : public ::testing::Test {
protected:
    UIListRefreshTest() { quillmoor::registerUiWidgetTypes(); }
    engine::Vector2 size(engine::GameObject* go) const {
        engine::Rect r = engine::rectTransformOf(go)->rect();
        return {r.width, r.height};
    }
    // Floats are compared exactly, so the walk's arithmetic has to round just as the list's does;
    // a rearranged formula could fail in the last bit. Reporting stops at the first item that
    // differs.
    void expectSame(const UIListTree& tree, const FullPass& full, const std::string& step) {
        const UIList& list = *tree.list;
        ASSERT_EQ(static_cast<size_t>(list.getItemCount()), full.items.size()) << step;
        for (size_t i = 0; i < full.items.size(); ++i) {
            const UIList::Item& item = *list.getItem(static_cast<int32_t>(i));
            const FullPass::Record& r = full.items[i];
            if (item.x != r.x || item.y != r.y || item.visible != r.visible || item.dirty != r.dirty ||
                item.index != r.index || static_cast<bool>(item.go) != r.shown) {
                ADD_FAILURE() << step << ": item " << i << " is (" << item.x << ", " << item.y << ") visible "
                              << item.visible << " dirty " << item.dirty << " index " << item.index << " shown "
                              << static_cast<bool>(item.go) << "; a full pass gives (" << r.x << ", " << r.y
                              << ") visible " << r.visible << " dirty " << r.dirty << " index " << r.index << " shown "
                              << r.shown;
                return;
            }
        }
    }

    engine::Engine engine_;
};

TEST_F(UIListRefreshTest, EveryItemEndsAsAFullPassLeavesItOverRandomEditsAndScrolls) {
    for (int direction = 0; direction < 2; ++direction)
        for (int align = 0; align < 3; ++align) {
            SCOPED_TRACE("direction " + std::to_string(direction) + " align " + std::to_string(align));
            // A fixed seed for each combination, 17 to 22, makes a failing step number repeatable.
            std::mt19937 random(static_cast<unsigned>(17 + direction * 3 + align));
            // View, item, spacing and paddings all differ between the axes and sides, so a mix-up
            // of width and height or left and right changes the results.
            UIListTree tree(engine_.scene(), nullptr, {330, 410}, {60, 40});
            tree.list->direction = static_cast<UIList::Direction>(direction);
            tree.list->align = static_cast<UIList::Align>(align);
            tree.list->spacing = {7, 5};
            tree.list->padding = {3, 5, 2, 7};
            UIList& list = tree.start();
            FullPass full;
            auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            // Call this after the list's own operation: the capacity, content size and scroll
            // position are read at the time of the call.
            auto refreshFull = [&](bool force, bool positions, bool view) {
                const engine::Vector2 scroll = engine::rectTransformOf(tree.content)->anchoredPosition();
                if (positions) full.positions(list, size(tree.view), size(tree.item), size(tree.content), scroll);
                if (view) full.view(list, force);
            };
            for (int step = 0; step < 400; ++step) {
                const int what = pick(100);
                std::string name;
                if (what < 25) {
                    name = "add";
                    // No refresh follows, so the comparison after this step sees the new items
                    // with their defaults.
                    for (int n = pick(40) + 1; n > 0; --n) {
                        list.addItem();
                        full.items.emplace_back();
                    }
                } else if (what < 35 && list.getItemCount() > 0) {
                    name = "remove";
                    // Most often one that is on screen.
                    size_t at = static_cast<size_t>(pick(list.getItemCount()));
                    // Each visible item replaces the choice with a chance of one in three, and
                    // later ones win. With ten in view, the first random choice survives less than
                    // 2 times in 100.
                    for (size_t i = 0; i < full.items.size(); ++i)
                        if (full.items[i].visible && pick(3) == 0) at = i;
                    if (full.items[at].visible) full.items[at].shown = false;
                    list.removeAt(static_cast<int32_t>(at));
                    full.remove(at);
                } else if (what < 37) {
                    name = "clear";
                    full.items.clear();
                    list.clear();
                    refreshFull(true, true, true);
                } else if (what < 40) {
                    // Only the setting is written here; the items must stay as they are until a
                    // later step refreshes them. The left padding runs from -2 to 6, so negative
                    // values are covered.
                    name = "setting";
                    if (pick(2))
                        list.spacing.x = static_cast<float>(pick(12));
                    else
                        list.padding.left = pick(9) - 2;
                } else if (what < 45) {
                    // The content size comes first because centred lines are measured from it.
                    // With no view refresh after it, visible and the presence of an object may
                    // disagree here, and must do so in both.
                    name = "positions";
                    list.refreshContentSize();
                    list.refreshPositions();
                    refreshFull(false, true, false);
                } else if (what < 50) {
                    // Uses whatever dirty marks the last positions pass left, without looking at
                    // the scroll position again.
                    name = "view";
                    const bool force = pick(2) == 1;
                    list.refreshView(force);
                    refreshFull(force, false, true);
                } else {
                    name = "scroll";
                    // Anywhere, past the ends too, by small and large steps and by whole lines.
                    engine::Vector2 p = engine::rectTransformOf(tree.content)->anchoredPosition();
                    // One time in four this jumps to between -300 and 2699; otherwise it moves by
                    // -30 to 59 from where it is, so the list tends to drift onwards. A horizontal
                    // list scrolls towards negative x, hence the sign changes.
                    const float along = pick(4) == 0
                                            ? static_cast<float>(pick(3000) - 300)
                                            : (direction == 0 ? p.y : -p.x) + static_cast<float>(pick(90) - 30);
                    tree.scrollTo(direction == 0 ? engine::Vector2{0, along} : engine::Vector2{-along, 0});
                    const bool force = pick(8) == 0;
                    list.refresh(force);
                    refreshFull(force, true, true);
                }
                expectSame(tree, full, "step " + std::to_string(step) + " (" + name + ")");
                // A failed ASSERT inside expectSame leaves only that function, so the test has to
                // stop itself here.
                if (HasFailure()) return;
            }
            engine_.scene().destroyImmediate(tree.root);
        }
}

// A script that writes an item's layout fields gets what a full pass makes of them.
TEST_F(UIListRefreshTest, AnItemWrittenFromOutsideIsRefreshedAsAFullPassWould) {
    // Three items fit a row and eight rows fill the height exactly.
    UIListTree tree(engine_.scene(), nullptr, {300, 400}, {100, 50});
    UIList& list = tree.start();
    for (int i = 0; i < 300; ++i) list.addItem();
    list.refresh(false);
    // Far off screen, marked visible and moved by hand: the next refresh puts it right.
    UIList::Item& far = *list.getItem(200);
    far.visible = true;
    far.x = 5;
    // Announces the direct writes above. It is called on the class and names neither the list nor
    // the item.
    UIList::itemsEdited();
    tree.scrollTo({0, 10});
    // At scroll 10 the ninth row, at y 400, lies at 390 in the view, which brings in items 24 to
    // 26. The one is the item edited by hand.
    EXPECT_EQ(list.refreshPositions(), 1 + 3);  // and the row that came into view
    EXPECT_FALSE(far.visible);
    EXPECT_TRUE(far.dirty);
    // Item 200 is in column 200 % 3 = 2, and 2 * 100 = 200.
    EXPECT_EQ(far.x, 200);
}

TEST_F(UIListRefreshTest, ALongListScrolledFarCreatesNoObjectAfterItsPool) {
    // Eight items a row and ten rows in view, so item 1999 * 8 below is the first of row 1999.
    UIListTree tree(engine_.scene(), nullptr, {800, 600}, {100, 60});
    UIList& list = tree.start();
    for (int i = 0; i < 1000000; ++i) list.addItem();
    list.refresh(false);
    engine_.runFrame(1.0f / 45);
    // Counted after the first refresh and a whole frame, so objects made up to then belong to the
    // baseline.
    const size_t objects = engine_.scene().objectCount();
    for (int frame = 0; frame < 2000; ++frame) {
        // One row of 60 a frame; the last frame puts row 1999 at the top of the view.
        tree.scrollTo({0, static_cast<float>(frame) * 60});
        engine_.runFrame(1.0f / 45);  // the scroll view reports the move, the list refreshes
    }
    EXPECT_EQ(engine_.scene().objectCount(), objects);
    EXPECT_TRUE(list.getItem(1999 * 8)->visible);
    EXPECT_TRUE(list.getItem(1999 * 8)->go);
    EXPECT_FALSE(list.getItem(0)->go);
    // The content has one child besides the pooled objects, however far the list was scrolled.
    EXPECT_EQ(tree.content->transform()->childCount(), 1 + list.poolSize);

    // Up and down again refreshing directly, once to warm up (every pooled object has been
    // switched on and started, the scene's lists are at their size) and once counting.
    size_t allocations = 0;
    // The frame runs after each pass, outside the counted stretch, so its allocations are not
    // charged to the list.
    for (int pass = 0; pass < 2; ++pass, engine_.runFrame(1.0f / 45))
        for (int step = 0; step < 4000; ++step) {
            // Goes from row 1999 up to 0, then from 0 back down to 1999, which is why the item
            // checked at the end has its object again.
            const int row = step < 2000 ? 1999 - step : step - 2000;
            tree.scrollTo({0, static_cast<float>(row) * 60});
            // Counting covers the refresh alone; moving the content is done before it starts.
            allocationcounter::start();
            list.refresh(false);
            const size_t made = allocationcounter::stop();
            if (pass == 1) allocations += made;
        }
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(list.getItem(1999 * 8)->go);
}

}  // namespace
