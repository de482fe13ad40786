#pragma once
// The one TCP connection to the game server. Connect, read and write completions run on a small
// pool of socket threads; every frame and connection event goes to the sink (the network
// manager's queue). Frames go out whole and in call order, one write in flight at a time. While
// the sink is full the connection reads nothing (the server is held back by TCP's flow control)
// until the sink resumes it.
//
// Each connection has its own strand, lock, read buffer and frame accumulator: a completion of a
// connection that was closed or replaced does nothing, and a new connection starts with no bytes
// of an old one.
#include "net/ByteBuffer.h"
#include "net/NetEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace quillmoor {

// Loss kinds: Exception is reported as event 102, Disconnect as 103.
enum class DisType : int32_t { Exception = -1, Disconnect = -2 };

class SocketClient {
public:
    static constexpr size_t MAX_READ = 8192;
    static constexpr int kCompletionThreads = 2;

    // Resolves a host name to numeric addresses, on a socket thread. An error means the lookup
    // failed; no error and no address means the name has none.
    using Resolver = std::function<std::error_code(const std::string& host, std::vector<std::string>& addresses)>;
    static Resolver systemResolver();

    explicit SocketClient(NetEventSink& sink, Resolver resolver = systemResolver());
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // Starts the socket threads; the other operations need it first.
    void OnRegister();
    // Close(), then stops the socket threads (no completion runs after it returns).
    void OnRemove();

    // Both replace the current connection (without an event) and connect; the name lookup runs
    // on a socket thread.
    void ConnectServer(const std::string& host, int port);
    void SendConnect(const std::string& domainName, int port) { ConnectServer(domainName, port); }
    void ReConnectServer();

    // Sends one already-framed message.
    void WriteMessage(std::span<const uint8_t> message);
    void SessionSend(std::span<const uint8_t> bytes) { WriteMessage(bytes); }
    // WriteMessage(buffer.ToBytes()), then buffer.Close().
    void SendMessage(ByteBuffer& buffer);

    // Ends the current connection, connected or still connecting, without an event.
    void Close();
    bool IsConnected() const;

    std::string lastConnectedHost() const;
    int lastConnectedPort() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillmoor
