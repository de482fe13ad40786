// The module Tween in the quillmoor program: scripts' tweens advance once a frame on the fixed
// frame time, stand still at time scale 0 unless unscaled, and a failing setter is a script error.
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the built program headless on a Lua script and judges it from outside, by its exit status
// and its output. Each test hands run() a script and a frame count; run() writes the script as the
// main file inside a temporary data directory and starts the program on that directory with a
// fixed step of 0.25 seconds. The frame count therefore sets how much time the script gets: 12
// frames are 3 seconds.
class TweenProgram : public ::testing::Test {
protected:
    testsupport::CommandOutcome run(const std::string& script, int frames) {
        testsupport::writeFile(data_ / "quillmoor/lua/framework/luaMain.lua", script);
        return testsupport::runCommand(std::string(QM_PROGRAM) +
                                       " run --headless --no-pacing --no-hot-update --fixed-delta 0.25"
                                       " --exit-on-script-error --frames " + std::to_string(frames) + " --data '" +
                                       data_.path().string() + "'");
    }
    // gtest makes a new fixture for each test, so one test's script is not seen by the next.
    testsupport::TempDir data_;
};

TEST_F(TweenProgram, SequencesLoopsAndTimeScaleRunFrameByFrame) {
    testsupport::CommandOutcome outcome = run(R"(
        luaMain = {}
        function luaMain:start()
            self.x, self.paused, self.free = 0, 0, 0
            local s = Tween.sequence()
            s:append(Tween.to(function() return self.x end, function(v) self.x = v end, 10, 1):setEase(Tween.Ease.Linear))
             :appendCallback(function() print(string.format("sequence done at x=%.2f", self.x)) end)
            local go = Engine.GameObject.New("Box")
            go.transform:tweenLocalPosition(Vector3.New(0, 4, 0), 0.5):setEase(Tween.Ease.Linear)
                :setLoops(2, Tween.LoopType.Yoyo)
                :onComplete(function() print(string.format("yoyo back at y=%.2f", go.transform.localPosition.y)) end)
            Tween.to(function() return self.paused end, function(v) self.paused = v end, 1, 1):setDelay(1.5)
            Tween.to(function() return self.free end, function(v) self.free = v end, 1, 4)
                :setEase(Tween.Ease.Linear):setDelay(1.5):setUnscaledTime(true)
                :onStart(function() Engine.Time.timeScale = 0 end)
        end
        function luaMain:onApplicationQuit()
            print(string.format("at quit paused=%.2f free=%.2f", self.paused, self.free))
        end
    )", 12);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // Ten units in one second take four frames, so the sequence ends well before the other tween
    // sets the time scale to 0 at 1.5 seconds. Later it could not finish.
    EXPECT_NE(outcome.output.find("sequence done at x=10.00"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("yoyo back at y=0.00"), std::string::npos) << outcome.output;
    // From the frame the delay ran out, time stood still for the scaled tween; the unscaled one
    // went on, a quarter of a second a frame.
    EXPECT_NE(outcome.output.find("at quit paused=0.00 free="), std::string::npos) << outcome.output;
    // A single unscaled frame moves it by 0.25 / 4 = 0.0625, printed as 0.06, so 0.00 would mean
    // that it stood still too. The exact value is left open.
    EXPECT_EQ(outcome.output.find("free=0.00"), std::string::npos) << outcome.output;
}

TEST_F(TweenProgram, AFailingSetterIsAScriptErrorWithItsTraceback) {
    testsupport::CommandOutcome outcome = run(R"(
        luaMain = {}
        local function explode(v) error("the setter broke") end
        function luaMain:start()
            Tween.to(function() return 0 end, explode, 1, 1)
        end
    )", 6);
    EXPECT_EQ(outcome.status, 3) << outcome.output;
    EXPECT_NE(outcome.output.find("the setter broke"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("stack traceback"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("luaMain.lua:3: in function"), std::string::npos) << outcome.output;
}

}  // namespace
