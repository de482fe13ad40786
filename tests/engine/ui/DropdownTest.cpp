#include "engine/ui/UiFixture.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::GameObject;
using engine::Key;
using engine::RectTransform;
using engine::Vector2;
using ::testing::ElementsAre;
using uitest::Screen;

namespace {

// A dropdown at screen (400, 500) whose template is a scroll view 90 high below it (screen y
// 365..455): a masked viewport over all of it, a content along its top, and an item of 30 at
// the content's top.
struct ScrollingDropdown {
    Screen s;
    engine::Dropdown* dropdown = nullptr;
    std::vector<int> values;

    explicit ScrollingDropdown(int options) {
        GameObject* go = s.add("Dropdown", {0, 200}, {160, 30});
        go->addComponent<engine::Image>();
        dropdown = go->addComponent<engine::Dropdown>();
        GameObject* templ = s.add("Template", {0, -90}, {160, 90}, go);
        templ->addComponent<engine::Image>();
        auto* scroll = templ->addComponent<engine::ScrollRect>();
        GameObject* viewport = s.add("Viewport", {0, 0}, {0, 0}, templ);
        stretch(Screen::rect(viewport), {0, 0}, {1, 1});
        viewport->addComponent<engine::RectMask2D>();
        GameObject* content = s.add("Content", {0, 0}, {0, 30}, viewport);
        stretch(Screen::rect(content), {0, 1}, {1, 1});
        GameObject* item = s.add("Item", {0, 0}, {0, 30}, content);
        stretch(Screen::rect(item), {0, 1}, {1, 1});
        item->addComponent<engine::Image>();
        item->addComponent<engine::Toggle>();
        dropdown->itemText = s.add("Item Label", {0, 0}, {160, 30}, item)->addComponent<engine::Text>();
        scroll->content = Screen::rect(content);
        scroll->viewport = Screen::rect(viewport);
        scroll->horizontal = false;
        scroll->movementType = engine::ScrollRect::MovementType::Clamped;
        dropdown->templateObject = templ;
        std::vector<std::string> texts;
        for (int i = 0; i < options; ++i) texts.push_back("Option " + std::to_string(i));
        dropdown->addOptions(texts);
        dropdown->onValueChanged.addListener([this](int v) { values.push_back(v); });
        s.frame();
    }
    // Anchored along the parent's edge (or over all of it), pivot at the top, offsets kept.
    static void stretch(RectTransform* rt, Vector2 anchorMin, Vector2 anchorMax) {
        const Vector2 size = rt->sizeDelta();
        rt->setAnchorMin(anchorMin);
        rt->setAnchorMax(anchorMax);
        rt->setPivot({0.5f, 1});
        rt->setSizeDelta(size);
        rt->setAnchoredPosition({0, 0});
    }
    engine::ScrollRect* scroll() const { return dropdown->listScrollView(); }
    float contentY() const { return scroll()->content->anchoredPosition().y; }
    // Whether the option's item lies wholly inside the scroll view on screen.
    bool shown(int option) const {
        auto* item = dropdown->transform()->find("Dropdown List/Viewport/Content/Item " + std::to_string(option) +
                                                 ": Option " + std::to_string(option));
        if (!item) return false;
        const engine::Rect view = engine::screenRectOf(*scroll()->viewport.get());
        const engine::Rect r = engine::screenRectOf(*engine::asRectTransform(item));
        return r.yMin() >= view.yMin() - 0.01f && r.yMax() <= view.yMax() + 0.01f;
    }
    void press(Key key) {
        s.ui.input().keyPressed(key);
        s.frame();
    }
};

}  // namespace

TEST(Dropdown, TheOpenedListScrollsTheChosenOptionIntoView) {
    ScrollingDropdown d(10);
    d.dropdown->setValueWithoutNotify(7);
    d.s.click({400, 500});
    ASSERT_TRUE(d.dropdown->isExpanded());
    ASSERT_NE(d.scroll(), nullptr);
    // Ten items of 30 in the content; option 7 (content y -210..-240) rests on the view's bottom.
    EXPECT_FLOAT_EQ(d.scroll()->content->rect().height, 300);
    EXPECT_FLOAT_EQ(d.contentY(), 150);
    EXPECT_TRUE(d.shown(7));
    EXPECT_FALSE(d.shown(3));

    // Keys choose the neighbours and keep them in view, telling the listeners each time.
    d.press(Key::Down);
    EXPECT_FLOAT_EQ(d.contentY(), 180);
    for (int i = 0; i < 5; ++i) d.press(Key::Up);
    EXPECT_EQ(d.dropdown->value(), 3);
    EXPECT_FLOAT_EQ(d.contentY(), 90);  // option 3 at the view's top
    EXPECT_TRUE(d.shown(3));
    EXPECT_THAT(d.values, ElementsAre(8, 7, 6, 5, 4, 3));
    auto* third = d.dropdown->transform()->find("Dropdown List/Viewport/Content/Item 3: Option 3");
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->gameObject()->getComponent<engine::Toggle>()->isOn());

    // The wheel over the list scrolls it, held within the content.
    d.s.ui.input().pointerMoved({400, 410});
    d.s.ui.input().scrolled({0, -1});
    d.s.frame();
    EXPECT_FLOAT_EQ(d.contentY(), 110);
    d.s.ui.input().scrolled({0, -100});
    d.s.frame();
    EXPECT_FLOAT_EQ(d.contentY(), 210);  // the last item at the bottom
    EXPECT_TRUE(d.shown(9));

    // An item clicked in the scrolled list is chosen; Escape closes without choosing.
    d.s.click(engine::screenRectOf(*engine::asRectTransform(d.dropdown->transform()->find(
                                       "Dropdown List/Viewport/Content/Item 8: Option 8")))
                  .center());
    EXPECT_FALSE(d.dropdown->isExpanded());
    EXPECT_EQ(d.dropdown->value(), 8);
    d.dropdown->select();
    d.dropdown->show();
    d.press(Key::Escape);
    EXPECT_FALSE(d.dropdown->isExpanded());
    EXPECT_EQ(d.dropdown->value(), 8);
}

TEST(Dropdown, AListWithRoomToSpareShrinksToItsItems) {
    ScrollingDropdown d(2);
    d.dropdown->show();
    ASSERT_TRUE(d.dropdown->isExpanded());
    auto* list = engine::asRectTransform(d.dropdown->transform()->find("Dropdown List"));
    EXPECT_FLOAT_EQ(list->rect().height, 60);
    EXPECT_FLOAT_EQ(d.scroll()->content->rect().height, 60);
    EXPECT_FLOAT_EQ(d.contentY(), 0);
    EXPECT_TRUE(d.shown(1));
}

TEST(Dropdown, APressOutsideTheOpenListClosesItAndOneOnAnItemChoosesIt) {
    ScrollingDropdown d(10);
    d.s.click({400, 500});
    ASSERT_TRUE(d.dropdown->isExpanded());
    d.s.click({700, 100});  // nothing there
    EXPECT_FALSE(d.dropdown->isExpanded());

    d.s.click({400, 500});
    ASSERT_TRUE(d.dropdown->isExpanded());
    d.s.ui.input().pointerPressed({400, 440});  // on option 0, which takes the selection
    d.s.frame();
    EXPECT_TRUE(d.dropdown->isExpanded());
    d.s.ui.input().pointerReleased({400, 440});
    d.s.frame();
    EXPECT_FALSE(d.dropdown->isExpanded());
    EXPECT_TRUE(d.values.empty());  // option 0 was the value already
    d.s.click({400, 500});
    d.s.click({400, 410});  // option 1
    EXPECT_THAT(d.values, ElementsAre(1));
}
