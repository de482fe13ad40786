/*
 * Samples running scripts through LuaJIT's profiler and writes the totals as folded stacks. attach
 * runs a Lua chunk that starts the sampling and returns a stop function; detach calls that
 * function and adds its table to stacks_, which write later sorts and saves. Totals therefore
 * carry over from one Lua state to the next, and samples still held in Lua are missing from the
 * file until detach has run.
 */
#include "host/ScriptProfile.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/lua/LuaState.h"

#include <lua.hpp>

#include <algorithm>
#include <vector>

namespace quillmoor {

namespace {

// Every millisecond, the stack root first ("F": module:function, else module:line); the samples
// of one stack add up in a table that the returned function hands over when it stops.
constexpr std::string_view kSampler = R"lua(
local profile = require("jit.profile")
local stacks = {}
profile.start("i1", function(thread, samples)
    local stack = profile.dumpstack(thread, "FZ;", -100)
    stacks[stack] = (stacks[stack] or 0) + samples
end)
return function()
    profile.stop()
    return stacks
end
)lua";

}  // namespace

void ScriptProfile::attach(engine::LuaState& lua) {
    // Attaching again first collects from the state attached before, so its samples are kept and
    // its stop reference is released.
    detach();
    lua_State* L = lua.raw();
    const int top = lua_gettop(L);
    try {
        if (luaL_loadbuffer(L, kSampler.data(), kSampler.size(), "=profiler") != 0)
            throw engine::LuaError(lua_tostring(L, -1), "");
        engine::LuaState::protectedCall(L, 0, 1);
    } catch (const engine::LuaError& e) {
        lua_settop(L, top);
        engine::log::error("cannot start the script profiler: {}", e.message());
        return;
    }
    // luaL_ref pops the stop function and keeps it from being collected. The state is held by
    // plain pointer, so detach has to run before that state is closed.
    stopRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    attached_ = &lua;
}

void ScriptProfile::detach() {
    if (!attached_) return;
    lua_State* L = attached_->raw();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, stopRef_);
    luaL_unref(L, LUA_REGISTRYINDEX, stopRef_);
    // Cleared before the call, so a failing stop function is not tried a second time; the
    // reference is already released.
    attached_ = nullptr;
    try {
        engine::LuaState::protectedCall(L, 0, 1);
    } catch (const engine::LuaError& e) {
        lua_settop(L, top);
        engine::log::error("cannot stop the script profiler: {}", e.message());
        return;
    }
    // lua_next needs the previous key on top, so each step pops the value alone.
    for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) {
        // Converting a number key with lua_tolstring would change it in place and confuse
        // lua_next, so other key types are passed over first.
        if (lua_type(L, -2) != LUA_TSTRING) continue;
        size_t length = 0;
        const char* stack = lua_tolstring(L, -2, &length);
        // Adds to earlier sessions: 40 samples before a restart and 25 after it make 65 for the
        // same stack.
        if (length > 0) stacks_[std::string(stack, length)] += static_cast<long long>(lua_tonumber(L, -1));
    }
    lua_settop(L, top);
}

bool ScriptProfile::write(const std::string& file) const {
    std::vector<std::pair<std::string, long long>> rows(stacks_.begin(), stacks_.end());
    // The most sampled stacks come first; equal counts keep the order in which stacks_ lists them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (const auto& [stack, samples] : rows) text += stack + " " + std::to_string(samples) + "\n";
    try {
        engine::files::writeAtomic(file, text);
    } catch (const std::exception& e) {
        engine::log::error("cannot write the script profile: {}", e.what());
        return false;
    }
    engine::log::info("script profile: {} stacks written to {}", rows.size(), file);
    return true;
}

}  // namespace quillmoor
