// The tween helpers, the script steps of sequences and the press feedback component in the
// quillmoor program, a quarter of a second a frame: what scripts see of them, and a failing
// completion function as a script error with its traceback.
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets its own fixture, hence its own data folder holding a single script. run() writes
// that script as luaMain.lua, starts the real program on the folder and returns its exit status
// and output, which are all the tests look at.
class DoTweenHelperProgram : public ::testing::Test {
protected:
    // The simulated time is frames times 0.25 s, so 12 frames cover 3 s. A quarter is exact in
    // binary, so the steps add up to 0.5, 1 or 1.5 s without rounding. A script must finish what
    // it prints within that time.
    testsupport::CommandOutcome run(const std::string& script, int frames) {
        testsupport::writeFile(data_ / "quillmoor/lua/framework/luaMain.lua", script);
        return testsupport::runCommand(std::string(QM_PROGRAM) +
                                       " run --headless --no-pacing --no-hot-update --fixed-delta 0.25"
                                       " --exit-on-script-error --frames " +
                                       std::to_string(frames) + " --data '" + data_.path().string() + "'");
    }
    testsupport::TempDir data_;
};

TEST_F(DoTweenHelperProgram, ScriptsTweenThroughTheHelperAndTheirSequences) {
    // Everything awaited fits in the 3 s: the box goes out and back in two loops of 0.5 s, the
    // sequence takes 1 + 0.5 s before its last callback, and the timer looks at the endless loop
    // after 2 s, then kills it.
    testsupport::CommandOutcome outcome = run(R"(
        luaMain = {}
        function luaMain:start()
            local h = DoTweenHelper.New()
            local box = Engine.GameObject.New("Box")
            h:LocalMoveLoop(box, Vector3.New(0, 4, 0), Tween.Ease.Linear, 0.5, function(go)
                print(string.format("%s swung back to y=%.2f", go.name, go.transform.localPosition.y))
            end, 2)
            local forever = h:LocalMoveLoop(Engine.GameObject.New("Pendulum"), Vector3.New(1, 0, 0), 1, 0.25, nil, -1)
            h:Empty(0, 2, function() print("forever is " .. (forever:isActive() and "still active" or "gone")) h:Kill(forever) end)
            self.n = 0
            local seq = Tween.sequence()
            BridgeToLua.TweenTo(seq, 0, 10, 1, function(v) self.n = v end,
                function() print(string.format("number arrived at %.2f", self.n)) end)
            BridgeToLua.TweenInterval(seq, 0.5)
            BridgeToLua.TweenCallback(seq, function() print("sequence done") end)
            local effect = Engine.GameObject.New("Button"):addComponent("ClickEffect")
            effect:SetType(ClickEffect.Type.Scale)
            print(string.format("press feedback: type %d, scale to %.2f in %.2f s", effect.type, effect.scaleTo, effect.scaleDownTime))
            print("no label: " .. tostring(h:ChineseText(box, "x", 1, nil, false, Tween.Ease.Linear)))
        end
    )",
                                              12);
    // Script errors end the run with another status, so 0 also shows that none was raised.
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // Each line is searched for on its own; their order is not checked.
    for (const char* line :
         {"Box swung back to y=0.00", "number arrived at 10.00", "sequence done", "forever is still active",
          "press feedback: type 1, scale to 0.90 in 0.20 s", "no label: nil"})
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
}

TEST_F(DoTweenHelperProgram, AFailingCompletionFunctionIsAScriptErrorWithItsTraceback) {
    // The timer fires after 0.5 s, well within the 2 s that 8 frames give.
    testsupport::CommandOutcome outcome = run(R"(
        luaMain = {}
        local function explode() error("the completion broke") end
        function luaMain:start()
            DoTweenHelper.New():Empty(0, 0.5, explode)
        end
    )",
                                              8);
    EXPECT_EQ(outcome.status, 3) << outcome.output;
    EXPECT_NE(outcome.output.find("the completion broke\nstack traceback"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("luaMain.lua:3: in function"), std::string::npos) << outcome.output;
}

}  // namespace
