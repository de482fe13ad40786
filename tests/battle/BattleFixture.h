#pragma once
// The battle components in an engine of their own, with a Lua state holding their classes and
// the engine's types. Frames last an eighth of a second unless told (exact in binary, so timers end on a
// frame). Scripts record what reaches them with record(tag, ...): one entry per call, the tag,
// the number of arguments, then each (a table by its field `name`, an object by its name, a
// component by its object's name).
#include "battle/CAfterimageLua.h"
#include "battle/CBulletRotateLua.h"
#include "battle/CTrapJiGuangTaLua.h"
#include "battle/CTrapJuChiLua.h"
#include "battle/CTrapMoFaTaLua.h"
#include "battle/CTrapPenHuoTaLua.h"
#include "battle/CUnitComponentLua.h"
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/physics/bindings/PhysicsBindings.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillmoor::testing {

class BattleFixture : public ::testing::Test {
protected:
    BattleFixture() : engine_(std::make_unique<engine::Engine>()) {
        bindings().registerAll(lua_);
        lua_.start();
        lua_.doString(R"(
calls = {}
local function describe(v)
  if type(v) == 'table' then return tostring(v.name) end
  if type(v) == 'userdata' then
    local ok, go = pcall(function() return v.gameObject end)
    if ok and go then return go.name end
    return v.name
  end
  return tostring(v)
end
function record(tag, ...)
  local parts = { tag, tostring(select('#', ...)) }
  for i = 1, select('#', ...) do parts[#parts + 1] = describe((select(i, ...))) end
  calls[#calls + 1] = table.concat(parts, ' ')
end
function joined() local s = table.concat(calls, ';') calls = {} return s end
)");
    }
    // The components go before the state: they hold references into it.
    ~BattleFixture() override { engine_.reset(); }

    engine::Scene& scene() { return engine_->scene(); }
    engine::GameObject* object(const std::string& name, engine::GameObject* parent = nullptr) {
        auto* go = engine::GameObject::create(scene(), name);
        if (parent) go->transform()->setParent(parent->transform(), false);
        return go;
    }
    // Frames of exactly `seconds` (not held to the longest step a frame may take).
    void frames(int count, float seconds = 0.125f) {
        engine_->time().setFixedFrameDelta(seconds);
        for (int i = 0; i < count; ++i) engine_->runFrame(seconds);
    }
    void run(const std::string& code) { lua_.doString(code); }
    engine::LuaTable table(const std::string& global) { return lua_.globals().get<engine::LuaTable>(global); }
    std::string calls() {
        lua_.doString("__calls = joined()");
        return lua_.globals().get<std::string>("__calls");
    }

    engine::LogCapture log_;
    engine::LuaState lua_;
    std::unique_ptr<engine::Engine> engine_;

private:
    static engine::BindingRegistry& bindings() {
        static engine::BindingRegistry registry = [] {
            engine::BindingRegistry r;
            r.add("CUnitComponent", registerCUnitComponent);
            r.add("CTrapJuChi", registerCTrapJuChi);
            r.add("CTrapPenHuoTa", registerCTrapPenHuoTa);
            r.add("CTrapJiGuangTa", registerCTrapJiGuangTa);
            r.add("CTrapMoFaTa", registerCTrapMoFaTa);
            r.add("CAfterimage", registerCAfterimage);
            r.add("CBulletRotate", registerCBulletRotate);
            engine::addEngineBindings(r);
            engine::addRenderBindings(r);
            engine::addPhysicsBindings(r);
            return r;
        }();
        return registry;
    }
};

}  // namespace quillmoor::testing
