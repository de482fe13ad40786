/*
 * Drives coroutine routines through an engine by hand, one frame at a time, and checks when they
 * start, resume, finish and get torn down. The routines and a Recorder component write to one
 * shared journal, so the order of its strings shows where a routine step falls relative to update,
 * late update and drawing. Most tests build a Fixture, start a routine on its component, call
 * frame() a fixed number of times and compare the journal or the handle's isDone(). Routine state
 * that the journal cannot show, such as the destruction of locals, is reported through flags and
 * counters that live in the test body and are passed by reference.
 */
#include "Recorder.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using engine::Engine;
using engine::EndOfFrame;
using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using scenetest::Journal;
using scenetest::Recorder;
using ::testing::ElementsAre;

namespace {

// Something awaitable only by its isDone() method; the tests complete it by setting the flag
// directly.
struct Request {
    bool done = false;
    bool isDone() const { return done; }
};

// Sets its flag when destroyed: shows that a stopped routine's locals are destroyed.
struct Sentinel {
    // Points at a flag in the test body, which has to outlive the routine frame that holds this
    // object.
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

// Waits before it writes, so step i is journaled in frame i + 1 after the start. With frames = 2
// the journal gets "routine.begin" at the start, "routine.0" in the first frame and "routine.1" in
// the second, where the routine also returns. The journal is held by reference and must outlive
// the routine.
Routine ticker(Journal& j, int frames) {
    j.push_back("routine.begin");
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
        j.push_back("routine." + std::to_string(i));
    }
}

// Members are initialised in this order and destroyed in reverse. The journal comes first because
// the Recorder writes to it, even while the engine is being torn down; object and rec need the
// engine's scene to exist.
struct Fixture {
    Journal j;
    scenetest::QuietEngine engine;
    GameObject* object = GameObject::create(engine.scene(), "A");
    Recorder* rec = object->addComponent<Recorder>(&j);
    Fixture() {
        // Uses up the component's first frame, in which start is delivered. After the clear, a
        // later frame adds just "A.update" and "A.lateUpdate" from the Recorder, which keeps the
        // expected lists short.
        engine.runFrame(0.01f);
        j.clear();
    }
    void frame(float dt = 0.01f) { engine.runFrame(dt); }
};

TEST(Routine, RunsToItsFirstSuspensionAtOnceThenResumesAfterUpdateEachFrame) {
    Fixture f;
    RoutineHandle h = f.rec->startRoutine(ticker(f.j, 2));
    // No frame has run since the start, so this line can only come from startRoutine itself.
    EXPECT_THAT(f.j, ElementsAre("routine.begin"));
    f.j.clear();
    f.frame();
    EXPECT_THAT(f.j, ElementsAre("A.update", "routine.0", "A.lateUpdate"));
    EXPECT_FALSE(h.isDone());
    // The second frame journals "routine.1" and the coroutine returns in the same step, so the
    // handle is done without a third frame.
    f.frame();
    EXPECT_TRUE(h.isDone());
    EXPECT_EQ(f.engine.scene().routines().waitingCount(), 0u);
}

TEST(Routine, StartedDuringUpdateWaitsForTheNextFrameAndEndOfFrameResumesThisFrame) {
    Fixture f;
    // Captures nothing and takes the journal as a parameter. Parameters are kept in the coroutine
    // frame, whereas captures stay in the lambda object, which may be gone when the routine
    // resumes. The other routine lambdas here do the same.
    auto endOfFrame = [](Journal& j) -> Routine {
        co_await EndOfFrame{};
        j.push_back("eof.1");
        co_await EndOfFrame{};
        j.push_back("eof.2");
    };
    int drawId = f.engine.addStageHandler(engine::Stage::Draw, engine::StagePosition::Main, [&] { f.j.push_back("draw"); });
    f.rec->onUpdate = [&] {
        f.rec->onUpdate = nullptr;
        f.rec->startRoutine(ticker(f.j, 1));
        f.rec->startRoutine(endOfFrame(f.j));
    };
    f.frame();
    // The routine stage comes after update, yet "routine.0" is absent: a NextFrame wait begun
    // during update is not satisfied in that same frame. The EndOfFrame wait begun at the same
    // moment is, once drawing is over.
    EXPECT_THAT(f.j, ElementsAre("A.update", "routine.begin", "A.lateUpdate", "draw", "eof.1"));
    f.j.clear();
    f.frame();
    EXPECT_THAT(f.j, ElementsAre("A.update", "routine.0", "A.lateUpdate", "draw", "eof.2"));
    f.engine.removeStageHandler(drawId);
}

TEST(Routine, WaitForSecondsFollowsTheTimeScaleAndRealtimeDoesNot) {
    Fixture f;
    f.engine.time().setTimeScale(0.5f);
    // Takes the wait object by value, so the coroutine frame holds its own copy and one lambda
    // serves both wait types.
    auto waiter = [](auto wait) -> Routine { co_await wait; };
    RoutineHandle scaled = f.rec->startRoutine(waiter(engine::WaitForSeconds{1.0f}));
    RoutineHandle real = f.rec->startRoutine(waiter(engine::WaitForSecondsRealtime{1.0f}));
    int frames = 0;
    int realDoneAt = 0, scaledDoneAt = 0;
    // The limit of 100 frames keeps a wait that never ends from hanging the test; scaledDoneAt
    // would then stay 0 and fail the check below.
    while (!scaled.isDone() && frames < 100) {
        f.frame(0.25f);
        ++frames;
        if (real.isDone() && !realDoneAt) realDoneAt = frames;
        if (scaled.isDone()) scaledDoneAt = frames;
    }
    // With a frame time of 0.25, four frames make 1.0 real second. At time scale 0.5 a frame
    // counts as 0.125, so the scaled wait needs eight. These values are exact in binary floating
    // point, so rounding cannot move the result by a frame.
    EXPECT_EQ(realDoneAt, 4);
    EXPECT_EQ(scaledDoneAt, 8);
}

TEST(Routine, RequestsAndPredicatesAreCheckedOncePerFrame) {
    Fixture f;
    Request plain;
    auto shared = std::make_shared<Request>();
    std::weak_ptr<Request> watch = shared;
    bool flag = false;
    // Receives the shared request as a weak_ptr, so that the only strong reference on the
    // routine's side is the one being awaited.
    auto job = [](Journal& j, std::weak_ptr<Request> shared, Request& plain, bool& flag) -> Routine {
        // lock() yields a temporary shared_ptr that lives until the whole co_await expression
        // ends. It therefore owns the request during the wait and releases it on resumption, which
        // is what the two expired() checks rely on.
        co_await shared.lock();
        j.push_back("shared");
        co_await plain;
        j.push_back("plain");
        co_await engine::WaitUntil{[&] { return flag; }};
        j.push_back("until");
    };
    RoutineHandle h = f.rec->startRoutine(job(f.j, watch, plain, flag));
    // Drops the test's own reference; from here on only the suspended routine keeps the request
    // alive.
    shared.reset();
    // Returns what the routine wrote since the last call and empties the journal. Entries starting
    // with "A." come from the Recorder and are left out.
    auto steps = [&] {
        Journal routineOnly;
        for (auto& s : f.j)
            if (s.rfind("A.", 0) != 0) routineOnly.push_back(s);
        f.j.clear();
        return routineOnly;
    };
    f.frame();
    EXPECT_TRUE(steps().empty());
    ASSERT_FALSE(watch.expired()) << "the routine keeps an awaited shared request alive";
    watch.lock()->done = true;
    EXPECT_TRUE(steps().empty()) << "resumes at the routine stage, not when the request completes";
    f.frame();
    EXPECT_THAT(steps(), ElementsAre("shared"));
    EXPECT_TRUE(watch.expired()) << "and lets it go once resumed";
    f.frame();
    EXPECT_TRUE(steps().empty());
    plain.done = true;
    f.frame();
    EXPECT_THAT(steps(), ElementsAre("plain"));
    f.frame();
    EXPECT_TRUE(steps().empty());
    flag = true;
    f.frame();
    EXPECT_THAT(steps(), ElementsAre("until"));
    EXPECT_TRUE(h.isDone());
}

// Finishes in the second frame after it begins when fail is false, and throws in the first one
// when fail is true.
Routine child(Journal& j, bool fail) {
    j.push_back("child.begin");
    co_await NextFrame{};
    if (fail) throw std::runtime_error("child failed");
    co_await NextFrame{};
    j.push_back("child.end");
}

TEST(Routine, ChildRoutineRunsInlineAndPassesOnItsException) {
    Fixture f;
    f.rec->onUpdate = nullptr;
    auto parent = [](Journal& j) -> Routine {
        j.push_back("parent.begin");
        co_await child(j, false);
        j.push_back("parent.after-child");
        try {
            co_await child(j, true);
        } catch (const std::exception& e) {
            j.push_back(std::string("parent.caught:") + e.what());
        }
    };
    RoutineHandle h = f.rec->startRoutine(parent(f.j));
    EXPECT_THAT(f.j, ElementsAre("parent.begin", "child.begin"));
    // Frame 1 moves the first child to its second wait and journals nothing from it. Frame 2 ends
    // that child, continues the parent and begins the second child, all in one step between update
    // and late update. In frame 3 the second child throws and the parent catches it and ends.
    // Frame 4 shows that nothing is left to resume.
    f.frame();
    f.frame();
    f.frame();
    f.frame();
    EXPECT_TRUE(h.isDone());
    EXPECT_THAT(f.j, ElementsAre("parent.begin", "child.begin", "A.update", "A.lateUpdate", "A.update",
                                 "child.end", "parent.after-child", "child.begin", "A.lateUpdate", "A.update",
                                 "parent.caught:child failed", "A.lateUpdate", "A.update", "A.lateUpdate"));
}

TEST(Routine, StoppedRoutinesDestroyTheirFramesAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Fixture&, RoutineHandle&)> stop;
        bool immediately;  // stopped before the next frame runs
    };
    const Case cases[] = {
        {"stop()", [](Fixture&, RoutineHandle& h) { h.stop(); }, true},
        {"stopRoutine", [](Fixture& f, RoutineHandle& h) { f.rec->stopRoutine(h); }, true},
        {"stopAllRoutines", [](Fixture& f, RoutineHandle&) { f.rec->stopAllRoutines(); }, true},
        {"object deactivated", [](Fixture& f, RoutineHandle&) { f.object->setActive(false); }, true},
        {"parent deactivated",
         [](Fixture& f, RoutineHandle&) {
             // Only the new parent is switched off. The object's own active flag stays on, so this
             // case depends on activity being followed through the hierarchy.
             GameObject* parent = GameObject::create(f.engine.scene(), "P");
             f.object->transform()->setParent(parent->transform());
             parent->setActive(false);
         },
         true},
        {"component destroyed now", [](Fixture& f, RoutineHandle&) { f.engine.scene().destroyImmediate(f.rec); }, true},
        {"object destroyed at frame end", [](Fixture& f, RoutineHandle&) { f.engine.scene().destroy(f.object); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        bool destroyed = false;
        int steps = 0;
        // Loops without end, so the sentinel can only be destroyed by stopping the routine, not by
        // a normal return.
        auto job = [](bool& destroyed, int& steps) -> Routine {
            Sentinel s{&destroyed};
            for (;;) {
                co_await NextFrame{};
                ++steps;
            }
        };
        RoutineHandle h = f.rec->startRoutine(job(destroyed, steps));
        c.stop(f, h);
        // Checked before a frame runs, which separates stops that destroy the frame inside the
        // call from the deferred one.
        EXPECT_EQ(destroyed, c.immediately);
        f.frame();
        EXPECT_TRUE(destroyed);
        EXPECT_TRUE(h.isDone());
        // Deferred destruction happens at the end of the frame, after the routine stage, so that
        // routine still gets one step. The second frame below must not add another.
        EXPECT_EQ(steps, c.immediately ? 0 : 1);
        f.frame();
        EXPECT_EQ(steps, c.immediately ? 0 : 1);
    }
}

TEST(Routine, RoutineThatStopsItselfFinishesItsStepFirst) {
    Fixture f;
    bool destroyed = false;
    auto job = [](Fixture& f, Journal& j, bool& destroyed) -> Routine {
        Sentinel s{&destroyed};
        co_await NextFrame{};
        // Destroys the object that owns the routine while the routine is running. The coroutine
        // frame cannot be freed under its own executing code, so the step continues to its next
        // co_await, and "after-destroy" is still written.
        f.engine.scene().destroyImmediate(f.object);
        j.push_back("after-destroy");
        co_await NextFrame{};
        j.push_back("never");
    };
    f.rec->startRoutine(job(f, f.j, destroyed));
    f.frame();
    f.frame();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(std::count(f.j.begin(), f.j.end(), "after-destroy"), 1);
    EXPECT_EQ(std::count(f.j.begin(), f.j.end(), "never"), 0);
}

TEST(Routine, ExceptionEndsOnlyThatRoutineAndIsLogged) {
    engine::LogCapture log;
    Fixture f;
    auto failing = []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("lost connection");
    };
    // Started before the healthy routine, so the exception is thrown while another routine is
    // still waiting in the same scene. The second one must finish in exactly three frames, which
    // leaves no room for a skipped step.
    RoutineHandle bad = f.rec->startRoutine(failing());
    RoutineHandle good = f.rec->startRoutine(ticker(f.j, 3));
    f.frame();
    EXPECT_TRUE(bad.isDone());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "exception in routine of Recorder on 'A': lost connection"));
    f.frame();
    f.frame();
    EXPECT_TRUE(good.isDone());
    EXPECT_EQ(std::count(f.j.begin(), f.j.end(), "routine.2"), 1);
}

TEST(Routine, NotStartedOnAnInactiveObject) {
    engine::LogCapture log;
    Fixture f;
    f.object->setActive(false);
    bool ran = false;
    auto job = [](bool& ran) -> Routine {
        ran = true;
        co_return;
    };
    // Calling job(ran) only creates the coroutine, suspended before its body; startRoutine is what
    // would run it. When the start is refused, the flag stays false and the returned handle
    // already counts as done.
    RoutineHandle h = f.rec->startRoutine(job(ran));
    EXPECT_TRUE(h.isDone());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.containsSubstring("routine of Recorder on 'A' not started"));
}

}  // namespace
