#pragma once
// Hands the received frames at the front of the event queue to the scripts' receiver (a function
// of a global table, ProtocolManager.recieve) from one loop written in Lua, instead of one call
// from C++ into Lua for each. The loop takes one frame at a time out of the queue (under its lock,
// as a single pop does) and looks the receiver up again before every message by plain table
// reads, so a script that replaces it between two messages is heard. A message whose receiver
// plain reads cannot settle (a field absent from its table, which a metatable may supply, or a
// value that is no function) goes back to the caller, for the general lookup and its error line.
#include "net/ByteBuffer.h"
#include "net/NetEventQueue.h"

#include "engine/lua/LuaRef.h"

#include <memory>
#include <string>

namespace quillmoor {

class MessageDrain {
public:
    MessageDrain(NetEventQueue& events, std::string moduleName, std::string functionName);

    // Delivers `first`, a frame just taken out of the queue, then the frames behind it while the
    // queue starts with one. Returns a frame that plain reads could not deliver (the loop stops
    // there), or null when the queue no longer starts with a frame. A script error propagates as
    // LuaError; the frame being delivered is consumed, the rest stay queued.
    std::shared_ptr<ByteBuffer> deliver(engine::LuaState& lua, std::shared_ptr<ByteBuffer> first);

private:
    // The Lua loop for `lua`, made on first use in each state.
    const engine::LuaFunction& loopFor(engine::LuaState& lua);

    NetEventQueue& events_;
    const std::string moduleName_;
    const std::string functionName_;
    engine::LuaFunction loop_;
};

}  // namespace quillmoor
