// The one-call tweens driven from Lua over a real engine and its tween manager, a quarter of a
// second a frame: what each kind of operation animates, its loops and "from", what its script
// functions receive and when, the hierarchy fades, the text reveals, the shakes, Kill, and the
// errors.
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/bindings/TweenLua.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/bindings/UiBindings.h"
#include "tween/DoTweenHelperLua.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmoor {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using testsupport::errorOf;
using testsupport::eval;

// Script functions record what reaches them in `calls`: the tag, then each argument (an object
// by its name, a number with two decimals).
constexpr const char* kRecorder = R"(
calls = {}
function recorder(tag)
  return function(...)
    local parts = { tag }
    for i = 1, select('#', ...) do
      local v = select(i, ...)
      if type(v) == 'userdata' then v = v.name elseif type(v) == 'number' then v = string.format('%.2f', v) end
      parts[#parts + 1] = tostring(v)
    end
    calls[#calls + 1] = table.concat(parts, ' ')
  end
end
function joined() local s = table.concat(calls, ';') calls = {} return s end
h = DoTweenHelper.New()
)";

class DoTweenHelperTest : public ::testing::Test {
protected:
    DoTweenHelperTest() {
        engine_.time().setFixedFrameDelta(0.25f);
        static engine::BindingRegistry bindings = [] {
            engine::BindingRegistry r;
            r.add("DoTweenHelper", registerDoTweenHelper);
            r.add("Tween", engine::registerTween);
            engine::addEngineBindings(r);
            engine::addUiBindings(r);
            return r;
        }();
        bindings.registerAll(lua_);
        lua_.start();
        run(kRecorder);
    }
    ~DoTweenHelperTest() override { engine_.scene().destroyImmediate(canvas_); }

    void run(const std::string& code) { lua_.doString(code, "=test"); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine_.runFrame(0);
    }
    std::string calls() { return eval<std::string>(lua_, "joined()"); }
    // A UI object under the canvas, known to scripts by its name.
    GameObject* ui(const std::string& name, GameObject* parent = nullptr) {
        auto* go = GameObject::create<engine::RectTransform>(engine_.scene(), name);
        go->transform()->setParent((parent ? parent : canvas_)->transform(), false);
        lua_.globals().set(name, go);
        return go;
    }
    GameObject* plain(const std::string& name) {
        auto* go = GameObject::create(engine_.scene(), name);
        lua_.globals().set(name, go);
        return go;
    }

    engine::LogCapture log_;
    engine::Engine engine_;
    engine::tween::TweenManager tweens_{engine_};
    engine::LuaState lua_;
    GameObject* canvas_ = [this] {
        auto* c = GameObject::create<engine::RectTransform>(engine_.scene(), "Canvas");
        c->addComponent<engine::Canvas>();
        return c;
    }();
};

void expectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Each operation of a transform or a rect transform: the property it drives is halfway (linear
// ease, one second) after two frames and at its end value after four, and its completion call
// gets the object.
TEST_F(DoTweenHelperTest, EachOperationDrivesItsPropertyToItsEndValue) {
    GameObject* go = ui("Box");
    struct Case {
        const char* call;
        Vector3 (*read)(GameObject*);
        Vector3 half, end;
    };
    auto position = [](GameObject* g) { return g->transform()->position(); };
    auto local = [](GameObject* g) { return g->transform()->localPosition(); };
    auto scale = [](GameObject* g) { return g->transform()->localScale(); };
    auto anchored = [](GameObject* g) {
        Vector2 p = engine::rectTransformOf(g)->anchoredPosition();
        return Vector3{p.x, p.y, 0};
    };
    auto size = [](GameObject* g) {
        Vector2 p = engine::rectTransformOf(g)->sizeDelta();
        return Vector3{p.x, p.y, 0};
    };
    const Case cases[] = {
        {"h:MoveXYZ(Box, Vector3.New(4, 8, 12), 1, 1, f)", position, {2, 4, 6}, {4, 8, 12}},
        {"h:DelayMoveXYZ(Box, Vector3.New(4, 8, 12), 1, 1, 0, f)", position, {2, 4, 6}, {4, 8, 12}},
        {"h:LocalMove(Box, Vector3.New(4, 8, 12), 1, 1, f)", local, {2, 4, 6}, {4, 8, 12}},
        {"h:Move(Box, Vector2.New(4, 8), 1, 1, f)", anchored, {2, 4, 0}, {4, 8, 0}},
        {"h:Size(Box, Vector2.New(4, 8), 1, 1, f)", size, {2, 4, 0}, {4, 8, 0}},
        {"h:DOSizeDelta(Box, Vector2.New(4, 8), 1, 1, f)", size, {2, 4, 0}, {4, 8, 0}},
        {"h:ScaleXYZ(Box, Vector3.New(3, 5, 7), 1, 1, 0, f)", scale, {2, 3, 4}, {3, 5, 7}},
        // x and y grow to 2 while z goes towards 0.
        {"h:Scale(Box, Vector2.New(2, 2), 1, 1, f)", scale, {1.5f, 1.5f, 0.5f}, {2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        go->transform()->setLocalPosition({0, 0, 0});
        go->transform()->setLocalScale({1, 1, 1});
        engine::rectTransformOf(go)->setAnchoredPosition({0, 0});
        engine::rectTransformOf(go)->setSizeDelta({0, 0});
        run(std::string("f = recorder('done') tw = ") + c.call);
        frames(2);
        expectNear(c.read(go), c.half);
        EXPECT_EQ(calls(), "");
        frames(2);
        expectNear(c.read(go), c.end);
        EXPECT_EQ(calls(), "done Box");
        EXPECT_FALSE(eval<bool>(lua_, "tw:isActive()"));
    }
}

TEST_F(DoTweenHelperTest, RotationsGoTheShortestWayToTheirEulerAngles) {
    GameObject* go = plain("Spinner");
    run("h:Rotate(Spinner, Vector3.New(0, 0, 270), 1, 1, recorder('done'))");
    frames(2);
    // 270 degrees the shortest way is -90: halfway is -45.
    EXPECT_NEAR(go->transform()->eulerAngles().z, 315, 1e-3f);
    frames(2);
    EXPECT_NEAR(go->transform()->eulerAngles().z, 270, 1e-3f);
    EXPECT_EQ(calls(), "done Spinner");
    // Back and forth twice: at the end where it began, then the call.
    run("h:RotateLoop(Spinner, Vector3.New(0, 0, 0), 1, 0.5, 2, recorder('loop'))");
    frames(2);
    EXPECT_NEAR(go->transform()->eulerAngles().z, 0, 1e-3f);
    frames(2);
    EXPECT_NEAR(go->transform()->eulerAngles().z, 270, 1e-3f);
    EXPECT_EQ(calls(), "loop Spinner");
}

// loopNum: 0 plays once, 2 goes out and back once (yoyo) and then calls back, -1 swings for ever
// and never calls back.
TEST_F(DoTweenHelperTest, LocalMoveLoopSwingsItsLoopsThenCallsBack) {
    GameObject* go = plain("Swing");
    const struct {
        int loops;
        float afterOneSecond, afterTwo;
        const char* calls;
    } cases[] = {
        {0, 4, 4, "done Swing"},
        {2, 4, 0, "done Swing"},
        {-1, 4, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loops);
        go->transform()->setLocalPosition({0, 0, 0});
        run("h:KillAll() tw = h:LocalMoveLoop(Swing, Vector3.New(0, 4, 0), 1, 1, recorder('done'), " +
            std::to_string(c.loops) + ")");
        frames(4);
        EXPECT_NEAR(go->transform()->localPosition().y, c.afterOneSecond, 1e-4f);
        frames(4);
        EXPECT_NEAR(go->transform()->localPosition().y, c.afterTwo, 1e-4f);
        frames(8);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(eval<bool>(lua_, "tw:isActive()"), c.loops < 0);
    }
}

TEST_F(DoTweenHelperTest, FromJumpsToTheEndValueAndComesBack) {
    GameObject* go = plain("Jumper");
    go->transform()->setPosition({1, 1, 1});
    run("h:MoveXYZ(Jumper, Vector3.New(9, 9, 9), 1, 1, recorder('back'), true)");
    expectNear(go->transform()->position(), {9, 9, 9});
    frames(2);
    expectNear(go->transform()->position(), {5, 5, 5});
    frames(2);
    expectNear(go->transform()->position(), {1, 1, 1});
    EXPECT_EQ(calls(), "back Jumper");
}

// Free numbers: every update passes the value; LoopTween is linear with loops, delay and "from".
TEST_F(DoTweenHelperTest, FreeNumbersPassEveryValue) {
    run("h:Number(0, 8, 1, recorder('n'))");
    frames(4);
    EXPECT_EQ(calls(), "n 3.50;n 6.00;n 7.50;n 8.00");  // OutQuad, the default ease
    // After its delay, out and back (yoyo).
    run("tw = h:LoopTween(nil, 0, 4, 0.5, 0.5, 2, 1, false, recorder('v'))");
    frames(6);
    EXPECT_EQ(calls(), "v 0.00;v 2.00;v 4.00;v 2.00;v 0.00");
    EXPECT_FALSE(eval<bool>(lua_, "tw:isActive()"));
    run("h:LoopTween(nil, 0, 4, 0.5, 0, 1, 0, true, recorder('from'))");
    frames(2);
    EXPECT_EQ(calls(), "from 2.00;from 0.00");
}

TEST_F(DoTweenHelperTest, EmptyIsATimerCallingWithoutArguments) {
    run("tw = h:Empty(7, 1, recorder('timer'))");
    frames(3);
    EXPECT_EQ(calls(), "");
    frames(1);
    EXPECT_EQ(calls(), "timer");
    EXPECT_FALSE(eval<bool>(lua_, "tw:isActive()"));
}

TEST_F(DoTweenHelperTest, ColoursAndAlphasGoToTheImageElseTheTextLabel) {
    GameObject* picture = ui("Picture");
    auto* image = picture->addComponent<engine::Image>();
    GameObject* caption = ui("Caption");
    auto* label = caption->addComponent<engine::Text>();
    label->setColor({1, 1, 1, 1});
    GameObject* panel = ui("Panel");
    auto* group = panel->addComponent<engine::CanvasGroup>();
    run(R"(
        h:TweenColor(Picture, Color.New(0, 0, 0, 1), 1, recorder('colour'))
        h:Fade(Caption, 0, 1, recorder('fade'), 0.5)
        h:FadeGroup(Panel, 0.5, 1, 0, recorder('group'))
    )");
    frames(4);
    EXPECT_FLOAT_EQ(image->color().r, 0);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_GT(label->color().a, 0);  // its delay: half a second yet to go
    frames(2);
    EXPECT_FLOAT_EQ(label->color().a, 0);
    EXPECT_EQ(calls(), "colour Picture;group Panel;fade Caption");
    // A yoyo of the alpha comes back; a colour loop restarts.
    run("h:FadeLoop(Picture, 0, 0.5, 2, 0, recorder('pulse')) h:TweenColorLoop(Caption, Color.New(1, 0, 0, 1), 0.5, 2, "
        "nil, 0, 0)");
    frames(4);
    EXPECT_FLOAT_EQ(image->color().a, 1);
    EXPECT_FLOAT_EQ(label->color().g, 0);
    EXPECT_EQ(calls(), "pulse Picture");
}

TEST_F(DoTweenHelperTest, DoValueDrivesTheSlider) {
    GameObject* go = ui("Volume");
    auto* slider = go->addComponent<engine::Slider>();
    slider->setValue(0);
    run("h:DoValue(Volume, 1, 1, recorder('set'))");
    frames(4);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(calls(), "set Volume");
}

// FadeOut and FadeIn set the alpha at once and tween it; FadeOutDelay calls back once for every
// element that faded, with that element.
TEST_F(DoTweenHelperTest, HierarchyFadesCoverEveryImageAndLabelBelow) {
    GameObject* panel = ui("Panel");
    auto* back = panel->addComponent<engine::Image>();
    GameObject* title = ui("Title", panel);
    auto* titleText = title->addComponent<engine::Text>();
    GameObject* group = ui("Group", panel);  // neither: left alone, its child is not
    GameObject* hint = ui("Hint", group);
    auto* hintText = hint->addComponent<engine::Text>();
    back->setColor({1, 1, 1, 0.5f});
    titleText->setColor({1, 1, 1, 0.5f});
    hintText->setColor({1, 1, 1, 0.5f});

    run("h:FadeIn(Panel, 1)");
    EXPECT_FLOAT_EQ(back->color().a, 0);
    EXPECT_FLOAT_EQ(hintText->color().a, 0);
    frames(4);
    EXPECT_FLOAT_EQ(back->color().a, 1);
    EXPECT_FLOAT_EQ(titleText->color().a, 1);
    EXPECT_FLOAT_EQ(hintText->color().a, 1);

    run("h:FadeOutDelay(Panel, 0.5, 0.5, recorder('faded'))");
    EXPECT_FLOAT_EQ(back->color().a, 1);
    frames(4);
    EXPECT_FLOAT_EQ(back->color().a, 0);
    EXPECT_FLOAT_EQ(hintText->color().a, 0);
    EXPECT_EQ(calls(), "faded Panel;faded Title;faded Hint");
    (void)group;

    run("h:FadeOut(Title, 1)");
    EXPECT_FLOAT_EQ(titleText->color().a, 1);
    frames(4);
    EXPECT_FLOAT_EQ(titleText->color().a, 0);
}

TEST_F(DoTweenHelperTest, ScrollRectSlideToMovesOneAxisOfTheContent) {
    GameObject* content = ui("Content");
    auto* rect = engine::rectTransformOf(content);
    lua_.globals().set("content", rect);
    const struct {
        int direction;
        Vector2 end;
    } cases[] = {{1, {-300, 20}}, {0, {10, 300}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        rect->setAnchoredPosition({10, 20});
        run("h:ScrollRectSlideTo(content, " + std::to_string(c.direction) + ", 300, 1, recorder('slid'))");
        frames(4);
        EXPECT_FLOAT_EQ(rect->anchoredPosition().x, c.end.x);
        EXPECT_FLOAT_EQ(rect->anchoredPosition().y, c.end.y);
        EXPECT_EQ(calls(), "slid");
    }
    // Without a function there is nothing to call.
    EXPECT_EQ(errorOf(lua_, "h:ScrollRectSlideTo(content, 0, 0, 0.25, nil)"), "");
    frames(1);
    EXPECT_EQ(calls(), "");
}

TEST_F(DoTweenHelperTest, TextTypesOutWithDigitsAndChineseTextWithSpaces) {
    GameObject* go = ui("Label");
    auto* label = go->addComponent<engine::Text>();
    run("h:Text(Label, 'abcdefgh', 1, recorder('typed'))");
    frames(2);
    // Linear would be 4 characters; OutQuad, the default, is ahead of it: 6 typed, 2 digits.
    const std::string half = label->text();
    ASSERT_EQ(half.size(), 8u);
    EXPECT_EQ(half.substr(0, 6), "abcdef");
    EXPECT_NE(std::string("0123456789").find(half[6]), std::string::npos) << half;
    frames(2);
    EXPECT_EQ(label->text(), "abcdefgh");
    EXPECT_EQ(calls(), "typed Label");

    // Rich: tags come whole with the character after them and are closed at the cut; the rest of
    // the width is spaces. Characters are code points.
    label->setText("");
    run("tw = h:ChineseText(Label, '<b>größe</b>', 1, recorder('typed'), true, Tween.Ease.Linear)");
    frames(2);
    EXPECT_EQ(label->text().rfind("<b>gr", 0), 0u) << label->text();
    EXPECT_NE(label->text().find("</b>"), std::string::npos) << label->text();
    EXPECT_EQ(label->text().find_first_not_of(" ", label->text().find("</b>") + 4), std::string::npos) << label->text();
    frames(2);
    EXPECT_EQ(label->text(), "<b>größe</b>");
    EXPECT_EQ(calls(), "typed Label");

    // An object without any text label: no tween, and no call ever.
    plain("Bare");
    EXPECT_TRUE(eval<bool>(lua_, "h:ChineseText(Bare, 'x', 1, recorder('never'), false, 1) == nil"));
    frames(8);
    EXPECT_EQ(calls(), "");
}

TEST_F(DoTweenHelperTest, ShakesMoveAroundTheStartAndEndWhereTheyBegan) {
    GameObject* go = plain("Shaken");
    go->transform()->setPosition({5, 5, 5});
    run("pos = h:ShakePos(Shaken, 1, 2) rot = h:ShakeRotate(Shaken, 1, 30)");
    frames(2);
    const Vector3 p = go->transform()->position();
    EXPECT_GT(std::abs(p.x - 5) + std::abs(p.y - 5) + std::abs(p.z - 5), 0);
    EXPECT_LE(std::abs(p.x - 5), 2.0001f);
    frames(2);
    expectNear(go->transform()->position(), {5, 5, 5});
    expectNear(go->transform()->eulerAngles(), {0, 0, 0});
    EXPECT_FALSE(eval<bool>(lua_, "pos:isActive() or rot:isActive()"));
}

TEST_F(DoTweenHelperTest, KillStopsARunningTweenWithoutItsCallAndIgnoresAFinishedOne) {
    GameObject* go = plain("Mover");
    run("tw = h:LocalMove(Mover, Vector3.New(4, 0, 0), 1, 1, recorder('done'))");
    frames(2);
    run("h:Pause(Mover)");  // no effect
    frames(1);
    EXPECT_NEAR(go->transform()->localPosition().x, 3, 1e-4f);
    run("h:Kill(tw)");
    frames(4);
    EXPECT_NEAR(go->transform()->localPosition().x, 3, 1e-4f);
    EXPECT_EQ(calls(), "");
    // A finished one's handle, even once its slot serves another tween, kills nothing.
    run("old = h:Empty(0, 0.25, recorder('first'))");
    frames(1);
    run("new = h:Empty(0, 1, recorder('second')) h:Kill(old) h:Kill(nil)");
    frames(4);
    EXPECT_EQ(calls(), "first;second");
    // KillAll stops everything without completing it.
    run("h:Number(0, 1, 1, recorder('n')) h:Empty(0, 1, recorder('e')) h:KillAll()");
    frames(4);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(tweens_.activeCount(), 0);
}

// A tween whose object is destroyed dies quietly at its next update: no call, nothing touched.
TEST_F(DoTweenHelperTest, TweensOfADestroyedObjectDieQuietly) {
    const char* calls[] = {
        "h:MoveXYZ(Doomed, Vector3.New(1, 1, 1), 1, 1, f)",
        "h:Text(Doomed, 'abc', 1, f)",
        "h:ShakePos(Doomed, 1, 3) h:ShakeRotate(Doomed, 1, 3)",
        "h:ScrollRectSlideTo(Doomed:getComponent('RectTransform'), 1, 10, 1, f)",
        "h:FadeOutDelay(Doomed, 1, 0, f)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        GameObject* go = ui("Doomed");
        go->addComponent<engine::Text>();
        run(std::string("f = recorder('called') ") + call);
        frames(1);
        engine_.scene().destroyImmediate(go);
        frames(5);
        EXPECT_EQ(this->calls(), "");
        EXPECT_EQ(tweens_.activeCount(), 0);
    }
}

TEST_F(DoTweenHelperTest, AFailingScriptFunctionIsLoggedWithItsTracebackAndTheTweenGoesOn) {
    GameObject* go = plain("Mover");
    run(R"(
        seen = 0
        h:Number(0, 1, 1, function(v) seen = seen + 1 error('update broke') end)
        h:MoveXYZ(Mover, Vector3.New(1, 0, 0), 1, 0.5, function() error('completion broke') end)
    )");
    frames(4);
    EXPECT_EQ(eval<int>(lua_, "seen"), 4);
    EXPECT_NEAR(go->transform()->position().x, 1, 1e-4f);
    EXPECT_TRUE(log_.containsSubstring("test:3: update broke\nstack traceback"));
    EXPECT_TRUE(log_.containsSubstring("test:4: completion broke\nstack traceback"));
}

TEST_F(DoTweenHelperTest, BadArgumentsAreScriptErrorsNamingWhatIsWrong) {
    plain("Plain");
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"h:MoveXYZ(Plain, Vector3.New(0, 0, 0), 36, 1, nil)", "DoTweenHelper.MoveXYZ: unknown ease 36"},
        {"h:ChineseText(Plain, 'x', 1, nil, false, 99)", "DoTweenHelper.ChineseText: unknown ease 99"},
        {"h:ScaleXYZLoop(Plain, Vector3.New(1, 1, 1), 1, 1, 0, 2, nil, 3)",
         "DoTweenHelper.ScaleXYZLoop: unknown loop type 3"},
        {"h:Move(Plain, Vector2.New(0, 0), 1, 1, nil)", "DoTweenHelper.Move: 'Plain' has no RectTransform"},
        {"h:DoValue(Plain, 1, 1, nil)", "DoTweenHelper.DoValue: 'Plain' has no Slider"},
        {"h:Fade(Plain, 0, 1, nil)", "DoTweenHelper.Fade: 'Plain' has no Image or Text"},
        {"h:LocalMove(nil, Vector3.New(0, 0, 0), 1, 1, nil)", "DoTweenHelper.LocalMove: a scene object is required"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(lua_, c.code), c.message) << c.code;
    EXPECT_EQ(tweens_.activeCount(), 0);
}

}  // namespace
}  // namespace quillmoor
