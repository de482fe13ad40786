#pragma once
// The scripts' door to the server connection. It owns the TCP client and the locked event queue
// that the socket threads fill; once per frame, after the script update, Update() drains the queue
// on the main thread: frames go to ProtocolManager.recieve, connection events to the main script
// table, both through the script sink the shell gives it.
#include "net/ByteBuffer.h"
#include "net/MessageDrain.h"
#include "net/NetEventQueue.h"
#include "net/NetScriptSink.h"
#include "net/SocketClient.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillmoor {

class CNetworkManager {
public:
    static CNetworkManager& Inst();

    // Makes the TCP client; a second call first closes the old one (without an event).
    void Init();
    bool IsConnected();
    // Any thread. A null buffer stands for an empty one.
    void AddEvent(int eventId, std::shared_ptr<ByteBuffer> byteBuffer);
    // Dispatches every queued event, and those queued meanwhile. A script error ends the call;
    // the event that raised it is consumed and the rest wait for the next call.
    void Update();
    // Calls the function at moudle + "." + funcName with the buffer; a missing one is logged.
    void CallMessageRecieve(const std::string& moudle, const std::string& funcName,
                            std::shared_ptr<ByteBuffer> buffer);
    void SendConect(const std::string& domainName, int port);
    void SendReconnect();
    // Frames the buffer (its length, then its bytes) and sends it; the buffer stays open.
    void SendMessage(ByteBuffer& buffer);
    // Closes the connection; no event follows.
    void CloseConnect();

    // Where received messages and connection events go from now on; null for nowhere. The sink
    // must outlive its use here.
    void setScriptSink(NetScriptSink* sink);
    // The name lookup used by the TCP clients that Init makes from now on.
    void setResolver(SocketClient::Resolver resolver) { resolver_ = std::move(resolver); }
    NetEventQueue& events() { return events_; }
    SocketClient* socketClient() const { return socketClient_.get(); }

    // Tests start several shells in one process; a real process keeps one manager.
    static void resetForTests();

    static constexpr const char* protocolManager = "ProtocolManager";
    static constexpr const char* protocolRecieve = "recieve";

private:
    CNetworkManager();
    static std::unique_ptr<CNetworkManager>& instanceSlot();
    SocketClient& client(const char* op);
    void dispatch(NetEvent& event);
    static const std::string& recievePath();  // protocolManager + "." + protocolRecieve
    void callRecieve(std::string_view path, std::shared_ptr<ByteBuffer> buffer);

    NetEventQueue events_;
    MessageDrain drain_{events_, protocolManager, protocolRecieve};
    SocketClient::Resolver resolver_ = SocketClient::systemResolver();
    std::unique_ptr<SocketClient> socketClient_;
    NetScriptSink* scripts_;
};

}  // namespace quillmoor
