#pragma once
// Where the network manager delivers what arrives: the Lua state that holds the message handler
// ProtocolManager.recieve, and the receiver of the connection events. The shell gives the manager
// one when it assembles itself; until then no state holds a handler (messages are reported as
// unhandled) and connection events go nowhere.
#include <string>

namespace engine {
class LuaState;
}

namespace quillmoor {

class NetScriptSink {
public:
    virtual ~NetScriptSink() = default;

    // Null while no state exists.
    virtual engine::LuaState* luaState() = 0;
    virtual void OnConnectServer(int netState) = 0;
    virtual void OnDisconnectServer(int netState) = 0;
    virtual void OnUserDisconnectServer(int netState) = 0;
    virtual void OnReconnectServer(int netState) = 0;
    virtual void OnConnectException(const std::string& reason) = 0;
};

}  // namespace quillmoor
