/*
 * Drives an engine frame by frame with a Lua state attached and checks what scripts observe: event
 * handlers, timers, routines and finalizers that raise. The fixture puts a LuaLooper component on
 * a scene object; each test then loads a script, advances some 0.25 s frames and reads Lua globals
 * back through eval. Logged errors are checked through a LogCapture, which has to exist before the
 * frames that write to it. Two tests also attach a component that calls a Lua table from engine
 * hooks, so that finalizer errors and game code meet in the same frames.
 */
#include "engine/lua/LuaLooper.h"

#include "LuaTestSupport.h"
#include "engine/base/Log.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

using engine::LogLevel;
using engine::LuaState;
using testsupport::eval;

class Pump : public ::testing::Test {
protected:
    void SetUp() override {
        state_.start();
        // 0.25 and its halves are exact in binary, so the tests can compare times as text and with
        // plain equality.
        engine_.time().setFixedDeltaTime(0.25f);  // one physics step per 0.25 s frame
        auto* object = engine::GameObject::create(engine_.scene(), "~LuaLooper");
        looper_ = object->addComponent<engine::LuaLooper>(state_);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_.runFrame(0.25f);
    }

    engine::Engine engine_;
    LuaState state_;
    // Set by SetUp and never deleted here; kept for the test that changes the collector step size.
    engine::LuaLooper* looper_ = nullptr;
};

// The physics step comes before the frame handlers and the late handler last, whatever order the
// script registered them in. The second frame handler raises, yet the late handler still runs: one
// broken handler ends neither the frame nor the others, and its error is logged with a traceback.
TEST_F(Pump, FrameLateAndPhysicsEventsReachTheirHandlers) {
    state_.doString(R"(
        events = {}
        Looper.onFrame(function(dt, unscaled) events[#events + 1] = 'frame ' .. dt .. ' ' .. unscaled end)
        late = Looper.onLateFrame(function() events[#events + 1] = 'late' end)
        Looper.onPhysicsStep(function(step) events[#events + 1] = 'physics ' .. step end)
        Looper.onFrame(function() error('handler broke') end)
    )");
    engine::LogCapture capture;
    frames(1);
    EXPECT_EQ(eval<std::string>(state_, "table.concat(events, ', ')"), "physics 0.25, frame 0.25 0.25, late");
    EXPECT_TRUE(capture.containsSubstring("handler broke"));
    EXPECT_TRUE(capture.containsSubstring("stack traceback:"));
    // The second remove() on the same handle has to be accepted quietly.
    state_.doString("late:remove() late:remove() events = {}");
    // At half speed a 0.25 s frame gives 0.125 s of game time, less than one fixed step, so no
    // physics event appears. The unscaled value stays 0.25.
    engine_.time().setTimeScale(0.5f);
    frames(1);
    EXPECT_EQ(eval<std::string>(state_, "table.concat(events, ', ')"), "frame 0.125 0.25");
    EXPECT_EQ(eval<double>(state_, "Looper.deltaTime"), 0.125);
    EXPECT_EQ(lua_gettop(state_.raw()), 0);
}

// A timer fires in the first frame whose accumulated time reaches its delay. With 0.25 s frames,
// 0.6 s is passed in frame 3 (0.75 s), while 0.5 s is met exactly in frame 2.
TEST_F(Pump, TimersCountScaledOrUnscaledTime) {
    state_.doString(R"(
        once, ticks, real, stopped = 0, 0, 0, 0
        Timer.after(0.6, function() once = once + 1 end)
        Timer.every(0.5, function() ticks = ticks + 1 end, 3)
        Timer.after(0.5, function() real = real + 1 end, true)
        local t = Timer.every(0.25, function(timer) stopped = stopped + 1 if stopped == 2 then timer:stop() end end)
    )");
    frames(2);
    EXPECT_EQ(eval<int>(state_, "once"), 0);
    EXPECT_EQ(eval<int>(state_, "ticks"), 1);
    EXPECT_EQ(eval<int>(state_, "real"), 1);
    frames(1);
    EXPECT_EQ(eval<int>(state_, "once"), 1);
    // Frames 4 to 8 bring the time to 2.0 s. The 0.5 s timer would have fired four times by then,
    // but its limit of 3 ends it at 1.5 s. The timer that stops itself from its own callback stays
    // at 2.
    frames(5);
    EXPECT_EQ(eval<int>(state_, "once"), 1);
    EXPECT_EQ(eval<int>(state_, "ticks"), 3);
    EXPECT_EQ(eval<int>(state_, "stopped"), 2);

    // Time scale 0 freezes scaled timers only.
    state_.doString("frozen, live = 0, 0 Timer.after(0.25, function() frozen = 1 end) "
                    "Timer.after(0.25, function() live = 1 end, true)");
    engine_.time().setTimeScale(0);
    // Three frames are 0.75 s of real time, past both delays, but no game time at all.
    frames(3);
    EXPECT_EQ(eval<int>(state_, "frozen"), 0);
    EXPECT_EQ(eval<int>(state_, "live"), 1);
}

// The first routine runs up to its first wait inside Routine.start itself, so 'start x' is noted
// before any frame has run. After that the frames resume it whenever its current wait is over.
TEST_F(Pump, RoutinesWaitForFramesSecondsAndPhysicsSteps) {
    state_.doString(R"(
        steps = {}
        local function note(text) steps[#steps + 1] = text end
        Routine.start(function(arg)
            note('start ' .. arg)
            Routine.waitFrames(2)
            note('frames')
            Routine.waitSeconds(0.6)
            note('seconds')
            Routine.waitPhysicsStep()
            note('physics')
        end, 'x')
        Routine.start(function() Routine.waitFrames(1) error('routine broke') end)
        stoppable = Routine.start(function() while true do Routine.waitFrames(1) note('tick') end end)
    )");
    engine::LogCapture capture;
    EXPECT_EQ(eval<std::string>(state_, "table.concat(steps, ',')"), "start x");
    // Frame 1 ends the one-frame waits only: the failing routine raises, which is logged, and the
    // ticking one started after it still gets its turn. The two-frame wait goes on.
    frames(1);
    EXPECT_EQ(eval<std::string>(state_, "table.concat(steps, ',')"), "start x,tick");
    EXPECT_TRUE(capture.containsSubstring("routine broke"));
    EXPECT_TRUE(capture.containsSubstring("stack traceback:"));
    state_.doString("stoppable:stop()");
    // The 0.6 s wait begins in this frame, at 0.5 s of game time.
    frames(1);  // frame 2
    EXPECT_EQ(eval<std::string>(state_, "table.concat(steps, ',')"), "start x,tick,frames");
    frames(2);  // frames 3, 4: 1.0 s of game time, the wait ends at 1.1 s
    EXPECT_EQ(eval<int>(state_, "#steps"), 3);
    frames(1);  // frame 5
    EXPECT_EQ(eval<std::string>(state_, "steps[4]"), "seconds");
    frames(1);  // frame 6: resumed by its physics step
    EXPECT_EQ(eval<std::string>(state_, "steps[5]"), "physics");
    EXPECT_EQ(testsupport::errorOf(state_, "Routine.waitFrames(1)"),
              "test:1: Routine.waitFrames: call it inside a routine");
}

// The game's own hooks, as the application object makes them: the script's update every frame
// and its quit handler at the end.
class ScriptHooks : public engine::Component {
    QM_COMPONENT(ScriptHooks)
public:
    explicit ScriptHooks(LuaState& state) : state_(state) {}

protected:
    void update() override { call("update"); }
    void onApplicationQuit() override { call("onApplicationQuit"); }
    // Names the per-frame hook this component wants; the quit handler is called without a flag.
    unsigned frameHooks() const override { return HookUpdate; }

private:
    // Looks luaMain up on each call, so a script may define or replace it after the component
    // exists. A missing method is skipped by callMethod. An exception ends here as a log entry
    // containing "luaMain.", the text the finalizer test searches for to prove that none got this
    // far.
    void call(const char* name) {
        try {
            engine::callMethod(state_.globalTable("luaMain"), name);
        } catch (const std::exception& e) {
            engine::log::error("luaMain.{}: {}", name, e.what());
        }
    }
    // Borrowed: the state must still be open whenever a hook runs.
    LuaState& state_;
};

// Scripts leave behind objects whose finalizers raise, in every way a script can set one, from
// compiled loops, while the game's own hooks run in the same frames.
TEST_F(Pump, RaisingFinalizersAreLoggedAndCostNoHookItsTurn) {
    // The objects are dropped at once, so they are garbage by the next pass, and the 2000 small
    // tables give the collector work during update itself. Both counters are raised by the last
    // statement of their functions, so an error escaping from a finalizer would leave a count
    // short.
    state_.doString(R"(
        local ffi = require("ffi")
        local Box = ffi.metatype("struct { int n; }", {__gc = function(b) error("box " .. b.n .. " broke") end})
        local function raise() error("proxy broke") end
        updates, quits = 0, 0
        luaMain = {}
        function luaMain.update()
            for i = 1, 50 do
                getmetatable(newproxy(true)).__gc = raise
                local shared = newproxy(true)
                getmetatable(shared).__gc = function() error("shared proxy broke") end
                local _ = newproxy(shared)
                ffi.gc(ffi.new("int[4]"), function() error("cdata " .. i .. " broke") end)
                local _ = Box(i)
                debug.setmetatable(newproxy(), {__gc = raise})
            end
            local garbage = {}
            for i = 1, 2000 do garbage[i] = {i, tostring(i)} end
            updates = updates + 1
        end
        function luaMain.onApplicationQuit()
            collectgarbage()
            quits = quits + 1
        end
    )", "=test");
    engine::GameObject::create(engine_.scene(), "App")->addComponent<ScriptHooks>(state_);
    engine::LogCapture capture;
    const int kFrames = 100;
    frames(kFrames);
    // The quit hook runs a full collection, so finalizers still pending raise inside it, before
    // quits is counted.
    engine_.applicationQuit();
    EXPECT_EQ(eval<int>(state_, "updates"), kFrames);
    EXPECT_EQ(eval<int>(state_, "quits"), 1);
    // One log entry must hold everything: error level, the finalizer prefix with the chunk name,
    // the given message and a traceback.
    auto logged = [&](const std::string& message) {
        for (const auto& line : capture.lines())
            if (line.level == LogLevel::Error && line.text.starts_with("error in a finalizer: test:") &&
                line.text.find(message) != std::string::npos && line.text.find("stack traceback:") != std::string::npos)
                return true;
        return false;
    };
    // i runs from 1 to 50 in each of the 100 updates, so 100 boxes and 100 arrays carry the number
    // 7.
    for (const char* message : {"proxy broke", "shared proxy broke", "box 7 broke", "cdata 7 broke"})
        EXPECT_TRUE(logged(message)) << message;
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.text.find("unknown exception"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("luaMain."), std::string::npos) << line.text;
    }
    EXPECT_EQ(lua_gettop(state_.raw()), 0);
}

// A finalizer stored over another one escapes the wrapping; the pump's own collector step still
// holds it: the error is logged with its message and the frame goes on.
TEST_F(Pump, CollectorStepOfThePumpIsProtected) {
    state_.doString(R"(
        local meta = getmetatable(newproxy(true))
        meta.__gc = function() end
        meta.__gc = function() error("unwrapped finalizer broke") end
        collectgarbage("stop")
        luaMain = {update = function() updates = (updates or 0) + 1 end}
    )", "=test");
    engine::GameObject::create(engine_.scene(), "App")->addComponent<ScriptHooks>(state_);
    looper_->setGcStepSize(1 << 20);  // a whole cycle in one step
    engine::LogCapture capture;
    frames(2);
    EXPECT_TRUE(capture.containsSubstring("error in a finalizer: test:4: unwrapped finalizer broke"));
    EXPECT_FALSE(capture.containsSubstring("unknown exception"));
    EXPECT_EQ(eval<int>(state_, "updates"), 2);
    EXPECT_EQ(lua_gettop(state_.raw()), 0);
}
