// Animators: states moving on parameters, triggers and exit times with the right normalized
// times, cross-fade weights, layers, update modes through the frame's stages, unknown names
// logged once, the JSON format's refusals, and a frame that allocates nothing.
#include "AnimTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <map>

namespace engine {
namespace {

// A controller read from JSON drives an object through clips that hold x at a constant, so x shows
// the blend and the state info shows where the state machine stands. A test sets parameters or
// asks for a state, then steps time with advanceAnimation; transitions are decided in that step,
// whereas play takes effect at once. Controllers from JSON carry only clip names, so the clips are
// attached before the controller is handed to the animator. Other tests build a controller by
// hand, check refusals of malformed JSON, or run whole engine frames to cover update modes and
// late binding.
std::shared_ptr<AnimationClip> holdX(const char* name, float x, float length, AnimationWrapMode mode) {
    auto clip = std::make_shared<AnimationClip>(name);
    clip->addCurve("", AnimatedProperty::PositionX, AnimationCurve::constant(x));
    clip->setLength(length);
    clip->wrapMode = mode;
    return clip;
}

// The conditions of one transition must all hold, as Jump to Run shows with combo and grounded.
// The anyState entry can fire from whichever state is current. A duration of 0 switches without a
// fade, and an exitTime of 1 waits for one full play of the state.
const char* kLocomotion = R"({
    "parameters": [
        {"name": "speed", "type": "float"},
        {"name": "jump", "type": "trigger"},
        {"name": "grounded", "type": "bool", "default": true},
        {"name": "combo", "type": "int"}
    ],
    "layers": [{
        "name": "Base",
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clip": "idle", "transitions": [
                {"to": "Run", "duration": 0.5, "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 0.5}]}
            ]},
            {"name": "Run", "clip": "run", "speed": 2, "transitions": [
                {"to": "Idle", "duration": 0, "conditions": [{"parameter": "speed", "mode": "less", "threshold": 0.1}]}
            ]},
            {"name": "Jump", "clip": "jump", "transitions": [
                {"to": "Idle", "exitTime": 1, "duration": 0},
                {"to": "Run", "duration": 0, "conditions": [{"parameter": "combo", "mode": "equals", "threshold": 3},
                                                              {"parameter": "grounded", "mode": "ifNot"}]}
            ]}
        ],
        "anyState": [{"to": "Jump", "duration": 0, "conditions": [{"parameter": "jump", "mode": "if"}]}]
    }]
})";

// Idle holds x at 0, Run at 10 and Jump at -4. Idle is 1 s long, so its normalized time equals
// seconds; Run is 2 s long and plays at speed 2, so it too gains 1 per second; Jump lasts 0.5 s.
struct Hero {
    Engine engine;
    GameObject* object = GameObject::create(engine.scene(), "Hero");
    Animator* animator = nullptr;
    explicit Hero(const char* controllerJson = kLocomotion) {
        std::string error;
        auto controller = AnimatorController::fromJson(controllerJson, "locomotion", error);
        EXPECT_TRUE(controller) << error;
        std::map<std::string, std::shared_ptr<AnimationClip>> clips{
            {"idle", holdX("idle", 0, 1, AnimationWrapMode::Loop)},
            {"run", holdX("run", 10, 2, AnimationWrapMode::Loop)},
            {"jump", holdX("jump", -4, 0.5f, AnimationWrapMode::Once)},
        };
        // Done before setController, so that the animator gets states whose clips are already
        // there and no finder is needed. A clip name that is not in the map would leave a null
        // clip.
        for (AnimatorLayer& layer : controller->layers)
            for (AnimatorState& state : layer.states) state.clip = clips[state.clipName];
        animator = object->addComponent<Animator>();
        animator->setController(controller);
    }
    float x() const { return object->transform()->localPosition().x; }
    std::string state() const { return std::string(animator->currentStateInfo(0).name); }
};

TEST(Animator, MovesThroughStatesOnParametersTriggersAndExitTimes) {
    Hero hero;
    hero.animator->advanceAnimation(0.25f);
    EXPECT_EQ(hero.state(), "Idle");
    EXPECT_FLOAT_EQ(hero.animator->currentStateInfo(0).normalizedTime, 0.25f);
    EXPECT_TRUE(hero.animator->currentStateInfo(0).isName("Idle"));

    hero.animator->setFloat("speed", 1);
    // The step that starts a fade leaves the new state at time 0. That is why the next 0.5 s alone
    // gives Run 0.5 * 2 / 2 = 0.5 and also completes the 0.5 s fade.
    hero.animator->advanceAnimation(0.1f);  // the fade to Run starts
    ASSERT_TRUE(hero.animator->isInTransition(0));
    EXPECT_EQ(hero.animator->nextStateInfo(0).name, "Run");
    hero.animator->advanceAnimation(0.5f);  // and ends: Run has played 0.5 s at speed 2 of its 2 s
    EXPECT_EQ(hero.state(), "Run");
    EXPECT_FLOAT_EQ(hero.animator->currentStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(hero.animator->currentStateInfo(0).length, 2);
    EXPECT_FLOAT_EQ(hero.animator->currentStateInfo(0).speed, 2);
    EXPECT_FLOAT_EQ(hero.x(), 10);

    // The trigger fires the anyState transition in the next step. With no duration there is no
    // fade, so Jump is current at once, at time 0.
    hero.animator->setTrigger("jump");
    hero.animator->advanceAnimation(0.1f);
    EXPECT_EQ(hero.state(), "Jump");
    EXPECT_FALSE(hero.animator->isInTransition(0));
    EXPECT_FLOAT_EQ(hero.animator->currentStateInfo(0).normalizedTime, 0);
    hero.animator->advanceAnimation(0.1f);
    EXPECT_EQ(hero.state(), "Jump") << "the trigger was spent by the transition it fired";
    EXPECT_FLOAT_EQ(hero.x(), -4);
    // Jump had played 0.1 s, and 0.4 more makes its full 0.5 s, which is normalized time 1.
    hero.animator->advanceAnimation(0.4f);  // exit time 1 reached
    EXPECT_EQ(hero.state(), "Idle");
    hero.animator->advanceAnimation(0.1f);  // speed is still 1: back to Run
    // Idle to Run has a fade of 0.5 s, so it takes one step to start and this one to finish before
    // Run is the current state.
    hero.animator->advanceAnimation(0.5f);
    EXPECT_EQ(hero.state(), "Run");

    hero.animator->setFloat("speed", 0);
    hero.animator->advanceAnimation(0.1f);
    EXPECT_EQ(hero.state(), "Idle");

    // Conditions on ints and bools, by hashed id.
    hero.animator->setTrigger(stringToHash("jump"));
    hero.animator->advanceAnimation(0.1f);
    hero.animator->setInteger(stringToHash("combo"), 3);
    // combo equals 3 now, but the transition also wants grounded to be false, so it must not fire
    // yet.
    hero.animator->advanceAnimation(0.1f);
    EXPECT_EQ(hero.state(), "Jump") << "grounded is still true";
    hero.animator->setBool("grounded", false);
    // Keeps speed above 0.1, where Run's own way back to Idle would open. Jump has played only 0.2
    // of its 0.5 s by the next step, so reaching Run must come from the conditions and not from
    // the exit time.
    hero.animator->setFloat("speed", 1);
    hero.animator->advanceAnimation(0.1f);
    EXPECT_EQ(hero.state(), "Run");
    EXPECT_EQ(hero.animator->getInteger("combo"), 3);
    EXPECT_FALSE(hero.animator->getBool("grounded"));
}

TEST(Animator, CrossFadesWithWeightsThatFollowTheFade) {
    Hero hero;
    hero.animator->setFloat("speed", 1);  // so that Run stays once it is reached
    // A fade asked for in code begins before the step, so the whole 0.125 s counts: a quarter of
    // 0.5 s, weights 0.75 and 0.25, and x = 10 * 0.25.
    hero.animator->crossFade("Run", 0.5f);
    hero.animator->advanceAnimation(0.125f);
    std::vector<AnimatorClipInfo> clips = hero.animator->currentClipInfo(0);
    ASSERT_EQ(clips.size(), 2u);
    // The state being left comes first in the list and the one being entered second.
    EXPECT_EQ(clips[0].clip->name(), "idle");
    EXPECT_FLOAT_EQ(clips[0].weight, 0.75f);
    EXPECT_FLOAT_EQ(clips[1].weight, 0.25f);
    EXPECT_FLOAT_EQ(hero.x(), 2.5f);
    hero.animator->advanceAnimation(0.25f);
    // 0.375 of 0.5 s is three quarters of the fade. Idle's own transition to Run is open as well,
    // since speed is 1, and must not restart a fade that is under way.
    EXPECT_FLOAT_EQ(hero.x(), 7.5f);
    EXPECT_FLOAT_EQ(hero.animator->nextStateInfo(0).normalizedTime, 0.375f);  // 0.375 s x 2 of 2 s
    hero.animator->advanceAnimation(0.125f);
    EXPECT_FALSE(hero.animator->isInTransition(0));
    EXPECT_FLOAT_EQ(hero.x(), 10);

    hero.animator->play("Jump", 0, 0.5f);
    // Read without a step in between: play changes the state at once, and its last argument is a
    // normalized start time, not seconds.
    EXPECT_EQ(hero.state(), "Jump");
    EXPECT_FLOAT_EQ(hero.animator->currentStateInfo(0).normalizedTime, 0.5f);
}

TEST(Animator, BlendsLayersByWeightOverrideOrAdditive) {
    // No layer names a default state, so each starts in its only one. Upper has no blending entry
    // and overrides; Lean adds.
    const char* twoLayers = R"({
        "layers": [
            {"name": "Base", "states": [{"name": "Run", "clip": "run"}]},
            {"name": "Upper", "weight": 0.5, "states": [{"name": "Idle", "clip": "idle"}]},
            {"name": "Lean", "weight": 0.5, "blending": "additive", "states": [{"name": "Jump", "clip": "jump"}]}
        ]
    })";
    Hero hero(twoLayers);
    hero.animator->advanceAnimation(0.1f);
    // Base 10, halfway to Upper's 0, then half of Lean's -4 from rest 0 added.
    EXPECT_FLOAT_EQ(hero.x(), 5 - 2);
    // At weight 0 Upper no longer pulls x towards 0, so the base 10 comes through whole, and Lean
    // still adds its -2. The layer stays in place, as the count shows.
    hero.animator->setLayerWeight(1, 0);
    hero.animator->advanceAnimation(0.1f);
    EXPECT_FLOAT_EQ(hero.x(), 10 - 2);
    EXPECT_EQ(hero.animator->layerCount(), 3);
}

TEST(Animator, RunsInTheStageItsUpdateModeAsksFor) {
    // Declared in this order, physics is constructed last, which makes its engine the latest one.
    // Reordering the names would leave the frames below to the wrong engine.
    Hero normal, unscaled, physics;
    unscaled.animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    physics.animator->updateMode = AnimatorUpdateMode::AnimatePhysics;
    Engine& engine = physics.engine;  // the latest engine runs the frames
    engine.time().setTimeScale(0.5f);
    engine.time().setFixedDeltaTime(0.1f);
    for (int i = 0; i < 4; ++i) engine.runFrame(0.1f);
    // Four frames of 0.1 s at half time scale make 0.2 s of scaled time; the unscaled animator
    // gets the full 0.4 s.
    EXPECT_FLOAT_EQ(normal.animator->currentStateInfo(0).normalizedTime, 0.2f);
    EXPECT_FLOAT_EQ(unscaled.animator->currentStateInfo(0).normalizedTime, 0.4f);
    float fixedTime = static_cast<float>(engine.time().fixedTime());
    // Makes sure that fixed steps did run; otherwise the comparison below could pass with both
    // values at 0.
    EXPECT_GT(fixedTime, 0);
    // Compared with the engine's own fixed clock, because how many 0.1 s steps fit into the scaled
    // time can turn on rounding.
    EXPECT_NEAR(physics.animator->currentStateInfo(0).normalizedTime, fixedTime, 1e-5f);

    normal.animator->setEnabled(false);
    engine.runFrame(0.1f);
    // A disabled animator is passed over by the frame and keeps its place; it is not reset.
    EXPECT_FLOAT_EQ(normal.animator->currentStateInfo(0).normalizedTime, 0.2f);
}

TEST(Animator, LogsEachUnknownNameOnceAndChangesNothing) {
    Hero hero;
    LogCapture log;
    // The loop repeats the calls so that the counts of 1 below show a warning is tied to its name
    // and not to the call.
    for (int i = 0; i < 3; ++i) {
        hero.animator->setFloat("sped", 1);
        // A parameter is found by name and type together, so the wrong type is reported like a
        // missing name and the value is left as it was.
        hero.animator->setBool("speed", true);  // a float, not a bool
        hero.animator->play("Fly");
        hero.animator->crossFade(stringToHash("Swim"), 0.2f);
    }
    EXPECT_EQ(log.count(LogLevel::Warning, "Animator on Hero: no parameter \"sped\" of that type"), 1u);
    EXPECT_EQ(log.count(LogLevel::Warning, "Animator on Hero: no parameter \"speed\" of that type"), 1u);
    EXPECT_EQ(log.count(LogLevel::Warning, "Animator on Hero: no state \"Fly\""), 1u);
    // A state asked for by id has no name to print, so the message shows the number.
    EXPECT_EQ(log.count(LogLevel::Warning,
                        "Animator on Hero: no state with id " + std::to_string(stringToHash("Swim"))), 1u);
    EXPECT_EQ(hero.state(), "Idle");
    EXPECT_EQ(hero.animator->getFloat("speed"), 0);
}

// A second controller replaces the first: its layers, clips and parameters, nothing of the old.
TEST(Animator, TakesAnotherControllerWhole) {
    Hero hero;
    // Lets the first controller play before it is replaced, so that the swap has running state to
    // clear.
    hero.animator->advanceAnimation(0.1f);
    std::string error;
    // Differs from the first in its parameters and in its number of layers, so anything sized or
    // indexed for the old controller would show. Layer and default state names may be left out.
    auto other = AnimatorController::fromJson(R"({
        "parameters": [{"name": "aim", "type": "float", "default": 2}],
        "layers": [{"states": [{"name": "Stand"}]}, {"name": "Upper", "weight": 1, "states": [{"name": "Aim"}]}]
    })", "aiming", error);
    ASSERT_TRUE(other) << error;
    other->layers[0].states[0].clip = holdX("stand", 1, 1, AnimationWrapMode::Loop);
    other->layers[1].states[0].clip = holdX("aim", 7, 1, AnimationWrapMode::Loop);
    hero.animator->setController(other);
    hero.animator->advanceAnimation(0.1f);
    EXPECT_EQ(hero.animator->currentClipInfo(1).at(0).clip->name(), "aim");
    // Upper overrides at weight 1, so the result is its 7 and nothing of Stand's 1.
    EXPECT_FLOAT_EQ(hero.x(), 7);
    EXPECT_FLOAT_EQ(hero.animator->getFloat("aim"), 2);
}

// A template sets the controller before it makes the children the clips animate.
TEST(Animator, BindsOnceTheObjectIsInPlace) {
    Engine engine;
    GameObject* root = GameObject::create(engine.scene(), "Rig");
    // Keeps the animator from starting while its hierarchy is incomplete.
    root->setActive(false);
    auto clip = std::make_shared<AnimationClip>("wave");
    clip->addCurve("Arm", AnimatedProperty::PositionY, AnimationCurve::constant(2));
    auto controller = std::make_shared<AnimatorController>("rig");
    // The clip is given directly and the clip name is empty, so no lookup by name is needed.
    controller->layers.emplace_back().states.push_back(AnimatorState{"Wave", stringToHash("Wave"), "", clip, 1, {}, {}});
    // At this point the path "Arm" leads nowhere. The binding therefore has to wait until the
    // object is active, or the curve would find no target.
    root->addComponent<Animator>()->setController(controller);
    GameObject* arm = GameObject::create(engine.scene(), "Arm");
    arm->transform()->setParent(root->transform(), false);
    LogCapture log;
    root->setActive(true);
    engine.runFrame(0.1f);
    // The arm was made after the controller was set, so its moving shows that the path was
    // resolved late enough.
    EXPECT_FLOAT_EQ(arm->transform()->localPosition().y, 2);
    EXPECT_FALSE(log.containsSubstring("no object at"));
}

TEST(Animator, HashesNamesStably) {
    // The ids are pinned to fixed numbers, so a change to the hash shows up here and not as ids
    // that quietly stop matching. The literals are larger than the greatest int, hence the casts;
    // the ids come out negative.
    EXPECT_EQ(stringToHash(""), static_cast<int>(2166136261u));
    EXPECT_EQ(stringToHash("a"), static_cast<int>(0xe40c292cu));
    // Two strings built in different ways must give one id, so the hash depends on the characters
    // alone.
    EXPECT_EQ(stringToHash("Idle"), stringToHash(std::string("Id") + "le"));
}

TEST(Animator, RefusesMalformedControllersWithTheReason) {
    // The reasons give the place as a path of indices, down to a single condition. References are
    // checked too: a transition's target, a condition's parameter and the default state must
    // exist, and state names may not repeat within a layer. A layer without a name is called by
    // its index, as in "Layer 0".
    const std::pair<const char*, const char*> cases[] = {
        {"{\"layers\": [", "not JSON"},
        {R"({"layers": []})", "the controller has no layers"},
        {R"({"layers": [{"states": []}]})", "layers[0] has no states"},
        {R"({"parameters": [{"name": "a", "type": "double"}], "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[0].type is \"double\", not one of float, int, bool, trigger"},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B"}]}]}]})",
         "layers[0].states[0].transitions[0] goes to \"B\", no state of layer Layer 0"},
        {R"({"layers": [{"states": [{"name": "A"}], "anyState": [{"to": "A", "conditions": [{"parameter": "x", "mode": "if"}]}]}]})",
         "layers[0].anyState[0].conditions[0] names no parameter (\"x\")"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "layers[0].states[1] repeats \"A\""},
        {R"({"layers": [{"defaultState": "B", "states": [{"name": "A"}]}]})",
         "layers[0].defaultState names no state (\"B\")"},
        {R"({"layers": [{"blending": "multiply", "states": [{"name": "A"}]}]})",
         "layers[0].blending is \"multiply\", not one of override, additive"},
        {R"({"layers": [{"states": [{"name": "A", "wrapMode": "bounce"}]}]})",
         "layers[0].states[0].wrapMode is not once, loop, pingPong or clampForever"},
    };
    for (auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        // A new string for each case, so that no earlier reason can stand in for a missing one.
        std::string error;
        EXPECT_FALSE(AnimatorController::fromJson(text, "bad", error));
        EXPECT_EQ(error, reason);
    }
}

TEST(Animator, AFrameAllocatesNothing) {
    Hero hero;
    hero.animator->setFloat("speed", 1);
    // Run before counting starts, so that memory taken when the controller is first played or a
    // fade begins is left out of the count.
    hero.animator->advanceAnimation(0.1f);  // into the fade
    allocationcounter::start();
    // Five steps of 0.05 s cover 0.25 s of the 0.5 s fade, so the counted steps all blend two
    // states, which is more work than playing one.
    for (int i = 0; i < 5; ++i) hero.animator->advanceAnimation(0.05f);
    EXPECT_EQ(allocationcounter::stop(), 0u);
}

}  // namespace
}  // namespace engine
