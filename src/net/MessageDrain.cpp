#include "net/MessageDrain.h"

#include <lua.hpp>

#include <exception>
#include <stdexcept>
#include <string>

namespace quillmoor {
namespace {

// Run once with (nextFrame, moduleName, functionName); gives the loop, which is called with
// (globals, first frame) and returns the frame it could not deliver, if any.
constexpr std::string_view kLoopSource = R"(
local nextFrame, moduleName, functionName = ...
local rawget, type = rawget, type
return function(globals, buffer)
    repeat
        -- A value present in a table is what an indexed read gives, metatable or not; an absent
        -- one is the caller's to resolve (an __index, or a missing receiver to report).
        local module = rawget(globals, moduleName)
        if type(module) ~= "table" then return buffer end
        -- Named as scripts know the receiver, for the tracebacks of its errors.
        local recieve = rawget(module, functionName)
        if type(recieve) ~= "function" then return buffer end
        recieve(buffer)
        buffer = nextFrame()
    until buffer == nil
end
)";

// nextFrame(): the next frame taken out of the queue (upvalue 1), or nil when the queue does not
// start with one. Upvalue 2 is the ByteBuffer class, found once instead of for every message.
int nextFrame(lua_State* L) {
    auto* events = static_cast<NetEventQueue*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* byteBuffer = static_cast<const engine::detail::ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    std::string failure;
    try {
        auto event = events->popFrame();
        if (!event) return 0;
        std::shared_ptr<ByteBuffer> buffer = event->takeBuffer();
        ByteBuffer* object = buffer.get();
        engine::detail::pushShared(L, *byteBuffer, object, std::move(buffer));
        return 1;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Raised outside the try block: the error unwinds past this frame.
    lua_pushlstring(L, failure.data(), failure.size());
    return lua_error(L);
}

}  // namespace

MessageDrain::MessageDrain(NetEventQueue& events, std::string moduleName, std::string functionName)
    : events_(events), moduleName_(std::move(moduleName)), functionName_(std::move(functionName)) {}

const engine::LuaFunction& MessageDrain::loopFor(engine::LuaState& lua) {
    lua_State* L = lua.raw();
    if (loop_.state() == L) return loop_;
    engine::detail::StackGuard guard(L);
    if (luaL_loadbuffer(L, kLoopSource.data(), kLoopSource.size(), "=network message drain") != 0)
        throw std::logic_error(std::string("network message drain: ") + lua_tostring(L, -1));
    lua_pushlightuserdata(L, &events_);
    lua_pushlightuserdata(L, const_cast<engine::detail::ClassInfo*>(&engine::detail::classOf<ByteBuffer>(L)));
    lua_pushcclosure(L, nextFrame, 2);
    lua_pushlstring(L, moduleName_.data(), moduleName_.size());
    lua_pushlstring(L, functionName_.data(), functionName_.size());
    engine::LuaState::protectedCall(L, 3, 1);
    loop_ = engine::LuaFunction::fromStack(L, -1);
    return loop_;
}

std::shared_ptr<ByteBuffer> MessageDrain::deliver(engine::LuaState& lua, std::shared_ptr<ByteBuffer> first) {
    const engine::LuaFunction& loop = loopFor(lua);
    lua_State* L = lua.raw();
    engine::detail::StackGuard guard(L);
    loop.push(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    engine::LuaValue<std::shared_ptr<ByteBuffer>>::push(L, std::move(first));
    engine::LuaState::protectedCall(L, 2, 1);
    return lua_isnil(L, -1) ? nullptr : engine::LuaValue<std::shared_ptr<ByteBuffer>>::check(L, -1);
}

}  // namespace quillmoor
