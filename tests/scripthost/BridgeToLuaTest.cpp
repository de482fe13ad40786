// Script steps in a tween sequence made by scripts: the number tween and its setter, the callback
// appended after it, pauses, the order of the steps, failing script functions and bad arguments.
// A quarter of a second a frame.
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/bindings/TweenLua.h"
#include "scripthost/BridgeToLuaLua.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmoor {
namespace {

using testsupport::errorOf;
using testsupport::eval;

class BridgeToLuaTest : public ::testing::Test {
protected:
    BridgeToLuaTest() {
        engine_.time().setFixedFrameDelta(0.25f);
        static engine::BindingRegistry bindings = [] {
            engine::BindingRegistry r;
            r.add("BridgeToLua", registerBridgeToLua);
            r.add("Tween", engine::registerTween);
            engine::addEngineBindings(r);
            return r;
        }();
        bindings.registerAll(lua_);
        lua_.start();
        run(R"(
            steps = {}
            function step(text) steps[#steps + 1] = text end
            function setter(v) step(string.format('%.2f', v)) end
            function joined() local s = table.concat(steps, ' ') steps = {} return s end
        )");
    }
    void run(const std::string& code) { lua_.doString(code, "=test"); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine_.runFrame(0);
    }
    std::string steps() { return eval<std::string>(lua_, "joined()"); }

    engine::LogCapture log_;
    engine::Engine engine_;
    engine::tween::TweenManager tweens_{engine_};
    engine::LuaState lua_;
};

// Without a callback TweenTo appends the number tween alone: what is appended next follows it at
// once. With one, the callback comes right after the number's last value, before the next step.
TEST_F(BridgeToLuaTest, TweenToAppendsTheNumberAndThenItsCallback) {
    run(R"(
        seq = Tween.sequence()
        BridgeToLua.TweenTo(seq, 0, 1, 0.5, setter)
        BridgeToLua.TweenCallback(seq, function() step('next') end)
        BridgeToLua.TweenTo(seq, 10, 20, 0.5, setter, function() step('arrived') end)
        BridgeToLua.TweenCallback(seq, function() step('last') end)
    )");
    EXPECT_FLOAT_EQ(eval<float>(lua_, "seq:duration()"), 1);
    frames(2);
    EXPECT_EQ(steps(), "0.75 1.00 next 10.00");  // the library's default ease, OutQuad
    frames(2);
    EXPECT_EQ(steps(), "17.50 20.00 arrived last");
    EXPECT_FALSE(eval<bool>(lua_, "seq:isActive()"));
}

TEST_F(BridgeToLuaTest, TweenIntervalPausesTheSequence) {
    run(R"(
        seq = Tween.sequence()
        BridgeToLua.TweenCallback(seq, function() step('before') end)
        BridgeToLua.TweenInterval(seq, 0.75)
        BridgeToLua.TweenCallback(seq, function() step('after') end)
        bridge = BridgeToLua.New()  -- constructible, though everything is static
    )");
    frames(1);
    EXPECT_EQ(steps(), "before");
    frames(1);
    EXPECT_EQ(steps(), "");
    frames(1);
    EXPECT_EQ(steps(), "after");
}

TEST_F(BridgeToLuaTest, AFailingSetterOrCallbackIsLoggedAndTheSequenceGoesOn) {
    run(R"(
        seq = Tween.sequence()
        BridgeToLua.TweenTo(seq, 0, 1, 0.5, function(v) step('set') error('setter broke') end,
                            function() error('callback broke') end)
        BridgeToLua.TweenCallback(seq, function() step('went on') end)
    )");
    frames(2);
    EXPECT_EQ(steps(), "set set went on");
    EXPECT_TRUE(log_.containsSubstring("test:3: setter broke\nstack traceback"));
    EXPECT_TRUE(log_.containsSubstring("test:4: callback broke\nstack traceback"));
}

TEST_F(BridgeToLuaTest, BadArgumentsAreScriptErrors) {
    run("started = Tween.sequence() BridgeToLua.TweenInterval(started, 1)");
    frames(1);
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"BridgeToLua.TweenTo(nil, 0, 1, 1, setter)", "BridgeToLua.TweenTo: a sequence is required"},
        {"BridgeToLua.TweenTo(Tween.sequence(), 0, 1, 1, nil)", "BridgeToLua.TweenTo: a setter function is required"},
        {"BridgeToLua.TweenCallback(Tween.sequence(), nil)",
         "BridgeToLua.TweenCallback: a callback function is required"},
        {"BridgeToLua.TweenTo(started, 0, 1, 1, setter)",
         "BridgeToLua.TweenTo: a sequence cannot change once it has started"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(lua_, c.code), c.message) << c.code;
    // The number tween a started sequence refused does not run on its own.
    frames(4);
    EXPECT_EQ(steps(), "");
}

}  // namespace
}  // namespace quillmoor
