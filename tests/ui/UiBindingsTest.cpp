// The UI types as scripts see them: UIRichText's cache, UIImage, and the toolkit under Engine.UI.
#include "UiScriptFixture.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/RectTransform.h"
#include "engine/physics/PolygonCollider2D.h"
#include "ui/EventSender.h"
#include "ui/UIImage.h"
#include "ui/UIRichText.h"

#include <gtest/gtest.h>


using engine::GameObject;
using quillmoor::UIRichText;

namespace {

// Runs short Lua chunks against real UI objects and compares what scripts see with the C++
// components behind them. boot stores an entry script, makes the Lua state and runs one frame;
// lua(), eval and errorOf need that state, while boxes may be added before or after it. eval
// brings a chunk's returned string back for comparison, and errorOf turns a raised error into
// text. Pointer positions are screen points, so a box at (0, 0) is hit around (400, 300).
class UiBindings : public quillmoor::testing::UiScriptFixture {
protected:
    void boot() {
        // mainScript only stores the text and start runs it, so this has to come first. An empty
        // luaMain table is all these tests need from the entry script.
        mainScript("luaMain = {}");
        // The Lua state is created here; lua() dereferences it, so a chunk run any earlier would
        // go through a null pointer.
        start();
        frames();
    }
    // The error a script chunk raises ("" when it runs).
    std::string errorOf(const std::string& code) {
        try {
            lua().doString(code);
        } catch (const std::exception& e) {
            // The text holds the message and then a traceback on further lines, so callers search
            // in it or cut it at the first line break.
            return e.what();
        }
        return "";
    }
};

TEST_F(UiBindings, UIRichTextCharsIsReadAndReplacedOnlyByACacheArray) {
    // The cache is static and outlives a single test, so it is given a known 32 entries before a
    // script reads its Length.
    UIRichText::setChars(std::make_shared<UIRichText::CharInfoArray>(32));
    boot();
    EXPECT_EQ(eval("return tostring(UIRichText.charsCacheStep) .. ' ' .. tostring(UIRichText.chars.Length)"),
              "32 32");
    // Get counts from 0, unlike a Lua array. An entry nobody has written yet is visible, with
    // outlineDeep and line at 0.
    EXPECT_EQ(eval("local c = UIRichText.chars:Get(0) return tostring(c.visible) .. ' ' .. c.outlineDeep .. "
                   "' ' .. c.line"),
              "true 0 0");
    EXPECT_EQ(errorOf("UIRichText.chars = UIRichText.CharInfoArray.New(96)"), "");
    // Read back from C++ to show that the script's array of 96 became the cache itself.
    EXPECT_EQ(UIRichText::chars()->entries.size(), 96u);

    // A number, a plain table, nil and a bound object of another class: each must raise an error
    // naming the member.
    for (const char* bad : {"UIRichText.chars = 5", "UIRichText.chars = {}", "UIRichText.chars = nil",
                            "UIRichText.chars = Engine.GameObject.New('x')"}) {
        std::string error = errorOf(bad);
        EXPECT_NE(error.find("UIRichText.chars"), std::string::npos) << bad << ": " << error;
    }
    // Still the 96 entries of the one accepted assignment, so a refused value leaves the old cache
    // in place.
    EXPECT_EQ(UIRichText::chars()->entries.size(), 96u);
    // Each names the member once.
    auto message = [&](const char* code) {
        std::string error = errorOf(code);
        return error.substr(0, error.find('\n'));  // without the traceback
    };
    EXPECT_EQ(message("UIRichText.chars = nil"), "UIRichText.chars: a UIRichText.CharInfoArray is required");
    // The upper bound in the message is exclusive: 96 entries have the indices 0 to 95, and 96 is
    // the first one refused.
    EXPECT_EQ(message("UIRichText.chars:Get(96)"), "CharInfoArray.Get: index 96 outside 0..96");
    EXPECT_EQ(message("UIRichText.CharInfoArray.New(1e9)"),
              "CharInfoArray.New: 1000000000 entries is more than " + std::to_string(UIRichText::kMaxCharsCacheLength));

    // A label from a script is a text label too.
    GameObject* go = box("Label");
    // The label is added after boot, so the script finds an object made while the Lua state was
    // already running. The text must come back with its outline tag intact, not stripped for
    // display.
    go->addComponent<UIRichText>();
    EXPECT_EQ(eval("local l = Engine.GameObject.find('Label'):getComponent('UIRichText') "
                   "l.text = '<outline=1,0,#000>x</outline>' l.fontSize = 30 "
                   "return l.text .. ' ' .. l.fontSize .. ' ' .. tostring(l.gameObject.name)"),
              "<outline=1,0,#000>x</outline> 30 Label");
}

TEST_F(UiBindings, ControlsTheirValuesAndEventsFromScripts) {
    // The pointer is kept because the end of the test destroys this object while a script still
    // holds its event.
    GameObject* buttonObject = box("Btn");
    buttonObject->addComponent<engine::Button>();
    box("Slider", {0, 100})->addComponent<engine::Slider>();
    box("Toggle", {0, -100})->addComponent<engine::Toggle>();
    box("Drop", {200, 0})->addComponent<engine::Dropdown>();
    box("Input", {-200, 0})->addComponent<engine::InputField>();
    GameObject* scroll = box("Scroll", {0, 200});
    scroll->addComponent<engine::ScrollRect>();
    scroll->addComponent<engine::CanvasGroup>();
    scroll->addComponent<engine::Outline>();
    scroll->addComponent<engine::HorizontalLayoutGroup>();
    scroll->addComponent<engine::ContentSizeFitter>();
    boot();
    // Each eval runs in a function of its own, so what the later chunks share has to be global:
    // comp finds a control, and add appends an event's value to got. For the button, press and
    // invoke give two clicks; the press after removeListener gives none, hence "click,click 0".
    lua().doString(R"(
function comp(name, type) return Engine.GameObject.find(name):getComponent(type) end
got = {}
function add(v) got[#got + 1] = tostring(v) end
)");

    // Button and its click event; the generic events with and without an integer.
    EXPECT_EQ(eval(R"(
local b = comp('Btn', 'Button')
local id = b.onClick:addListener(function() add('click') end)
b:press()
b.onClick:invoke()
b.onClick:removeListener(id)
b:press()
return table.concat(got, ',') .. ' ' .. b.onClick.listenerCount)"),
              "click,click 0");
    // The centre of the screen lies on Btn alone: the slider and toggle are 100 units above and
    // below it and boxes are 40 high. Its script listener is already removed, and the next chunk
    // starts with a new got.
    click({400, 300});

    // Slider clamps, toggle and dropdown tell their listeners, input fields take text.
    EXPECT_EQ(eval(R"(
got = {}
local s = comp('Slider', 'Slider')
s.minValue = 0 s.maxValue = 10
s.onValueChanged:addListener(function(v) add(v) end)
s.value = 25
local t = comp('Toggle', 'Toggle')
t.onValueChanged:addListener(function(on) add(on) end)
t.isOn = false
local d = comp('Drop', 'Dropdown')
d:addOptions({'a', 'b'})
d.onValueChanged:addListener(function(i) add(i) end)
d.value = 1
local o = d.options
local i = comp('Input', 'InputField')
i.onValueChanged:addListener(function(text) add(text) end)
i.text = 'hi'
return table.concat(got, ',') .. ' ' .. s.value .. ' ' .. #o .. ' ' .. o[2].text .. ' ' .. i.text)"),
              "10,false,1,hi 10 2 b hi");

    // Scroll view, canvas group, rect transform, outline, layout group, fitter.
    EXPECT_EQ(eval(R"(
local go = Engine.GameObject.find('Scroll')
local sr = go:getComponent('ScrollRect')
sr.horizontal = false sr:stopMovement()
local g = go:getComponent('CanvasGroup') g.alpha = 0.5
local rt = go.transform rt.sizeDelta = {x = 50, y = 60}
local ol = go:getComponent('Outline') ol.effectDistance = {x = 2, y = -2}
local h = go:getComponent('HorizontalLayoutGroup') h.spacing = 4
local f = go:getComponent('ContentSizeFitter') f.horizontalFit = 1
return table.concat({tostring(sr.horizontal), g.alpha, rt.sizeDelta.x, rt.rect.height, ol.effectDistance.y,
                     h.spacing, f.horizontalFit}, ' '))"),
              "false 0.5 50 60 -2 4 1");
    // The script read its own writes back above; these two checks show that they reached the C++
    // component and the rect transform.
    EXPECT_FALSE(scroll->getComponent<engine::ScrollRect>()->horizontal);
    EXPECT_EQ(engine::rectTransformOf(scroll)->sizeDelta(), (engine::Vector2{50, 60}));

    // Raycasts and the screen-to-rectangle conversion.
    EXPECT_EQ(eval(R"(
local hits = Engine.UI.EventSystem.raycastAll({x = 400, y = 300})
local rt = Engine.GameObject.find('Btn').transform
local ok, p = Engine.UI.ScreenGeometry.screenPointToLocalPointInRectangle(rt, {x = 410, y = 305})
return hits[1].gameObject.name .. ' ' .. tostring(ok) .. ' ' .. p.x .. ' ' .. p.y)"),
              "Btn true 10 5");

    // A control's event held after the control is gone raises a clear error.
    lua().doString("heldClick = comp('Btn', 'Button').onClick");
    // Destroyed at once, not at the end of a frame, so the event in heldClick has lost its button
    // by the next line. buttonObject must not be used after this.
    engine_->scene().destroyImmediate(buttonObject);
    EXPECT_NE(errorOf("heldClick:invoke()").find("destroyed"), std::string::npos);
}

TEST_F(UiBindings, ErrorsOfUiMembersNameTheMemberThatWasCalled) {
    box("Slider")->addComponent<engine::Slider>();
    boot();
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"Engine.GameObject.find('Slider'):getComponent('Slider').onValueChanged:addListener(nil)",
         "UIEventFloat.addListener: a function is required"},
        {"Engine.GameObject.find('Slider').transform:setSizeWithCurrentAnchors(2, 10)",
         "RectTransform.setSizeWithCurrentAnchors: axis 0 or 1"},
    };
    // The message is searched for, not compared whole, because the error text also carries a
    // traceback. The event's error names its own class, UIEventFloat, and not the slider's
    // onValueChanged member.
    for (const auto& c : cases) EXPECT_NE(errorOf(c.code).find(c.message), std::string::npos) << errorOf(c.code);
}

// A UI made in code: adding a rect transform turns the object's transform into one, in place
// under its parent, so that a label made by a script is laid out and drawn like one from a template.
TEST_F(UiBindings, AddingARectTransformTurnsTheTransformIntoOne) {
    GameObject* parent = box("Panel");
    boot();
    EXPECT_EQ(eval(R"(
local panel = Engine.GameObject.find('Panel')
local label = Engine.GameObject.New('Label')
label.transform:setParent(panel.transform)
local rt = label:addComponent('RectTransform')
rt.sizeDelta = Vector2.New(120, 30)
local again = label:addComponent('RectTransform')
return tostring(rt == label.transform) .. ' ' .. tostring(again == rt) .. ' ' .. tostring(rt.parent == panel.transform)
    .. ' ' .. tostring(label.transform.sizeDelta.x))"),
              "true true true 120");
    // Exactly one child shows that the new transform took the old one's place and was not added
    // beside it. Asserted, since child(0) is read next.
    ASSERT_EQ(parent->transform()->childCount(), 1);
    // Checks the type of the C++ object itself, which the script's comparisons cannot show.
    EXPECT_NE(dynamic_cast<engine::RectTransform*>(parent->transform()->child(0)), nullptr);
}

TEST_F(UiBindings, PointerEventDataReachesAnEventSenderScript) {
    GameObject* go = box("Target");
    go->addComponent<quillmoor::EventSender>();
    boot();
    lua().doString(R"(
seen = ''
Engine.GameObject.find('Target'):getComponent('EventSender').luaTab = {
  onPointerDown = function(self, go, e)
    seen = table.concat({e.position.x, e.pressPosition.y, e.pointerCurrentRaycast.gameObject.name,
                         tostring(e.used)}, ' ')
  end }
)");
    // Press and release are both queued before a single frame, at one point, so position and
    // pressPosition agree. The point is 10 right of and 10 below the centre, inside the 100 x 40
    // box.
    click({410, 290});
    EXPECT_EQ(lua().globals().get<std::string>("seen"), "410 290 Target false");
}

}  // namespace

// A guide mask from a script: its hit query at a screen point, and holes cut from an array of
// rectangles.
TEST_F(UiBindings, UIImageAnswersHitsAndCutsHolesFromScripts) {
    GameObject* guide = box("Guide", {0, 0}, {200, 100});
    // The polygon covers only the middle 100 x 100 of a 200-wide rectangle. Screen x 410 is local
    // 10, inside both; x 480 is local 80, inside the rectangle but outside the polygon, so the
    // query answers false.
    guide->addComponent<engine::PolygonCollider2D>()->setPoints({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}});
    auto* image = guide->addComponent<quillmoor::UIImage>();
    boot();
    lua().globals().set("guide", guide);
    EXPECT_EQ(eval("local i = guide:getComponent('UIImage') "
                   "return tostring(i:IsRaycastLocationValid(Vector2.New(410, 300))) .. ' ' .. "
                   "tostring(i:IsRaycastLocationValid(Vector2.New(480, 300), nil))"),
              "true false");
    EXPECT_EQ(eval("local i = guide:getComponent('UIImage') "
                   "i:setHollws({Rect.New(0, 0, 50, 20), Rect.New(-100, 0, 10, 10)}) return 'cut'"),
              "cut");
    // Asserted because the pixel checks below dereference the texture.
    ASSERT_TRUE(image->hollowTexture());
    // A hole's x and y are its centre, measured from the middle of the 200 x 100 image. Rect (0,
    // 0, 50, 20) therefore spans x from 100 - 25 = 75 and y from 50 - 10 = 40, which makes (75,
    // 40) its first cut pixel.
    EXPECT_EQ(image->hollowTexture()->pixel(75, 40).a, 0);
    // One column to the left of that edge the mask is still opaque.
    EXPECT_EQ(image->hollowTexture()->pixel(74, 40).a, 255);
    // The second hole is centred on the left edge, at x = 100 - 100 = 0, so half of it falls
    // outside the texture; the part inside must still be cut.
    EXPECT_EQ(image->hollowTexture()->pixel(0, 50).a, 0);
    EXPECT_NE(errorOf("guide:getComponent('UIImage'):setHollws(5)").find("UIImage.setHollws"), std::string::npos);
}

TEST_F(UiBindings, ImageKindsAreSetFromScripts) {
    // box already adds an Image, so the script only has to look it up.
    GameObject* bar = box("Bar", {0, 0}, {100, 10});
    boot();
    lua().globals().set("bar", bar);
    EXPECT_EQ(eval("local i = bar:getComponent('Image') "
                   "i.type = Engine.UI.Image.Type.Filled "
                   "i.fillMethod = Engine.UI.Image.FillMethod.Horizontal "
                   "i.fillOrigin = 1 i.fillAmount = 0.25 i.fillClockwise = false i.fillCenter = false "
                   "return i.type .. ' ' .. i.fillMethod .. ' ' .. i.fillOrigin .. ' ' .. i.fillAmount .. ' ' .. "
                   "tostring(i.fillClockwise) .. ' ' .. tostring(i.hasBorder)"),
              "3 0 1 0.25 false false");
    auto* image = bar->getComponent<engine::Image>();
    EXPECT_EQ(image->type(), engine::Image::Type::Filled);
    // The chunk sets fillCenter but does not return it, so it is checked here.
    EXPECT_FALSE(image->fillCenter());
    // Enum values reach the setters as plain integers, so a number that matches no enumerator has
    // to be refused with an error that quotes it.
    EXPECT_NE(errorOf("bar:getComponent('Image').type = 7").find("no image type 7"), std::string::npos);
    EXPECT_NE(errorOf("bar:getComponent('Image').fillMethod = 5").find("no fill method 5"), std::string::npos);
}
