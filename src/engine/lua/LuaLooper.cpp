#include "engine/lua/LuaLooper.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Engine.h"

#include <lua.hpp>

namespace engine {

LuaLooper::LuaLooper(LuaState& state) : state_(&state), anchor_(state.anchor()) {}

void LuaLooper::fire(int ref, int count, double a, double b) {
    lua_State* L = anchor_->L;
    if (!L || ref < 0) return;
    int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (count > 0) lua_pushnumber(L, a);
    if (count > 1) lua_pushnumber(L, b);
    try {
        LuaState::protectedCall(L, count, 0);
    } catch (const LuaError& e) {
        log::error(e.what());
    }
    lua_settop(L, top);
}

void LuaLooper::update() {
    if (!anchor_->L) return;
    const Engine* engine = Engine::current();
    double dt = engine ? engine->time().deltaTime() : 0.0;
    double unscaled = engine ? engine->time().unscaledDeltaTime() : 0.0;
    fire(state_->support().frameEvent, 2, dt, unscaled);
    lua_gc(anchor_->L, LUA_GCSTEP, gcStepSize_);
}

void LuaLooper::lateUpdate() {
    if (anchor_->L) fire(state_->support().lateFrameEvent, 0, 0, 0);
}

void LuaLooper::fixedUpdate() {
    if (!anchor_->L) return;
    const Engine* engine = Engine::current();
    fire(state_->support().physicsEvent, 1, engine ? engine->time().fixedDeltaTime() : 0.0, 0);
}

}  // namespace engine
