// Pointer events and control events reaching scripts: EventSender, UIButton and CUIBase.
#include "UiScriptFixture.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "ui/CUIBase.h"
#include "ui/EventSender.h"

#include <gtest/gtest.h>

using engine::GameObject;
using quillmoor::CUIBase;
using quillmoor::EventSender;
using quillmoor::UIButton;

namespace {

// Scripts record what reaches them in the global `log` (one line per call) and the sounds
// played in `sounds`.
constexpr const char* kForwardingMain = R"(
log = {}
sounds = {}
function note(...)
  local parts = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == 'table' then v = v.name or 'table'
    elseif type(v) == 'userdata' and v.name then v = v.name end
    parts[#parts + 1] = tostring(v)
  end
  log[#log + 1] = table.concat(parts, ' ')
end
function joined() return table.concat(log, ';') end
function clickSound(name) sounds[#sounds + 1] = name end
)";

// Shared fixture for the tests that forward events to scripts: it loads the recording script, runs
// frames, and reads back what the script noted. A test creates its objects, calls boot(), hands
// script tables to the components, drives the pointer or a control, then compares log() with one
// expected string. Entries pile up until clearLog(), so a test with several phases clears between
// them.
class EventForwarding : public quillmoor::testing::UiScriptFixture {
protected:
    // `extra` is appended to the recording script, so its functions may call note(). Tables it
    // defines exist only after this call, which is why tests fetch them from the globals
    // afterwards. The closing frame lays out objects made beforehand, so that pointer positions
    // hit them.
    void boot(const std::string& extra = "") {
        mainScript(std::string(kForwardingMain) + extra);
        start();
        frames();
    }
    std::string log() { return eval("return joined()"); }
    std::string sounds() { return eval("return table.concat(sounds, ';')"); }
    // Puts new tables into both globals. note() and clickSound() look these globals up on each
    // call, so handlers bound earlier record into the new tables.
    void clearLog() { lua().doString("log = {} sounds = {}"); }
};

TEST_F(EventForwarding, AnEventSenderCallsItsTablesPointerAndDragFunctions) {
    GameObject* go = box("Target");
    auto* sender = go->addComponent<UIButton>();  // a button marker forwards as its base does
    // Each pass of the loop has its own `f`, so every function logs the name it was stored under,
    // followed by its table, the object and the pointer position.
    boot(R"(
target = { name = 'tab' }
for _, f in ipairs({'onPointerDown', 'onPointerUp', 'onBeginDrag', 'onDrag', 'onEndDrag'}) do
  target[f] = function(self, go, e) note(f, self, go, e.position.x, e.position.y) end
end
)");
    sender->luaTab = lua().globals().get<engine::LuaTable>("target");

    press({400, 300});
    // One move of 40 pixels is enough to yield both onBeginDrag and onDrag, each reporting 440. On
    // release, onPointerUp comes before onEndDrag.
    ui().input().pointerMoved({440, 300});
    frames();
    release({440, 300});
    EXPECT_EQ(log(),
              "onPointerDown tab Target 400 300;onBeginDrag tab Target 440 300;onDrag tab Target 440 300;"
              "onPointerUp tab Target 440 300;onEndDrag tab Target 440 300");

    // A click forwards nothing of its own; a table without "onDrag" ignores drags silently; no
    // table at all ignores everything.
    clearLog();
    // The sender refers to this same table, so removing the function here changes what it finds at
    // the next event, without assigning luaTab again.
    lua().doString("target.onDrag = nil");
    click({400, 300});
    EXPECT_EQ(log(), "onPointerDown tab Target 400 300;onPointerUp tab Target 400 300");
    clearLog();
    press({400, 300});
    ui().input().pointerMoved({440, 300});
    frames();
    // Checked while the pointer is still down, so the release events are not in the log yet.
    // onBeginDrag still arrives, and only the missing onDrag leaves a gap.
    EXPECT_EQ(log(), "onPointerDown tab Target 400 300;onBeginDrag tab Target 440 300");
    release({440, 300});
    sender->luaTab.release();
    clearLog();
    click({400, 300});
    EXPECT_EQ(log(), "");
    // An empty log alone would not show that missing functions and a missing table are ignored
    // quietly, so the engine's log must hold no error either.
    for (const auto& line : log_.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(EventForwarding, ScriptsSeeAButtonAsAnEventSender) {
    GameObject* go = box("Button");
    auto* button = go->addComponent<UIButton>();
    boot("target = { name = 'tab', onPointerDown = function(self, go) note('down', self, go) end }");
    // Under its own name and under its base's, the same component, with the base's members.
    EXPECT_EQ(eval("local go = Engine.GameObject.find('Button') "
                   "local b, s = go:getComponent('UIButton'), go:getComponent('EventSender') "
                   "b.luaTab = target "
                   "return tostring(b == s) .. ' ' .. tostring(s.luaTab == target)"),
              "true true");
    // The script assigned luaTab through the component it found, and the C++ field sees it.
    EXPECT_EQ(button->luaTab.isSet(), true);
    press({400, 300});
    EXPECT_EQ(log(), "down tab Button");
    // A base class's name finds the first component of a derived class, in the order they were added.
    go->addComponent<EventSender>();
    // The EventSender just added matches the name exactly, yet the lookup still returns the
    // UIButton because that one was added first.
    EXPECT_EQ(eval("local go = Engine.GameObject.find('Button') "
                   "return tostring(go:getComponent('EventSender') == go:getComponent('UIButton'))"),
              "true");
    // A name no component answers to finds nothing.
    EXPECT_EQ(eval("return tostring(Engine.GameObject.find('Button'):getComponent('CUIBase'))"), "nil");
}

TEST_F(EventForwarding, AScriptErrorInAForwardedEventIsLoggedAndEndsOnlyThatCall) {
    GameObject* go = box("Target");
    auto* sender = go->addComponent<EventSender>();
    boot(
        "target = { onPointerDown = function() error('boom') end, onPointerUp = function() note('up') end }");
    sender->luaTab = lua().globals().get<engine::LuaTable>("target");
    // The click sends a down and an up event. The first handler raises, its error goes to the
    // engine's log, and the second handler still runs.
    click({400, 300});
    EXPECT_TRUE(log_.containsSubstring("boom"));
    EXPECT_EQ(log(), "up");
}

TEST_F(EventForwarding, APanelStartsWithItsOpenArgumentsThenAfterStart) {
    struct Case {
        const char* table;
        const char* args;  // Lua expression, or "" for no SetOpenCallArgs
        const char* expected;
    };
    // The open arguments are unpacked: {1, 'two', true} reaches start as three values after the
    // table. Without arguments the log must be exactly "start p", since note() counts with
    // select('#') and would print a passed nil. The last case has no start function, and
    // afterStart runs all the same.
    const Case cases[] = {
        {"{ name = 'p', start = function(self, ...) note('start', self, ...) end, "
         "afterStart = function(self) note('after', self) end }",
         "{1, 'two', true}", "start p 1 two true;after p"},
        {"{ name = 'p', start = function(self, ...) note('start', self, ...) end }", "", "start p"},
        {"{ name = 'p', afterStart = function(self) note('after', self) end }", "{1}", "after p"},
    };
    boot();
    for (const Case& c : cases) {
        clearLog();
        GameObject* panel = GameObject::create(engine_->scene(), "Panel");
        // Inactive before the component is added, so the panel cannot start until its table and
        // arguments are in place. Activating it below lets it start.
        panel->setActive(false);
        auto* base = panel->addComponent<CUIBase>();
        lua().doString(std::string("panelTable = ") + c.table);
        base->luaTab = lua().globals().get<engine::LuaTable>("panelTable");
        if (*c.args) {
            lua().doString(std::string("panelArgs = ") + c.args);
            base->SetOpenCallArgs(lua().globals().get<engine::LuaTable>("panelArgs"));
        }
        panel->setActive(true);
        frames();
        EXPECT_EQ(log(), c.expected) << c.table;
        // Removed at once, so that no panel of an earlier case is around to write into the next
        // case's log.
        engine_->scene().destroyImmediate(panel);
    }
}

// The bindings of one panel: every rule of binding once, sounds and argument orders.
class PanelBindings : public EventForwarding {
protected:
    // The controls are made first so that the frame run by boot() lays them out. `lt` carries a
    // name because note() prints a table by its `name`.
    void SetUp() override {
        makeControls();
        boot(R"(
lt = { name = 'lt' }
function handler(...) note('h', ...) end
function other(...) note('other', ...) end
)");
    }
    // A panel and its controls, made anew.
    void makeControls() {
        // Null on the first call, when there is nothing to destroy. Later calls remove the old set
        // at once, so that run(), which finds objects by name, cannot pick up a stale one.
        if (panelObject_) {
            for (GameObject* go : {panelObject_, button_, input_, slider_, toggle_, dropdown_})
                engine_->scene().destroyImmediate(go);
        }
        panelObject_ = GameObject::create(engine_->scene(), "Panel");
        panel_ = panelObject_->addComponent<CUIBase>();
        button_ = box("Btn", {0, 0});
        button_->addComponent<engine::Button>();
        input_ = box("Input", {0, 100});
        input_->addComponent<engine::InputField>();
        slider_ = box("Slider", {0, -100});
        slider_->addComponent<engine::Slider>();
        toggle_ = box("Toggle", {-200, 0});
        // Starts off, so that setIsOn(true) in a test is a real change and fires the event.
        toggle_->addComponent<engine::Toggle>()->setIsOnWithoutNotify(false);
        dropdown_ = box("Drop", {200, 0});
        // Three options make index 2, used by the dropdown cases, a valid choice.
        dropdown_->addComponent<engine::Dropdown>()->addOptions({"a", "b", "c"});
    }
    // Runs `code` with `panel` bound to the CUIBase and the controls by name.
    void run(const std::string& code) {
        // The locals and `code` form one chunk, so the names last for this run only. Looking them
        // up each time also keeps them right after makeControls() has replaced the objects.
        lua().doString(
            "local find = Engine.GameObject.find "
            "local panel = find('Panel'):getComponent('CUIBase') "
            "local btn, input, slider = find('Btn'), find('Input'), find('Slider') "
            "local toggle, drop = find('Toggle'), find('Drop') " +
            code);
    }
    GameObject *button_ = nullptr, *input_ = nullptr, *slider_ = nullptr, *toggle_ = nullptr,
               *dropdown_ = nullptr;
    GameObject* panelObject_ = nullptr;
    CUIBase* panel_ = nullptr;
};

TEST_F(PanelBindings, EachControlCallsItsFunctionWithTheArgumentsInItsOrder) {
    struct Case {
        const char* bind;
        // The lambdas read the fixture's pointers when called, not when the table is built, so
        // they act on the controls made for the current case.
        std::function<void()> fire;
        const char* expected;
    };
    // The order differs by control: a slider passes its value before the object, a toggle the
    // object before its value, and dropdown and text changes pass no object. End-edit passes the
    // object but not the text "x". Leaving out the table drops that argument, except for the
    // dropdown, where the handler gets nil and then 2.
    const Case cases[] = {
        {"panel:AddClick(btn, handler, lt)",
         [&] {
             click({400, 300});
         },
         "h lt Btn"},
        {"panel:AddClick(btn, handler)",
         [&] {
             click({400, 300});
         },
         "h Btn"},
        {"panel:AddEndEdit(input, handler, lt)",
         [&] { input_->getComponent<engine::InputField>()->onEndEdit.invoke("x"); }, "h lt Input"},
        {"panel:AddEndEdit(input, handler)",
         [&] { input_->getComponent<engine::InputField>()->onEndEdit.invoke("x"); }, "h Input"},
        {"panel:AddSliderOnValueChanged(slider, handler, lt)",
         [&] { slider_->getComponent<engine::Slider>()->setValue(0.5f); }, "h lt 0.5 Slider"},
        {"panel:AddSliderOnValueChanged(slider, handler)",
         [&] { slider_->getComponent<engine::Slider>()->setValue(0.5f); }, "h 0.5 Slider"},
        {"panel:AddToggleOnVlaueChanged(toggle, handler, lt)",
         [&] { toggle_->getComponent<engine::Toggle>()->setIsOn(true); }, "h lt Toggle true"},
        {"panel:AddToggleOnVlaueChanged(toggle, handler)",
         [&] { toggle_->getComponent<engine::Toggle>()->setIsOn(true); }, "h Toggle true"},
        {"panel:AddDropdownOnValueChanged(drop, handler, lt)",
         [&] { dropdown_->getComponent<engine::Dropdown>()->setValue(2); }, "h lt 2"},
        // The table goes first even when absent.
        {"panel:AddDropdownOnValueChanged(drop, handler)",
         [&] { dropdown_->getComponent<engine::Dropdown>()->setValue(2); }, "h nil 2"},
        {"panel:AddInputFieldOnValueChanged(input, handler, lt)",
         [&] { input_->getComponent<engine::InputField>()->setText("hey"); }, "h lt hey"},
        {"panel:AddInputFieldOnValueChanged(input, handler)",
         [&] { input_->getComponent<engine::InputField>()->setText("hey"); }, "h hey"},
    };
    for (const Case& c : cases) {
        makeControls();  // fresh for each case
        // Lays out the new button before a case clicks it by position.
        frames();
        run(c.bind);
        clearLog();
        c.fire();
        EXPECT_EQ(log(), c.expected) << c.bind;
    }
}

TEST_F(PanelBindings, AnObjectIsBoundOncePerRecordAndRemoveClickFreesIt) {
    // A second click binding, an end-edit binding on a clicked object, and a toggle binding on an
    // object with a slider binding are all ignored.
    run("panel:AddClick(btn, handler, nil, '-1') panel:AddClick(btn, other, nil, '-1') panel:AddEndEdit(btn, "
        "other)");
    run("panel:AddSliderOnValueChanged(slider, handler) panel:AddToggleOnVlaueChanged(slider, other)");
    clearLog();
    click({400, 300});
    slider_->getComponent<engine::Slider>()->setValue(1);
    // Had any of the ignored bindings taken effect, an "other" entry would appear here as well.
    EXPECT_EQ(log(), "h Btn;h 1 Slider");
    // Clicks and end-edits share one record, sliders and toggles another; these two queries read
    // them.
    EXPECT_TRUE(panel_->isClickBound(button_));
    EXPECT_TRUE(panel_->isValueChangeBound(slider_));

    // RemoveClick also takes listeners other code added; afterwards the object binds again.
    int others = 0;
    // Added straight to the control, so the panel has no record of it. The count staying at 0
    // shows that removal clears the whole event, not just the panel's own listener.
    button_->getComponent<engine::Button>()->onClick.addListener([&] { ++others; });
    run("panel:RemoveClick(btn)");
    clearLog();
    click({400, 300});
    EXPECT_EQ(log(), "");
    EXPECT_EQ(others, 0);
    EXPECT_FALSE(panel_->isClickBound(button_));
    run("panel:AddClick(btn, other, lt, '-1')");
    click({400, 300});
    EXPECT_EQ(log(), "other lt Btn");

    // Nothing happens for an absent object; an object without the control is a script error.
    run("panel:AddClick(nil, handler) panel:RemoveClick(nil)");
    try {
        run("panel:AddSliderOnValueChanged(btn, handler)");
        // Reached only if the binding raised nothing. FAIL() returns from the test, so the checks
        // below are then skipped.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("CUIBase.AddSliderOnValueChanged: 'Btn' has no Slider"),
                  std::string::npos)
            << e.what();
    }
    // A binding that fails must leave no record behind, or the object would count as bound with no
    // listener on it.
    EXPECT_FALSE(panel_->isValueChangeBound(button_));
}

TEST_F(PanelBindings, AClickPlaysItsSoundFirstUnlessItIsMinusOne) {
    struct Case {
        const char* bind;
        const char* sounds;  // after two clicks
    };
    // An empty name and an omitted one both select the default sound. The handlers log #sounds as
    // it is when they run: with a sound, the first click finds 1 entry and the second 2. Were the
    // sound played afterwards, they would find 0 and 1.
    const Case cases[] = {
        {"panel:AddClick(btn, function() note('click', #sounds) end, nil, 'coin')", "coin;coin"},
        {"panel:AddClick(btn, function() note('click', #sounds) end, nil, '')",
         "buttonClickCommon;buttonClickCommon"},
        {"panel:AddClick(btn, function() note('click', #sounds) end)", "buttonClickCommon;buttonClickCommon"},
        {"panel:AddClick(btn, function() note('click', #sounds) end, nil, '-1')", ""},
    };
    for (const Case& c : cases) {
        // The button is kept across the cases, so the previous binding has to go or the next
        // AddClick would be ignored. In the first pass there is nothing to remove.
        run("panel:RemoveClick(btn)");
        run(c.bind);
        // Sets the count of sounds back to 0, on which the numbers expected below depend.
        clearLog();
        click({400, 300});
        click({400, 300});
        EXPECT_EQ(sounds(), c.sounds) << c.bind;
        // The sound is played before the function runs.
        EXPECT_EQ(log(), std::string(c.sounds).empty() ? "click 0;click 0" : "click 1;click 2") << c.bind;
    }
}

}  // namespace
