// Animators and legacy animation driven from Lua over a real engine: parameters by name and by
// hashed id, state information, play and cross-fade, and a legacy clip played, queued and stopped.
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/bindings/AnimBindings.h"
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testsupport::eval;

// The curve is constant, so an object driven by this clip sits at the same x at whatever time it
// is sampled. The x read back therefore tells which clip is in control, and the length matters
// only for timing.
std::shared_ptr<AnimationClip> holdX(const char* name, float x, float length) {
    auto clip = std::make_shared<AnimationClip>(name);
    clip->addCurve("", AnimatedProperty::PositionX, AnimationCurve::constant(x));
    clip->setLength(length);
    return clip;
}

class AnimLuaTest : public ::testing::Test {
protected:
    AnimLuaTest() {
        // Every runFrame below advances the clock by a quarter second. Like the results derived
        // from it (0.125, 0.25), the step is exact in binary, so the checks need no tolerance.
        engine_.time().setFixedFrameDelta(0.25f);
        // The registry only collects: both binding sets have to be added before registerAll hands
        // them to lua_, and the scripts can use them once start has run.
        BindingRegistry registry;
        addEngineBindings(registry);
        addAnimBindings(registry);
        registry.registerAll(lua_);
        lua_.start();
        std::string error;
        // The JSON describes states and transitions but carries no clips. Those are attached below
        // by index, so the order of the states here matters: 0 is Idle, 1 is Run.
        auto controller = AnimatorController::fromJson(R"({
            "parameters": [{"name": "speed", "type": "float"}, {"name": "go", "type": "trigger"}],
            "layers": [{"states": [
                {"name": "Idle", "transitions": [{"to": "Run", "duration": 0, "conditions": [{"parameter": "go", "mode": "if"}]}]},
                {"name": "Run"}]}]
        })", "hero", error);
        controller->layers[0].states[0].clip = holdX("idle", 0, 1);
        controller->layers[0].states[1].clip = holdX("run", 5, 2);
        GameObject* hero = GameObject::create(engine_.scene(), "Hero");
        hero->addComponent<Animator>()->setController(controller);
        GameObject* door = GameObject::create(engine_.scene(), "Door");
        auto* animation = door->addComponent<Animation>();
        animation->addClip(holdX("open", 3, 0.5f));
        animation->addClip(holdX("close", 1, 0.5f));
    }
    void run(const std::string& code) { lua_.doString(code, "=test"); }

    // Declared first, so log capture is already running while the engine and the Lua state are
    // built. Destruction runs in reverse, so the Lua state goes before the engine its scripts
    // refer to.
    LogCapture log_;
    Engine engine_;
    LuaState lua_;
};

TEST_F(AnimLuaTest, AnimatorsTakeParametersAndReportTheirStates) {
    // The variables are Lua globals on purpose: later run and eval calls are separate chunks and
    // could not see locals. One parameter is set by name, the other by hash, to cover both
    // overloads.
    run(R"(
        animator = Engine.GameObject.find("Hero"):getComponent("Animator")
        animator:setFloat("speed", 2.5)
        animator:setTrigger(Engine.Animator.stringToHash("go"))
    )");
    // The trigger is consumed here. With a duration of 0 there is no blend, so Run is the current
    // state straight after this frame.
    engine_.runFrame(0);
    run(R"(info = animator:getCurrentAnimatorStateInfo(0))");
    EXPECT_TRUE(eval<bool>(lua_, "info:isName('Run')"));
    EXPECT_EQ(eval<int>(lua_, "info.nameHash"), stringToHash("Run"));
    EXPECT_EQ(eval<std::string>(lua_, "info.name"), "Run");
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "animator:getFloat('speed')"), 2.5);
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "info.length"), 2);
    engine_.runFrame(0);
    // Run entered at time 0 in the previous frame, so one step of 0.25 s over its 2 s clip gives
    // 0.125.
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "animator:getCurrentAnimatorStateInfo(0).normalizedTime"), 0.125);
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "Engine.GameObject.find('Hero').transform.localPosition.x"), 5);

    run(R"(animator:crossFade("Idle", 1, 0) animator.speed = 1)");
    engine_.runFrame(0);
    EXPECT_TRUE(eval<bool>(lua_, "animator:isInTransition(0)"));
    EXPECT_EQ(eval<int>(lua_, "#animator:getCurrentAnimatorClipInfo(0)"), 2);
    // Lua counts from 1, so the second entry is the incoming Idle clip. One 0.25 step into a fade
    // of length 1 gives it a weight of 0.25.
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "animator:getCurrentAnimatorClipInfo(0)[2].weight"), 0.25);
    run(R"(animator:play("Nowhere") animator.updateMode = Engine.AnimatorUpdateMode.UnscaledTime)");
    EXPECT_TRUE(log_.containsSubstring("Animator on Hero: no state \"Nowhere\""));
}

TEST_F(AnimLuaTest, LegacyAnimationPlaysQueuesAndStops) {
    run(R"(
        anim = Engine.GameObject.find("Door"):getComponent("Animation")
        anim:play("open")
        queued = anim:playQueued("close", Engine.QueueMode.CompleteOthers)
        anim:getState("open").speed = 2
    )");
    EXPECT_TRUE(eval<bool>(lua_, "anim:isPlaying('open')"));
    // playQueued returns the state at once, but it stays disabled until the clip before it has
    // finished.
    EXPECT_FALSE(eval<bool>(lua_, "queued.enabled"));
    engine_.runFrame(0);  // 0.5 s of open at speed 2: it ends and the queued close starts
    EXPECT_TRUE(eval<bool>(lua_, "queued.enabled"));
    EXPECT_EQ(eval<std::string>(lua_, "queued.name"), "close - Queued Clone");
    engine_.runFrame(0);
    // One step into the 0.5 s close clip, x is 1 and no longer the 3 that open holds.
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "Engine.GameObject.find('Door').transform.localPosition.x"), 1);
    run(R"(anim:stop() anim.wrapMode = Engine.WrapMode.Loop)");
    EXPECT_FALSE(eval<bool>(lua_, "anim:isPlaying()"));
    // The queued clone is a state of its own and does not add to the clips of the component.
    EXPECT_EQ(eval<int>(lua_, "anim:getClipCount()"), 2);
}

}  // namespace
}  // namespace engine
