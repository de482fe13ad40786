#include "engine/lua/LuaLooper.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Engine.h"

#include <lua.hpp>

namespace engine {

namespace {

int gcStep(lua_State* L) {
    lua_gc(L, LUA_GCSTEP, *static_cast<const int*>(lua_touserdata(L, 1)));
    return 0;
}

// A finalizer can still raise from the collector (one set in a way the bridge does not wrap, or
// one of a C library); the step is then cut short, the error logged and the frame goes on.
void protectedGcStep(lua_State* L, int size) {
    const int status = lua_cpcall(L, gcStep, &size);
    if (status == 0) return;
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    const std::string_view message = text ? std::string_view(text, length) : std::string_view("(not a text)");
    if (status == LUA_ERRRUN) log::error("error in a finalizer: {}", message);
    else log::error("garbage collector step failed: {}", message);
    lua_pop(L, 1);
}

}  // namespace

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
    protectedGcStep(anchor_->L, gcStepSize_);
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
