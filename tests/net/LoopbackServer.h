#pragma once
// A TCP server on the loopback interface for the connection tests: one client at a time, driven
// from the test thread with blocking calls that time out.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nettest {

using namespace std::chrono_literals;

class LoopbackServer {
public:
    // Listens on 127.0.0.1 (or ::1) on a port the system picks.
    explicit LoopbackServer(bool ipv6 = false);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool listening() const { return listener_ >= 0; }
    int port() const { return port_; }
    // Waits for the next client; the previous one is closed first.
    bool accept(std::chrono::milliseconds timeout = 5s);
    void send(std::span<const uint8_t> bytes);
    void send(std::string_view hexText);
    // Reads until `n` bytes came or the time is up; returns what came.
    std::vector<uint8_t> receive(size_t n, std::chrono::milliseconds timeout = 5s);
    // Whether the client closed its side within the time.
    bool waitForClientClose(std::chrono::milliseconds timeout = 5s);
    void closeClient();
    // Closes with a reset instead of an orderly close.
    void resetClient();
    void stopListening();

private:
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

// A port on which nothing listens (bound, then released).
int closedPort();

}  // namespace nettest
