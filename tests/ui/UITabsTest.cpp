// The tab group: the first frame's selection, clicks and select, the pages and the two visual
// states of each tab, and what the scripts are told, in which order.
#include "UiScriptFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "ui/Proxy.h"
#include "ui/UITab.h"
#include "ui/UITabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::GameObject;
using quillmoor::UITab;
using quillmoor::UITabs;

namespace {

// Each callback records its name, the tab's object name and its index, and which pages are
// shown at that moment ("deselect Tab0 0 [2]").
constexpr const char* kTabsMain = R"(
calls = {}
pages = {}
local function shown()
  local out = {}
  for i, page in ipairs(pages) do if page.activeSelf then out[#out + 1] = tostring(i - 1) end end
  return '[' .. table.concat(out, ',') .. ']'
end
handlers = {}
function handlers:onSelect(tab, index) calls[#calls + 1] = 'select ' .. tab.gameObject.name .. ' ' .. index .. ' ' .. shown() end
function handlers:onDeselect(tab, index) calls[#calls + 1] = 'deselect ' .. tab.gameObject.name .. ' ' .. index .. ' ' .. shown() end
function attach(group)
  group:setProxy(handlers, 'onSelect', handlers.onSelect)
  group:setProxy(handlers, 'onDeselect', handlers.onDeselect)
end
function joined() local s = table.concat(calls, ';') calls = {} return s end
)";

class UITabsTest : public quillmoor::testing::UiScriptFixture {
protected:
    void SetUp() override {
        mainScript(kTabsMain);
        start();
    }
    // A group of `count` tabs side by side, each with its two state objects and a page, started
    // after the scripts attached their functions; the first frame has run.
    void makeTabs(int count, bool withObjects = true) {
        GameObject* groupObject = GameObject::create(engine_->scene(), "Tabs");
        groupObject->setActive(false);
        group_ = groupObject->addComponent<UITabs>();
        for (int i = 0; i < count; ++i) {
            const std::string name = "Tab" + std::to_string(i);
            GameObject* go = box(name, {static_cast<float>(i * 120 - 120), 0});
            go->addComponent<engine::Button>();
            UITab* tab = go->addComponent<UITab>();
            if (withObjects) {
                tab->active = GameObject::create(engine_->scene(), name + "On");
                tab->inactive = GameObject::create(engine_->scene(), name + "Off");
                GameObject* page = GameObject::create(engine_->scene(), "Page" + std::to_string(i));
                tab->content = page;
                lua().globals().set("page", page);
                lua().doString("pages[#pages + 1] = page");
            }
            group_->tabs.emplace_back(tab);
            tabs_.push_back(tab);
        }
        groupObject->setActive(true);
        lua().globals().set("group", static_cast<quillmoor::Proxy*>(group_));
        lua().doString("attach(group)");
        frames(1);
    }
    std::string calls() { return eval("return joined()"); }
    // Screen point of tab i's centre.
    engine::Vector2 at(int i) const { return {static_cast<float>(400 + i * 120 - 120), 300}; }

    UITabs* group_ = nullptr;
    std::vector<UITab*> tabs_;
};

TEST_F(UITabsTest, TheFirstFrameSelectsTheFirstTabAndDeselectsTheOthers) {
    makeTabs(3);
    EXPECT_EQ(calls(), "deselect Tab1 1 [0,2];deselect Tab2 2 [0];select Tab0 0 [0]");
    EXPECT_TRUE(tabs_[0]->selected);
    EXPECT_FALSE(tabs_[1]->selected);
    EXPECT_TRUE(tabs_[0]->content->activeSelf());
    EXPECT_FALSE(tabs_[2]->content->activeSelf());
    EXPECT_TRUE(tabs_[0]->active->activeSelf());
    EXPECT_FALSE(tabs_[0]->inactive->activeSelf());
    EXPECT_FALSE(tabs_[1]->active->activeSelf());
    EXPECT_TRUE(tabs_[1]->inactive->activeSelf());
    EXPECT_EQ(tabs_[2]->tabs.get(), group_);
    // The first tab is a button: it has the selection focus.
    EXPECT_EQ(engine::EventSystem::current()->currentSelectedGameObject(), tabs_[0]->gameObject());
}

TEST_F(UITabsTest, AClickSelectsItsTabAfterDeselectingTheSelectedOneAndTheSelectedTabIgnoresIt) {
    makeTabs(3);
    calls();
    click(at(0));
    EXPECT_EQ(calls(), "");
    click(at(2));
    // Tab 0's page is hidden before tab 2's is shown.
    EXPECT_EQ(calls(), "deselect Tab0 0 [];select Tab2 2 [2]");
    EXPECT_TRUE(tabs_[2]->selected);
    EXPECT_FALSE(tabs_[0]->selected);
    EXPECT_TRUE(tabs_[0]->inactive->activeSelf());
    EXPECT_TRUE(tabs_[2]->active->activeSelf());
}

TEST_F(UITabsTest, SelectingTheSelectedTabAgainReportsItsSelectionOnly) {
    makeTabs(3);
    group_->select(1);
    calls();
    group_->select(1);
    EXPECT_EQ(calls(), "select Tab1 1 [1]");
    EXPECT_THROW(group_->select(3), std::out_of_range);
    EXPECT_TRUE(tabs_[1]->selected);
}

TEST_F(UITabsTest, TabsWithoutStateObjectsOrPagesStillChangeSelectionAndReportIt) {
    makeTabs(2, false);
    EXPECT_EQ(calls(), "deselect Tab1 1 [];select Tab0 0 []");
    click(at(1));
    EXPECT_EQ(calls(), "deselect Tab0 0 [];select Tab1 1 []");
    EXPECT_TRUE(tabs_[1]->selected);
}

TEST_F(UITabsTest, AGroupWhoseFirstEntryIsEmptySelectsNothingAtStart) {
    GameObject* groupObject = GameObject::create(engine_->scene(), "Tabs");
    groupObject->setActive(false);
    auto* group = groupObject->addComponent<UITabs>();
    UITab* tab = box("Tab")->addComponent<UITab>();
    group->tabs = {engine::ObjectRef<UITab>(), engine::ObjectRef<UITab>(tab)};
    groupObject->setActive(true);
    lua().globals().set("group", static_cast<quillmoor::Proxy*>(group));
    lua().doString("attach(group)");
    frames(1);
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(tab->selected);  // marked, as all start
    EXPECT_EQ(tab->tabs.get(), group);
}

}  // namespace
