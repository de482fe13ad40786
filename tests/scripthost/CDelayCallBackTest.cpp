// The delayed script callback: when it fires and with what, re-arming, scaled time, and the
// errors of its arming call and of its callback.
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "scripthost/CDelayCallBack.h"
#include "scripthost/CDelayCallBackLua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillmoor {
namespace {

// An engine with one object "Holder" (global `holder` in scripts) and a Lua state holding the
// class and the engine's types. Callbacks record what reaches them in `calls`, one entry per call:
// the tag, the number of arguments, then each (a table or an object by its name).
class CDelayCallBackTest : public ::testing::Test {
protected:
    CDelayCallBackTest() : engine_(std::make_unique<engine::Engine>()) {
        static engine::BindingRegistry bindings = [] {
            engine::BindingRegistry r;
            r.add("CDelayCallBack", registerCDelayCallBack);
            engine::addEngineBindings(r);
            return r;
        }();
        bindings.registerAll(lua_);
        lua_.start();
        lua_.doString(R"(
calls = {}
function record(tag, ...)
  local parts = { tag, tostring(select('#', ...)) }
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == 'table' or type(v) == 'userdata' then v = v.name end
    parts[#parts + 1] = tostring(v)
  end
  calls[#calls + 1] = table.concat(parts, ' ')
end
function recorder(tag) return function(...) record(tag, ...) end end
function joined() local s = table.concat(calls, ';') calls = {} return s end
owner = { name = 'owner' }
)");
        holder_ = engine::GameObject::create(engine_->scene(), "Holder");
        lua_.globals().set("holder", holder_);
    }
    ~CDelayCallBackTest() override { engine_.reset(); }  // the components go before the state

    // Frames of an eighth of a second (exact in binary, so the delays below end on a frame).
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine_->runFrame(0.125f);
    }
    std::string calls() {
        lua_.doString("__calls = joined()");
        return lua_.globals().get<std::string>("__calls");
    }

    engine::LogCapture log_;
    engine::LuaState lua_;
    std::unique_ptr<engine::Engine> engine_;
    engine::GameObject* holder_ = nullptr;
};

TEST_F(CDelayCallBackTest, FiresOnceWhenTheDelayHasPassedWithOrWithoutATable) {
    lua_.doString("CDelayCallBack.AddDelayCallBack(holder, 0.5, 'hero.ab', recorder('due'), owner)");
    frames(3);
    EXPECT_EQ(calls(), "");
    frames(1);
    EXPECT_EQ(calls(), "due 3 owner hero.ab Holder");
    frames(10);
    EXPECT_EQ(calls(), "");

    // Armed again, the component it left on the object calls without a table.
    lua_.doString("CDelayCallBack.AddDelayCallBack(holder, 0.25, 'fx.ab', recorder('again'))");
    EXPECT_EQ(holder_->components().size(), 2u);  // the transform and the one callback component
    frames(2);
    EXPECT_EQ(calls(), "again 2 fx.ab Holder");
}

TEST_F(CDelayCallBackTest, ArmingAgainReplacesThePendingCall) {
    lua_.doString(R"(
CDelayCallBack.AddDelayCallBack(holder, 0.25, 'first', recorder('first'), owner)
CDelayCallBack.AddDelayCallBack(holder, 0.5, 'second', recorder('second'))
)");
    frames(3);
    EXPECT_EQ(calls(), "");
    frames(1);
    EXPECT_EQ(calls(), "second 2 second Holder");
    frames(4);
    EXPECT_EQ(calls(), "");
}

TEST_F(CDelayCallBackTest, ADelayOfZeroOrLessNeverCallsBack) {
    for (const char* delay : {"0", "-1", "0/0"}) {
        lua_.doString(std::string("CDelayCallBack.AddDelayCallBack(holder, ") + delay + ", 'a', recorder('x'))");
        frames(4);
        EXPECT_EQ(calls(), "") << delay;
    }
}

TEST_F(CDelayCallBackTest, ScaledTimeStandsStillWhileTheTimeScaleIsZero) {
    lua_.doString("CDelayCallBack.AddDelayCallBack(holder, 0.25, 'a', recorder('due'))");
    frames(1);
    engine_->time().setTimeScale(0);
    frames(20);
    EXPECT_EQ(calls(), "");
    engine_->time().setTimeScale(0.5f);
    frames(1);
    EXPECT_EQ(calls(), "");
    frames(1);
    EXPECT_EQ(calls(), "due 2 a Holder");
}

TEST_F(CDelayCallBackTest, TheCallbackMayArmItsComponentAgain) {
    lua_.doString(R"(
n = 0
function tick(name, go)
  n = n + 1
  record('tick', name, go)
  if n < 3 then CDelayCallBack.AddDelayCallBack(go, 0.25, name .. n, tick) end
end
CDelayCallBack.AddDelayCallBack(holder, 0.25, 'tick', tick)
)");
    frames(10);
    EXPECT_EQ(calls(), "tick 2 tick Holder;tick 2 tick1 Holder;tick 2 tick12 Holder");
}

TEST_F(CDelayCallBackTest, ABrokenCallbackIsLoggedAndTheComponentCarriesOn) {
    lua_.doString("CDelayCallBack.AddDelayCallBack(holder, 0.125, 'a', function() error('callback broke') end)");
    frames(4);
    int logged = 0;  // fired once only, error or not
    for (const auto& line : log_.lines())
        if (line.level == engine::LogLevel::Error && line.text.find("callback broke") != std::string::npos) ++logged;
    EXPECT_EQ(logged, 1);
    lua_.doString("CDelayCallBack.AddDelayCallBack(holder, 0.125, 'b', recorder('after'))");
    frames(1);
    EXPECT_EQ(calls(), "after 2 b Holder");
}

TEST_F(CDelayCallBackTest, ArmingWithoutAnObjectOrAFunctionIsAScriptError) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"CDelayCallBack.AddDelayCallBack(nil, 1, 'a', print)", "CDelayCallBack.AddDelayCallBack: the object is nil"},
        {"CDelayCallBack.AddDelayCallBack(holder, 1, 'a')", "CDelayCallBack.AddDelayCallBack: the callback is nil"},
        {"CDelayCallBack.AddDelayCallBack(holder, 1, 'a', 5)", "CDelayCallBack.AddDelayCallBack: argument 4:"},
    };
    for (const auto& c : cases) {
        lua_.doString(std::string("ok, message = pcall(function() ") + c.call + " end)");
        EXPECT_FALSE(lua_.globals().get<bool>("ok")) << c.call;
        const std::string message = lua_.globals().get<std::string>("message");
        EXPECT_NE(message.find(c.message), std::string::npos) << c.call << " gave: " << message;
    }
    EXPECT_EQ(holder_->getComponent<CDelayCallBack>(), nullptr);
}

// From C++ as from scripts: the shell may arm it with a function it holds.
TEST_F(CDelayCallBackTest, TheShellArmsItAsScriptsDo) {
    engine::LuaFunction function = lua_.findFunction("recorder").call<engine::LuaFunction>("cxx");
    CDelayCallBack::AddDelayCallBack(holder_, 0.125f, "from shell", function, {});
    frames(1);
    EXPECT_EQ(calls(), "cxx 2 from shell Holder");
    EXPECT_THROW(CDelayCallBack::AddDelayCallBack(nullptr, 1, "x", function, {}), std::invalid_argument);
}

}  // namespace
}  // namespace quillmoor
