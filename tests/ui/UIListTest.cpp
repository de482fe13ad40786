// The virtualised list driven from scripts: layout in lines, the three alignments, which items
// get objects, the callbacks and their order, identities, jumps and slides, and the errors.
#include "UIListTree.h"
#include "UiScriptFixture.h"
#include "engine/lua/LuaError.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "ui/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using quillmoor::UIList;
using quillmoor::testing::UIListTree;

namespace {

// The handlers record "show 3 a b" (the callback, the item's id, its args), or for shows the
// object too ("show 3 item3#17", the object's instance id telling reused objects apart).
constexpr const char* kListMain = R"(
calls = {}
local function describe(tag, item, ...)
  local parts = { tag, tostring(item.id) }
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring(select(i, ...)) end
  return table.concat(parts, ' ')
end
handlers = {
  onItemShow = function(self, item, ...) calls[#calls + 1] = describe('show', item, ...) end,
  onItemHide = function(self, item, ...) calls[#calls + 1] = describe('hide', item, ...) end,
  onItemRefresh = function(self, item, ...) calls[#calls + 1] = describe('refresh', item, ...) end,
}
function attach(list)
  for name, f in pairs(handlers) do list:setProxy(handlers, name, f) end
end
function joined() local s = table.concat(calls, ';') calls = {} return s end
)";

class UIListScriptTest : public quillmoor::testing::UiScriptFixture {
protected:
    void SetUp() override {
        mainScript(kListMain);
        start();
    }
    // A list with a 300 x 400 view and 100 x 50 items, settings given by `setup` (C++), started
    // and handed to scripts as `list` with the handlers attached.
    UIList& makeList(const std::function<void(UIList&)>& setup = {}, engine::Vector2 view = {300, 400},
                     engine::Vector2 item = {100, 50}) {
        tree_ = std::make_unique<UIListTree>(engine_->scene(), nullptr, view, item);
        if (setup) setup(*tree_->list);
        UIList& list = tree_->start();
        lua().globals().set("list", &list);
        lua().doString("attach(list)");
        return list;
    }
    std::string calls() { return eval("return joined()"); }
    std::string errorOf(const std::string& code) {
        return eval("local ok, e = pcall(function() " + code + " end) return ok and '' or tostring(e)");
    }

    std::unique_ptr<UIListTree> tree_;
};

TEST_F(UIListScriptTest, ItemsFillLinesAndTheContentGrowsWithTheirCount) {
    UIList& list = makeList([](UIList& l) { l.spacing = {10, 10}; });
    lua().doString("for i = 1, 5 do list:addItem({ 'n' .. i }) end");
    EXPECT_EQ(calls(), "");  // nothing shows before a refresh
    EXPECT_EQ(eval("return tostring(list:getItem(0).go)"), "nil");
    lua().doString("list:refresh(false)");
    EXPECT_EQ(list.capacity, 2);  // trunc(310 / 110)
    EXPECT_EQ(engine::rectTransformOf(tree_->content)->sizeDelta(), (engine::Vector2{300, 400}));  // max(400, 3 * 60 - 10)
    EXPECT_EQ(calls(), "show 0 n1;show 1 n2;show 2 n3;show 3 n4;show 4 n5");
    EXPECT_EQ(eval(R"(
local out = {}
for _, item in ipairs(list:getItemList()) do out[#out + 1] = item.x .. ',' .. item.y .. ' ' .. item.go.name end
return table.concat(out, ';'))"),
              "0,0 item0;110,0 item1;0,60 item2;110,60 item3;0,120 item4");
    EXPECT_EQ(engine::rectTransformOf(list.getItem(3)->go.get())->anchoredPosition(), (engine::Vector2{110, -60}));
    EXPECT_EQ(eval("return list:getItemCount()"), "5");
    // Twenty rows: the content is as tall as they are.
    lua().doString("for i = 6, 40 do list:addItem() end list:refresh(false)");
    EXPECT_EQ(engine::rectTransformOf(tree_->content)->sizeDelta().y, 20 * 60 - 10);
}

TEST_F(UIListScriptTest, OnlyItemsOverlappingTheViewGetObjectsAndAnEdgeThatTouchesDoesNotCount) {
    UIList& list = makeList();
    // The pool holds what fits (3 x 8) plus two rows, made up front.
    EXPECT_EQ(list.poolSize, 30);
    EXPECT_EQ(tree_->content->transform()->childCount(), 1 + 30);
    EXPECT_FALSE(tree_->item->activeSelf());
    lua().doString("for i = 1, 300 do list:addItem() end list:refresh(false) joined()");
    // Eight rows of 50 fill 400 exactly: the ninth (items 24 on) touches the bottom edge.
    EXPECT_TRUE(list.getItem(23)->visible);
    EXPECT_FALSE(list.getItem(24)->visible);
    EXPECT_FALSE(list.getItem(24)->go);
    // Half a row down: rows 0 to 8 overlap the view.
    tree_->scrollTo({0, 25});
    list.refresh(false);
    EXPECT_TRUE(list.getItem(0)->visible);
    EXPECT_TRUE(list.getItem(26)->visible);
    EXPECT_EQ(calls(), "show 24;show 25;show 26");
    // A whole row down: row 0 touches the top edge and leaves.
    tree_->scrollTo({0, 50});
    list.refresh(false);
    EXPECT_EQ(calls(), "hide 0;hide 1;hide 2");
    EXPECT_FALSE(list.getItem(0)->go);
    // Scrolling far: objects are reused, never more than the pool.
    for (float y = 0; y < 5000; y += 37) {
        tree_->scrollTo({0, y});
        list.refresh(false);
    }
    EXPECT_EQ(tree_->content->transform()->childCount(), 1 + 30);
}

TEST_F(UIListScriptTest, TheScrollViewDrivesRefreshesAndItsAxisFollowsTheDirection) {
    UIList& list = makeList([](UIList& l) { l.direction = UIList::Direction::Horizontal; });
    EXPECT_TRUE(tree_->scroll->horizontal);
    EXPECT_FALSE(tree_->scroll->vertical);
    lua().doString("for i = 1, 100 do list:addItem() end list:refresh(false) joined()");
    frames(1);  // the scroll view's first look at its content
    // Columns of eight: three columns fill 300.
    EXPECT_EQ(list.capacity, 8);
    EXPECT_EQ(list.getItem(8)->x, 100);
    EXPECT_EQ(list.getItem(8)->y, 0);
    tree_->scrollTo({-150, 0});
    frames(1);  // the scroll view reports the change in its late frame
    EXPECT_FALSE(list.getItem(0)->visible);
    EXPECT_TRUE(list.getItem(24)->visible);
    EXPECT_EQ(calls().substr(0, 6), "hide 0");
}

// A drag on the view scrolls the content, and the list follows in each frame.
TEST_F(UIListScriptTest, DraggingTheViewScrollsTheListsContent) {
    UIList& list = makeList();
    tree_->root->addComponent<engine::Canvas>();
    tree_->view->addComponent<engine::Image>();  // what the pointer hits
    lua().doString("for i = 1, 300 do list:addItem() end list:refresh(false) joined()");
    frames(1);
    // Up the screen (its y grows upwards); the drag starts with the first move.
    ui().input().pointerPressed({150, 200});
    frames(1);
    for (float y = 210; y <= 310; y += 10) {
        ui().input().pointerMoved({150, y});
        frames(1);
    }
    ui().input().pointerReleased({150, 310});
    frames(1);
    EXPECT_FLOAT_EQ(engine::rectTransformOf(tree_->content)->anchoredPosition().y, 100);
    // Two rows went up out of view and two came in below, a row at a time as the drag went on.
    EXPECT_FALSE(list.getItem(5)->visible);
    EXPECT_TRUE(list.getItem(6)->visible);
    EXPECT_TRUE(list.getItem(29)->visible);
    EXPECT_FALSE(list.getItem(30)->visible);
    EXPECT_EQ(calls(), "show 24;show 25;show 26;hide 0;hide 1;hide 2;show 27;show 28;show 29;hide 3;hide 4;hide 5");
}

TEST_F(UIListScriptTest, CallbacksPassTheTableTheItemAndItsArgsAndMissingOnesAreSkipped) {
    makeList();
    lua().doString(R"(
list:addItem({ 'a', 7, true })
list:addItem()
list:refresh(true)
)");
    EXPECT_EQ(calls(), "show 0 a 7 true;refresh 0 a 7 true;show 1;refresh 1");
    // The handler's table comes first.
    lua().doString(R"(
list:setProxy(handlers, 'onItemRefresh', function(self, item) calls[#calls + 1] = tostring(self == handlers) end)
list:refreshItem(list:getItem(0))
)");
    EXPECT_EQ(calls(), "true");
    // Without handlers nothing is called, and nothing fails.
    lua().doString(R"(
list:initProxy({ 'onItemShow' })
list:setProxy('onItemShow', function() end)
list:setProxy('onItemHide', function() end)
list:setProxy('onItemRefresh', function() end)
list:removeAt(0)
list:refresh(true)
)");
    EXPECT_EQ(calls(), "");
}

TEST_F(UIListScriptTest, AForcedRefreshRefreshesEveryVisibleItemOnceRightAfterItsShow) {
    UIList& list = makeList();
    lua().doString("for i = 1, 40 do list:addItem() end list:refresh(false) joined()");
    tree_->scrollTo({0, 50});
    list.refresh(true);
    std::string expected = "hide 0;hide 1;hide 2";
    for (int i = 3; i < 24; ++i) expected += ";refresh " + std::to_string(i);
    for (int i = 24; i < 27; ++i) expected += ";show " + std::to_string(i) + ";refresh " + std::to_string(i);
    EXPECT_EQ(calls(), expected);
}

TEST_F(UIListScriptTest, RemovingTheVisibleFirstItemHidesItAndShowsTheOthersAgainWhereTheyMoved) {
    UIList& list = makeList([](UIList& l) { l.spacing = {10, 10}; });  // two a row
    lua().doString("for i = 1, 4 do list:addItem() end list:refresh(false) joined()");
    engine::GameObject* secondObject = list.getItem(1)->go.get();
    lua().doString("list:removeItem(list:getItem(0))");
    EXPECT_EQ(calls(), "hide 0");
    lua().doString("list:refresh(false)");
    // Each moved: shown again (not hidden) with the object it had.
    EXPECT_EQ(calls(), "show 1;show 2;show 3");
    EXPECT_EQ(list.getItem(0)->go.get(), secondObject);
    EXPECT_EQ(list.getItem(0)->x, 0);
    EXPECT_EQ(list.getItem(1)->index, 1);
    // removeAt is by list position.
    lua().doString("list:removeAt(2) list:refresh(false)");
    EXPECT_EQ(calls(), "hide 3");
    EXPECT_EQ(list.getItemCount(), 2);
}

// A handler that edits or refreshes the list: the walk goes on over the list as it now is.
TEST_F(UIListScriptTest, AHandlerChangingTheListMidRefreshLeavesTheWalkOnTheChangedList) {
    UIList& list = makeList([](UIList& l) { l.spacing = {10, 10}; });  // two a row
    lua().doString(R"(
for i = 1, 4 do list:addItem() end
local show = handlers.onItemShow
list:setProxy(handlers, 'onItemShow', function(self, item, ...)
  show(self, item, ...)
  if item.id == 1 and not removed then removed = true list:removeAt(0) end
end)
list:refresh(false)
)");
    // Item 0 goes while item 1 shows; the walk's next position now holds item 3 (item 2 moved
    // below it).
    EXPECT_EQ(calls(), "show 0;show 1;hide 0;show 3");
    EXPECT_EQ(list.getItemCount(), 3);
}

TEST_F(UIListScriptTest, AHandlerRefreshingTheListMidRefreshLeavesTheRestOfTheWalkToBeDone) {
    makeList([](UIList& l) { l.spacing = {10, 10}; });  // two a row, four rows in view
    lua().doString(R"(
for i = 1, 8 do list:addItem() end
list:refresh(false)
joined()
local hide = handlers.onItemHide
list:setProxy(handlers, 'onItemHide', function(self, item, ...)
  hide(self, item, ...)
  if item.id == 0 and not nested then nested = true list:refreshView(false) end
end)
list.content.transform.anchoredPosition = Vector2.New(0, 60)
list:refresh(true)
)");
    // The refresh inside the first hide hides the row that left (item 0 too: it still has its
    // object then); the forced walk then refreshes every item in view.
    EXPECT_EQ(calls(), "hide 0;hide 0;hide 1;refresh 2;refresh 3;refresh 4;refresh 5;refresh 6;refresh 7");
}

TEST_F(UIListScriptTest, MaxSizeEvictsTheFirstItemAndIdentitiesRunOnUntilAClear) {
    UIList& list = makeList([](UIList& l) { l.maxSize = 3; });
    lua().doString("for i = 1, 3 do list:addItem() end list:refresh(false) joined()");
    EXPECT_EQ(eval("return list:addItem().id"), "3");
    EXPECT_EQ(calls(), "hide 0");
    EXPECT_EQ(list.getItemCount(), 3);
    EXPECT_EQ(list.getItem(0)->id, 1);
    lua().doString("list:clear()");
    EXPECT_EQ(calls(), "hide 1;hide 2");  // item 3 was never shown: no refresh since it came
    EXPECT_EQ(list.getItemCount(), 0);
    EXPECT_EQ(eval("return list:addItem().id"), "0");
}

TEST_F(UIListScriptTest, TheThreeAlignmentsPlaceLinesAndRoundPaddingHalvesTowardZero) {
    struct Case {
        const char* name;
        UIList::Direction direction;
        UIList::Align align;
        UIList::Padding padding;
        engine::Vector2 first, last;  // items 0 and 3
    };
    // View 300 x 400, items 100 x 50, spacing 0, four items.
    const Case cases[] = {
        // Two fit beside the paddings (292 / 100).
        {"normal", UIList::Direction::Vertical, UIList::Align::Normal, {5, 3, 7, 1}, {5, 7}, {105, 57}},
        {"invert", UIList::Direction::Vertical, UIList::Align::Invert, {5, 3, 7, 1}, {197, 1}, {97, 51}},
        // Capacity 3 without padding: the second row's one item sits in the middle.
        {"center", UIList::Direction::Vertical, UIList::Align::Center, {0, 0, 0, 0}, {0, 0}, {100, 50}},
        // L/2 = 2 and R/2 = -1 (trunc(-3 / 2)), capacity trunc(298 / 100) = 2: m = 150 + 2 + 1 - 100.
        {"center rounding", UIList::Direction::Vertical, UIList::Align::Center, {5, -3, 0, 0}, {53, 0}, {153, 50}},
        {"horizontal invert", UIList::Direction::Horizontal, UIList::Align::Invert, {2, 4, 6, 8}, {4, 342}, {4, 192}},
        // Eight a column; four items centred across the height: m = 200 + 3 - 4 - 100.
        {"horizontal center", UIList::Direction::Horizontal, UIList::Align::Center, {0, 0, 7, 9}, {0, 99}, {0, 249}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIList& list = makeList([&](UIList& l) {
            l.direction = c.direction;
            l.align = c.align;
            l.padding = c.padding;
        });
        for (int i = 0; i < 4; ++i) list.addItem();
        list.refresh(false);
        EXPECT_EQ((engine::Vector2{list.getItem(0)->x, list.getItem(0)->y}), c.first);
        EXPECT_EQ((engine::Vector2{list.getItem(3)->x, list.getItem(3)->y}), c.last);
        calls();
    }
}

TEST_F(UIListScriptTest, MoveToStopsShortOfTheEndAndSlidesTweenTheContent) {
    engine::tween::TweenManager tweens(*engine_);
    UIList& list = makeList();
    lua().doString("for i = 1, 60 do list:addItem() end list:refresh(false) joined()");
    // Twenty rows of 50 make the content 1000 high: the view goes down 600 at most.
    lua().doString("list:moveTo(list:getItem(30))");
    EXPECT_EQ(engine::rectTransformOf(tree_->content)->anchoredPosition(), (engine::Vector2{0, 500}));
    EXPECT_TRUE(list.getItem(30)->visible);
    lua().doString("list:moveTo(list:getItem(57))");
    EXPECT_EQ(engine::rectTransformOf(tree_->content)->anchoredPosition(), (engine::Vector2{0, 600}));
    lua().doString("list:moveTo(nil)");
    EXPECT_EQ(engine::rectTransformOf(tree_->content)->anchoredPosition(), (engine::Vector2{0, 0}));
    calls();

    lua().doString("slid = 0 list:slideToEnd(function() slid = slid + 1 end)");
    frames(5);
    const float midway = engine::rectTransformOf(tree_->content)->anchoredPosition().y;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 600);
    EXPECT_NE(calls(), "");  // refreshed on the way
    EXPECT_EQ(eval("return slid"), "0");
    frames(30);
    EXPECT_EQ(engine::rectTransformOf(tree_->content)->anchoredPosition(), (engine::Vector2{0, 600}));
    EXPECT_TRUE(list.getItem(59)->visible);
    EXPECT_EQ(eval("return slid"), "1");

    // To a position without the limit, and back with slideTo.
    lua().doString("list:slidToPos(Vector2.New(0, 700), nil, 0.1)");
    frames(10);
    EXPECT_EQ(engine::rectTransformOf(tree_->content)->anchoredPosition().y, 700);
    lua().doString("list:slideTo(list:getItem(3), function() slid = 10 end, 0.1)");
    frames(10);
    EXPECT_EQ(engine::rectTransformOf(tree_->content)->anchoredPosition().y, 50);
    EXPECT_EQ(eval("return slid"), "10");
    EXPECT_NE(errorOf("list:slideTo(nil, nil, 1)"), "");

    // An empty list does not slide and never calls back.
    lua().doString("list:clear() list:slideToEnd(function() slid = -1 end)");
    frames(30);
    EXPECT_EQ(eval("return slid"), "10");
}

TEST_F(UIListScriptTest, ItemsAreRecordsScriptsMakeReadWriteAndWalk) {
    makeList();
    lua().doString(R"(
list:addItem({ 'a', 1 })
list:addItem({ 'b', 2 })
walked = {}
list:loopItems(function(item, name, n) walked[#walked + 1] = item.id .. name .. n end)
)");
    EXPECT_EQ(eval("return table.concat(walked, ',')"), "0a1,1b2");
    EXPECT_EQ(eval(R"(
local item = UIList.Item.New()
item.id = 9 item.x = 1.5 item.visible = true
return item.id .. ' ' .. item.x .. ' ' .. tostring(item.visible) .. ' ' .. tostring(item.dirty))"),
              "9 1.5 true true");
    EXPECT_EQ(eval("return list:getItem(1) == list:getItemList()[2] and 'same' or 'other'"), "same");
    EXPECT_EQ(eval("return UIList.Direction.Horizontal .. UIList.Align.Center .. UIList.Align.Invert"), "112");
    EXPECT_EQ(eval("return tostring(list.RectContent == list.content.transform)"), "true");
    lua().doString("list.padding = { left = 1, right = 2, top = 3, bottom = 4 } list.spacing = Vector2.New(5, 6)");
    EXPECT_EQ(eval("local p = list.padding return p.left .. p.right .. p.top .. p.bottom .. list.spacing.y"), "12346");
    EXPECT_NE(errorOf("list.align = 3"), "");
    EXPECT_NE(errorOf("list:getItem(2)"), "");
    EXPECT_NE(errorOf("list:removeAt(-1)"), "");
}

TEST_F(UIListScriptTest, RefreshingAnItemNotInTheListIsLoggedAndChangesNothing) {
    makeList();
    lua().doString(R"(
list:addItem() list:refresh(false) joined()
local stranger = UIList.Item.New()
stranger.index = 4
list:refreshItem(stranger)
local removed = list:getItem(0)
list:removeItem(removed)
joined()
list:refreshItem(removed)
)");
    EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "refresh item error , item with index 4 not exist"));
    EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "refresh item error , item with index 0 not exist"));
    EXPECT_EQ(calls(), "");
}

TEST_F(UIListScriptTest, ATemplateWiderThanTheViewShowsNothing) {
    UIList& list = makeList({}, {300, 400}, {320, 50});
    lua().doString("for i = 1, 3 do list:addItem() end list:refresh(true)");
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(eval("return list:refreshPositions()"), "0");
}

TEST_F(UIListScriptTest, AMissingPartOfTheStructureIsAnErrorNamingIt) {
    struct Case {
        const char* name;
        std::function<void(UIListTree&)> breakIt;
        const char* message;
    };
    const Case cases[] = {
        {"no template", [this](UIListTree& t) { engine_->scene().destroyImmediate(t.item); }, "no item template"},
        {"no content", [this](UIListTree& t) { engine_->scene().destroyImmediate(t.content); }, "no content"},
        {"no scroll view", [this](UIListTree& t) { engine_->scene().destroyImmediate(t.scroll); }, "has no ScrollRect"},
        {"no view", [this](UIListTree& t) { engine_->scene().destroyImmediate(t.view); }, "no view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        UIListTree tree(engine_->scene(), nullptr, {300, 400}, {100, 50});
        c.breakIt(tree);
        tree.start();  // the error is logged by the hook that ran the initialisation
        EXPECT_TRUE(log_.containsSubstring(c.message));
        EXPECT_TRUE(log_.containsSubstring("UIList on 'List'"));
        EXPECT_FALSE(tree.list->initialized);
        tree.list->addItem();
        try {
            tree.list->refresh(false);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        engine_->scene().destroyImmediate(tree.root);
    }
}

TEST_F(UIListScriptTest, DestroyingTheListHidesItsItemsAndDestroysItsObjects) {
    UIList& list = makeList();
    lua().doString("for i = 1, 2 do list:addItem() end list:refresh(false) joined()");
    engine::ObjectRef<engine::GameObject> shown = list.getItem(0)->go;
    engine_->scene().destroyImmediate(tree_->root);
    EXPECT_EQ(calls(), "hide 0;hide 1");
    EXPECT_FALSE(shown);
}

}  // namespace
