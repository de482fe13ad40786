/*
 * Checks the engine's frame loop: the order of stages and handlers, scaled and fixed time,
 * quitting, pacing and allocations. Most tests build an Engine, hook small counting or recording
 * handlers into its stages, drive it with runFrame() or run(), and compare what was recorded.
 * Where order matters, the handlers and the Recorder components write to one shared journal, so
 * hooks, routines and stage handlers can be compared as a single sequence. The journal is declared
 * before the engine because recorders keep a plain pointer to it.
 */
#include "Recorder.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "support/AllocationCounter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

using engine::Engine;
using engine::GameObject;
using engine::Stage;
using scenetest::Journal;
using scenetest::Recorder;
using ::testing::ElementsAre;


namespace {

TEST(Engine, OneFrameRunsItsStagesInOrder) {
    Journal j;
    Engine e;
    auto* rec = GameObject::create(e.scene(), "A")->addComponent<Recorder>(&j);
    // The journal comes in as a parameter, not a capture: a coroutine keeps its parameters in its
    // own frame, while captures live in the lambda object and would be lost with it.
    auto endOfFrame = [](Journal& j) -> engine::Routine {
        for (;;) {
            co_await engine::NextFrame{};
            j.push_back("routine");
            co_await engine::EndOfFrame{};
            j.push_back("endOfFrame");
        }
    };
    // The routine waits for NextFrame before it writes anything, so both of its entries fall
    // inside the frame run below.
    rec->startRoutine(endOfFrame(j));
    // destroy() is deferred, so the component still gets through the frame: its onDisable and
    // onDestroy come after the routine's endOfFrame entry and before the EndOfFrame stage handler.
    rec->onLateUpdate = [&] { e.scene().destroy(rec); };
    // Added last stage first: the frame's order is declared, not the order of adding.
    const std::pair<Stage, const char*> stages[] = {
        {Stage::Pacing, "pacing"},   {Stage::EndOfFrame, "endOfFrame handler"}, {Stage::Draw, "draw"},
        {Stage::UiRebuild, "ui"},    {Stage::LateUpdate, "lateUpdate handler"}, {Stage::Animation, "animation"},
        {Stage::Tween, "tween"},     {Stage::Routines, "routines handler"},     {Stage::Update, "update handler"},
        {Stage::Physics, "physics"}, {Stage::Messages, "messages handler"},     {Stage::Input, "input"}};
    // The lambda copies name through an init-capture, since C++17 does not allow a structured
    // binding to be captured directly.
    for (auto [stage, name] : stages)
        e.addStageHandler(stage, engine::StagePosition::Main, [&j, name = name] { j.push_back(name); });
    // The message is queued, not delivered here; otherwise the clear() below would wipe it. It
    // arrives in the Messages stage, ahead of that stage's handler.
    e.scene().postMessage("A", "Say", "hi");
    // Drops the awake and onEnable entries written when the component was added.
    j.clear();

    // 0.02 s is exactly one fixed step, so fixedUpdate and physics appear once each.
    e.runFrame(0.02f);
    EXPECT_THAT(j, ElementsAre("input", "A.message:hi", "messages handler", "A.start", "A.fixedUpdate", "physics",
                               "A.update", "update handler", "routine", "routines handler", "tween", "animation",
                               "A.lateUpdate", "lateUpdate handler", "ui", "draw", "endOfFrame", "A.onDisable",
                               "A.onDestroy", "endOfFrame handler", "pacing"));
    EXPECT_EQ(e.time().frameCount(), 1);
}

TEST(Engine, HandlersOfAStageRunByTheirDeclaredPosition) {
    using engine::StagePosition;
    Engine e;
    std::vector<std::string> order;
    // The inner lambda copies what, because that parameter is gone once note() returns, but refers
    // to order, which outlives the calls.
    auto note = [&](const char* what) { return [&order, what] { order.push_back(what); }; };
    // The UI's dispatch is made before the window that feeds it; the pump still runs first.
    e.addStageHandler(Stage::Input, StagePosition::DispatchInput, note("dispatch"));
    e.addStageHandler(Stage::Input, StagePosition::PumpInput, note("pump"));
    e.addStageHandler(Stage::Draw, StagePosition::PresentFrame, note("present"));
    e.addStageHandler(Stage::Draw, StagePosition::DrawFrame, note("draw window"));
    // Two handlers at the same position run in the order they were added, so the window is drawn
    // before the image.
    e.addStageHandler(Stage::Draw, StagePosition::DrawFrame, note("draw image"));
    e.runFrame(0.02f);
    EXPECT_THAT(order, ElementsAre("pump", "dispatch", "draw window", "draw image", "present"));

    // Added while its stage runs: in its place from the next frame on, not in this frame's walk.
    order.clear();
    bool once = true;
    // This handler writes nothing itself. In the second frame it adds the second pump, and the
    // flag keeps the third frame from adding another; the new pump then runs after the first one
    // but still before dispatch.
    e.addStageHandler(Stage::Input, StagePosition::DispatchInput, [&] {
        if (once) e.addStageHandler(Stage::Input, StagePosition::PumpInput, note("second pump"));
        once = false;
    });
    e.runFrame(0.02f);
    EXPECT_THAT(order, ElementsAre("pump", "dispatch", "draw window", "draw image", "present"));
    order.clear();
    e.runFrame(0.02f);
    EXPECT_THAT(order, ElementsAre("pump", "second pump", "dispatch", "draw window", "draw image", "present"));
}

TEST(Engine, AFixedFrameDeltaAdvancesTimeByItWhateverTheClock) {
    Engine e;
    e.time().setFixedFrameDelta(0.5f);  // longer than the longest step a measured frame may take
    e.time().setTimeScale(2);
    // The arguments 0.001 and 7 are ignored. Two frames of 0.5 s give 1.0 s unscaled, and the time
    // scale of 2 turns that into 2.0 s.
    e.runFrame(0.001f);
    e.runFrame(7.0f);
    EXPECT_FLOAT_EQ(e.time().unscaledDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(e.time().deltaTime(), 1.0f);
    EXPECT_DOUBLE_EQ(e.time().unscaledTime(), 1.0);
    EXPECT_DOUBLE_EQ(e.time().time(), 2.0);

    // Through run(), with pacing, the wall clock is ignored too.
    Engine paced;
    paced.time().setFixedFrameDelta(0.25f);
    // Pacing at 1000 frames a second keeps the real wait to a few milliseconds, far from the 4 x
    // 0.25 s = 1.0 s of engine time expected.
    paced.time().setTargetFrameRate(1000);
    EXPECT_EQ(paced.run(4, true), 4);
    EXPECT_DOUBLE_EQ(paced.time().time(), 1.0);
    EXPECT_DOUBLE_EQ(paced.time().unscaledTime(), 1.0);
}

TEST(Engine, QuitKeepsTheFirstFailingExitStatus) {
    struct Case {
        std::vector<int> requests;
        int status;
    };
    // A zero status neither blocks a later failure ({0, 3} gives 3) nor clears an earlier one ({3,
    // 0} gives 3), and a second failure does not replace the first ({3, 5} gives 3).
    const Case cases[] = {{{}, 0}, {{0}, 0}, {{5}, 5}, {{0, 3}, 3}, {{3, 0}, 3}, {{3, 5}, 3}};
    for (const Case& c : cases) {
        Engine e;
        for (int status : c.requests) e.requestQuit(status);
        // A request with status 0 still counts as a request to quit.
        EXPECT_EQ(e.quitRequested(), !c.requests.empty());
        EXPECT_EQ(e.exitStatus(), c.status) << c.requests.size();
    }
}

TEST(Engine, FixedStepsPerFrameFollowTheScaledDelta) {
    struct Case {
        float delta, timeScale;
        std::vector<int> stepsPerFrame;
    };
    // The delta is clamped, scaled, then added to what earlier frames left over. With 0.05 the
    // first frame takes 2 steps of 0.02 and keeps 0.01, so the second has 0.06 and takes 3. With
    // 1.0 the clamp gives 0.333, which is 16 steps with about 0.013 left, then 17.
    const Case cases[] = {
        {0.02f, 1, {1, 1, 1}},
        {0.01f, 1, {0, 1, 0, 1}},
        {0.05f, 1, {2, 3, 2, 3}},       // the remainder carries over
        {1.0f, 1, {16, 17}},            // clamped to the maximum delta (1/3 s)
        {0.04f, 0.5f, {1, 1}},
        {0.04f, 0, {0, 0}},             // paused: no physics
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta << " x" << c.timeScale);
        Engine e;
        e.time().setTimeScale(c.timeScale);
        int steps = 0;
        bool fixedFlag = true;
        e.addStageHandler(Stage::Physics, engine::StagePosition::Main, [&] {
            ++steps;
            // Stays true only if each step saw the fixed-step flag set and deltaTime() equal to
            // the fixed step. With no steps, as in the paused case, it keeps its initial true.
            fixedFlag = fixedFlag && e.time().inFixedTimeStep() && e.time().deltaTime() == e.time().fixedDeltaTime();
        });
        std::vector<int> seen;
        for (size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
            steps = 0;
            e.runFrame(c.delta);
            seen.push_back(steps);
        }
        EXPECT_EQ(seen, c.stepsPerFrame);
        EXPECT_TRUE(fixedFlag);
        EXPECT_FALSE(e.time().inFixedTimeStep());
        // After the steps deltaTime() is the frame's own value again, clamped and then scaled,
        // while the unscaled delta below keeps the full 1.0 of the clamped case.
        EXPECT_FLOAT_EQ(e.time().deltaTime(), std::min(c.delta, e.time().maximumDeltaTime()) * c.timeScale);
        EXPECT_FLOAT_EQ(e.time().unscaledDeltaTime(), c.delta);
    }
}

TEST(Engine, StageHandlersCanBeRemovedEvenFromInsideAHandler) {
    Engine e;
    int a = 0, b = 0;
    int idA = 0;
    // idA is captured by reference because the id is known only after this call returns; the
    // handler reads it later, when the stage runs.
    idA = e.addStageHandler(Stage::Tween, engine::StagePosition::Main, [&] {
        ++a;
        // The handler goes on using its captures after removing itself, so the engine has to keep
        // the callable alive until it returns.
        e.removeStageHandler(idA);
        e.addStageHandler(Stage::Tween, engine::StagePosition::Main, [&] { ++b; });
    });
    e.runFrame(0.01f);
    e.runFrame(0.01f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1) << "a handler added during the stage runs from the next frame";
}

TEST(Engine, RunStopsAfterMaxFramesOrQuitAndDeliversApplicationQuitOnce) {
    Journal j;
    Engine e;
    GameObject::create(e.scene(), "On")->addComponent<Recorder>(&j);
    GameObject* off = GameObject::create(e.scene(), "Off");
    off->setActive(false);
    // Added to an inactive object, so this recorder is not awoken, yet it is expected to hear the
    // quit.
    off->addComponent<Recorder>(&j);

    EXPECT_EQ(e.run(3, false), 3);
    EXPECT_EQ(e.time().frameCount(), 3);
    EXPECT_EQ(std::count(j.begin(), j.end(), "On.onApplicationQuit"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "Off.onApplicationQuit"), 1) << "inactive objects hear it too";
    // run() has already delivered the quit hook on its way out, so this second call must add no
    // entry.
    e.applicationQuit();
    EXPECT_EQ(std::count(j.begin(), j.end(), "On.onApplicationQuit"), 1);

    Engine quitting;
    int frames = 0;
    quitting.addStageHandler(Stage::Draw, engine::StagePosition::Main, [&] {
        if (++frames == 5) quitting.requestQuit();
    });
    // A limit of 0 means no limit, so only the quit request ends the loop. The frame that makes
    // the request is finished and counted, hence 5.
    EXPECT_EQ(quitting.run(0, false), 5);
}

TEST(Engine, RunPacesToTheTargetFrameRate) {
    Engine e;
    e.time().setTargetFrameRate(50);  // 20 ms a frame
    auto begin = std::chrono::steady_clock::now();
    e.run(5, true);
    auto took = std::chrono::steady_clock::now() - begin;
    // Five frames of 20 ms take 100 ms; the bound leaves 5 ms for timer inaccuracy.
    EXPECT_GE(took, std::chrono::milliseconds(95));
    EXPECT_NEAR(e.time().unscaledTime(), 0.1, 0.05) << "real time is measured between frames";
}

TEST(Engine, CurrentIsTheLiveEngine) {
    // Holds only if no engine from another test is still alive, as the current engine is shared by
    // the whole process.
    EXPECT_EQ(Engine::current(), nullptr);
    {
        Engine e;
        EXPECT_EQ(Engine::current(), &e);
    }
    EXPECT_EQ(Engine::current(), nullptr);
}

class Counter : public engine::Component {
    QM_COMPONENT(Counter)
public:
    int count = 0;

protected:
    void update() override { ++count; }
    // Names the one hook this component overrides.
    unsigned frameHooks() const override { return HookUpdate; }
};

TEST(Engine, SteadyFramesDoNotAllocate) {
    Engine e;
    std::vector<Counter*> counters;
    for (int i = 0; i < 200; ++i) counters.push_back(GameObject::create(e.scene(), "C")->addComponent<Counter>());
    // Each pass waits once for the next frame and once for the end of the frame, so both kinds of
    // wait are covered by the allocation check.
    auto waiter = []() -> engine::Routine {
        for (;;) {
            co_await engine::NextFrame{};
            co_await engine::EndOfFrame{};
        }
    };
    for (int i = 0; i < 50; ++i) counters[static_cast<size_t>(i)]->startRoutine(waiter());
    int ticks = 0;
    e.addStageHandler(Stage::Tween, engine::StagePosition::Main, [&] { ++ticks; });
    // Toggling components exercises the hook lists' removal and compaction.
    for (int i = 0; i < 3; ++i) e.runFrame(0.02f);
    counters[7]->setEnabled(false);
    counters[7]->setEnabled(true);
    e.runFrame(0.02f);

    // Counting starts after four warm-up frames, so memory taken while lists and queues grow to
    // their working size is not included.
    allocationcounter::start();
    for (int i = 0; i < 10; ++i) e.runFrame(0.02f);
    EXPECT_EQ(allocationcounter::stop(), 0u);
    // 3 warm-up frames, 1 after the toggle and 10 measured ones make 14; component 0 was not the
    // one toggled.
    EXPECT_EQ(counters[0]->count, 14);
    EXPECT_EQ(ticks, 14);
}

}  // namespace
