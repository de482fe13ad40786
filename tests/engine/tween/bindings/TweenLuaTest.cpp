// The module Tween driven from Lua over a real engine with its tween manager.
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/bindings/TweenLua.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/bindings/UiBindings.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::tween {
namespace {

using testsupport::errorOf;
using testsupport::eval;

// Runs Lua scripts over a real Engine whose frames last a fixed 0.25 s, so the tests count time in
// frames: four of them play a 1 s tween. Scripts leave their results in Lua globals, which eval
// reads back, while errorOf gives the message a script fails with. The UI and the tween manager
// are built from engine_, so it must stay declared before them.
class TweenLuaTest : public ::testing::Test {
protected:
    // The shortcuts are methods on engine and UI objects, such as transform:tweenScale and
    // label:tweenText, so they are registered after those types.
    TweenLuaTest() {
        engine_.time().setFixedFrameDelta(0.25f);
        BindingRegistry registry;
        registry.add("Tween", registerTween);
        addEngineBindings(registry);
        addUiBindings(registry);
        registry.add("Tween shortcuts", registerTweenShortcuts);
        registry.registerAll(lua_);
        lua_.start();
    }
    void run(const std::string& code) { lua_.doString(code, "=test"); }
    // The 0 is not the time that passes; the fixed frame delta set in the constructor decides
    // that.
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine_.runFrame(0);
    }

    LogCapture log_;
    Engine engine_;
    UiSystem ui_{engine_};  // the UI's component types
    TweenManager tweens_{engine_};
    LuaState lua_;
};

TEST_F(TweenLuaTest, TweensOfEveryKindOfValueFollowTheirEndValue) {
    // Each call of field() makes a getter and a setter bound to one name, so reusing g and s does
    // not disturb the earlier tweens. big starts as a plain number, but toLong hands its setter a
    // 64-bit integer, which LuaJIT prints with the suffix LL.
    run(R"(
        v = { n = 0, text = "", pos = Vector3.New(0, 0, 0), color = Color.New(0, 0, 0, 1), pad = { left = 0, right = 0, top = 0, bottom = 0 } }
        local function field(name) return function() return v[name] end, function(x) v[name] = x end end
        local g, s = field("n");     Tween.to(g, s, 10, 1):setEase(Tween.Ease.Linear)
        g, s = field("text");        Tween.to(g, s, "abcd", 1):setEase(Tween.Ease.Linear)
        g, s = field("pos");         Tween.to(g, s, Vector3.New(4, 8, 12), 1):setEase(Tween.Ease.Linear)
        g, s = field("color");       Tween.to(g, s, Color.New(1, 1, 1, 1), 1):setEase(Tween.Ease.Linear)
        g, s = field("pad");         Tween.to(g, s, { left = 4, right = 8, top = 12, bottom = 16 }, 1):setEase(Tween.Ease.Linear)
        big = 100000000000000
        Tween.toLong(function() return big end, function(x) big = x end, 100000000000004, 1):setEase(Tween.Ease.Linear)
    )");
    // Two frames are 0.5 s, half way for each of these linear 1 s tweens.
    frames(2);
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "v.n"), 5);
    EXPECT_EQ(eval<std::string>(lua_, "v.text"), "ab");
    EXPECT_FLOAT_EQ(eval<float>(lua_, "v.pos.y"), 4);
    EXPECT_FLOAT_EQ(eval<float>(lua_, "v.color.g"), 0.5f);
    EXPECT_EQ(eval<int>(lua_, "v.pad.bottom"), 8);
    EXPECT_EQ(eval<std::string>(lua_, "tostring(big)"), "100000000000002LL");
    // A wrong type of end value is reported by the call itself, before a frame runs.
    EXPECT_EQ(errorOf(lua_, "Tween.to(function() end, function() end, true, 1)"),
              "Tween.to: argument 3: a number, a text or a value table expected, got boolean");
}

TEST_F(TweenLuaTest, OptionsChainAndEnumerationsHaveTheirNumbers) {
    EXPECT_EQ(eval<int>(lua_, "Tween.Ease.OutBounce"), 30);
    EXPECT_EQ(eval<int>(lua_, "Tween.Ease.InOutFlash"), 35);
    EXPECT_EQ(eval<int>(lua_, "Tween.LoopType.Yoyo"), 1);
    EXPECT_EQ(eval<int>(lua_, "Tween.RotateMode.FastBeyond360"), 1);
    EXPECT_EQ(eval<int>(lua_, "Tween.PathType.CatmullRom"), 1);
    EXPECT_EQ(eval<int>(lua_, "Tween.PathMode.TopDown2D"), 2);
    // Options return the same tween object and not a copy, which the chain and the check same == t
    // rely on. onStepComplete passes the number of finished loops, 1 after the first.
    run(R"(
        x, steps, done = 0, {}, false
        t = Tween.to(function() return x end, function(v) x = v end, 10, 1)
        same = t:setEase(Tween.Ease.Linear):setLoops(2, Tween.LoopType.Yoyo):setId("swing")
                :onStepComplete(function(n) steps[#steps + 1] = n end):onComplete(function() done = true end)
    )");
    EXPECT_TRUE(eval<bool>(lua_, "same == t"));
    // At 1.5 s the first loop is over and the Yoyo way back from 10 is half done, at 5.
    frames(6);
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "x"), 5);
    EXPECT_EQ(eval<std::string>(lua_, "table.concat(steps, ',')"), "1");
    frames(2);
    EXPECT_TRUE(eval<bool>(lua_, "done and x == 0 and not t:isActive()"));
    EXPECT_EQ(errorOf(lua_, "Tween.to(function() return 0 end, function() end, 1, 1):setEase(36)"),
              "Tweener.setEase: unknown ease 36");
    EXPECT_EQ(errorOf(lua_, "Tween.to(function() return 0 end, function() end, 1, 1):setEase(37)"),
              "Tweener.setEase: unknown ease 37");
}

TEST_F(TweenLuaTest, SequencesAndTheKillForms) {
    // The sequence is 0.5 s of tween and 0.25 s of interval, with its callback at the very end.
    // Three frames reach exactly that 0.75 s, so the callback must have run and the sequence must
    // be gone.
    run(R"(
        a, log = 0, {}
        s = Tween.sequence()
        s:append(Tween.to(function() return a end, function(v) a = v end, 1, 0.5):setEase(Tween.Ease.Linear))
         :appendInterval(0.25)
         :appendCallback(function() log[#log + 1] = "called" end)
        go = Engine.GameObject.New("Mover")
        go.transform:tweenLocalPosition(Vector3.New(4, 0, 0), 1):setEase(Tween.Ease.Linear)
        Tween.to(function() return 0 end, function() end, 1, 5):setId(42)
    )");
    frames(3);
    EXPECT_EQ(eval<std::string>(lua_, "table.concat(log, ',')"), "called");
    EXPECT_FALSE(eval<bool>(lua_, "s:isActive()"));
    EXPECT_FLOAT_EQ(eval<float>(lua_, "go.transform.localPosition.x"), 3);
    // The shortcut's tween is found by the transform it was called on, without an id being set.
    EXPECT_EQ(eval<int>(lua_, "Tween.kill(go.transform)"), 1);
    EXPECT_EQ(eval<int>(lua_, "Tween.kill(42, true)"), 1);
    // Nothing is left to count: the sequence ended by itself and the two calls above removed the
    // others.
    EXPECT_EQ(eval<int>(lua_, "Tween.killAll()"), 0);
    EXPECT_EQ(errorOf(lua_, "Tween.kill({})"), "Tween.kill: an id is a number or a text, got table");
}

TEST_F(TweenLuaTest, AFailingGetterOrSetterIsLoggedWithItsTracebackAndKillsItsTween) {
    // Both tweens raise errors, but only the failing setter ends its tween. The failing onUpdate
    // is called again in the second frame, hence two calls.
    run(R"(
        bad = Tween.to(function() return 0 end, function(v) error("cannot set") end, 1, 1)
        calls = 0
        good = Tween.to(function() return 0 end, function(v) end, 1, 1)
            :onUpdate(function() calls = calls + 1; error("update trouble") end)
    )");
    frames(2);
    EXPECT_FALSE(eval<bool>(lua_, "bad:isActive()"));
    EXPECT_TRUE(eval<bool>(lua_, "good:isActive()"));
    EXPECT_EQ(eval<int>(lua_, "calls"), 2);
    EXPECT_TRUE(log_.containsSubstring("cannot set"));
    EXPECT_TRUE(log_.containsSubstring("stack traceback"));
    EXPECT_TRUE(log_.containsSubstring("update trouble"));
}

// Shakes come back to where the object stood, paths end at their last point, typed rich text
// shows its tags whole; bad enumeration numbers name themselves.
TEST_F(TweenLuaTest, ShakesPathsAndTypedTextFollowTheirCurves) {
    run(R"(
        shaken = Engine.GameObject.New("Shaken")
        shaken.transform.position = Vector3.New(1, 2, 3)
        shaken.transform:shakePosition(1, Vector3.New(2, 2, 0), 10, 90, false, false)
        walker = Engine.GameObject.New("Walker")
        walker.transform:tweenPath({Vector3.New(0, 0, 0), Vector3.New(4, 0, 0), Vector3.New(4, 4, 0)}, 1)
            :setEase(Tween.Ease.Linear)
        label = Engine.GameObject.New("Label"):addComponent("Text")
        label.text = ""
        label:tweenText("<b>bold</b> text", 1):setEase(Tween.Ease.Linear)
    )");
    frames(2);  // half way
    EXPECT_GT(eval<double>(lua_, "(shaken.transform.position - Vector3.New(1, 2, 3)):Magnitude()"), 0.01);
    EXPECT_FLOAT_EQ(eval<float>(lua_, "shaken.transform.position.z"), 3);  // no strength on z
    EXPECT_NEAR(eval<float>(lua_, "walker.transform.position.x"), 4, 1e-3);  // half the length: the corner
    // Tags take no typing time: half of the nine visible characters is 4.5, so four are shown,
    // together with the closing tag.
    EXPECT_EQ(eval<std::string>(lua_, "label.text"), "<b>bold</b>");
    // Makes 1.25 s in all, past the end of each tween. The shake must then put the position back
    // exactly, not just nearly.
    frames(3);
    EXPECT_TRUE(eval<bool>(lua_, "shaken.transform.position == Vector3.New(1, 2, 3)"));
    EXPECT_NEAR(eval<float>(lua_, "walker.transform.position.y"), 4, 1e-3);
    EXPECT_EQ(eval<std::string>(lua_, "label.text"), "<b>bold</b> text");
    EXPECT_EQ(errorOf(lua_, "label:tweenText('x', 1, true, 9)"), "Text.tweenText: unknown scramble mode 9");
    EXPECT_EQ(errorOf(lua_, "walker.transform:tweenPath({Vector3.New(0, 0, 0)}, 1, 5)"),
              "Transform.tweenPath: unknown path type 5");
    EXPECT_EQ(errorOf(lua_, "walker.transform:tweenPath({}, 1)"), "Transform.tweenPath: a path needs at least one point");
}

TEST_F(TweenLuaTest, ADestroyedTargetEndsItsTweenQuietly) {
    run(R"(
        killed = false
        go = Engine.GameObject.New("Doomed")
        t = go.transform:tweenScale(Vector3.New(2, 2, 2), 1):onKill(function() killed = true end)
    )");
    frames(1);
    // The object goes while its tween is under way. Within the next two frames the tween is
    // dropped without calling onKill, unlike a tween whose setter fails or that is killed by its
    // handle.
    run("Engine.Object.destroy(go)");
    frames(2);
    EXPECT_FALSE(eval<bool>(lua_, "t:isActive()"));
    EXPECT_FALSE(eval<bool>(lua_, "killed"));
}

}  // namespace
}  // namespace engine::tween
