/*
 * A TCP server on the loopback interface for tests, run by blocking calls on the test's own thread
 * with poll() limiting the waits. It holds one listener and at most one accepted client, and -1
 * marks either as closed. accept() has to succeed before bytes are sent or received.
 */
#include "LoopbackServer.h"

#include "net/NetTestUtil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace nettest {
namespace {

bool waitReadable(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    // A peer that closed also counts as readable, so the recv() that follows can report the end. A
    // timeout or a poll error gives false.
    return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1;
}

}  // namespace

LoopbackServer::LoopbackServer(bool ipv6) {
    int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The zeroed address leaves the port at 0, so the system picks a free one; getsockname() then
    // tells which.
    sockaddr_storage address{};
    socklen_t length;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    // Set last, so a failed bind or listen leaves no listener to accept from.
    listener_ = fd;
}

LoopbackServer::~LoopbackServer() {
    closeClient();
    stopListening();
}

bool LoopbackServer::accept(std::chrono::milliseconds timeout) {
    // The previous client is dropped even if no new one arrives.
    closeClient();
    if (listener_ < 0 || !waitReadable(listener_, timeout)) return false;
    client_ = ::accept(listener_, nullptr, nullptr);
    return client_ >= 0;
}

void LoopbackServer::send(std::span<const uint8_t> bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error, not end the process with
        // SIGPIPE. A send may take only part of the bytes, hence the loop.
        ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("loopback send failed");
        sent += static_cast<size_t>(n);
    }
}

void LoopbackServer::send(std::string_view hexText) { send(bytes(hexText)); }

std::vector<uint8_t> LoopbackServer::receive(size_t n, std::chrono::milliseconds timeout) {
    std::vector<uint8_t> out;
    auto until = std::chrono::steady_clock::now() + timeout;
    uint8_t chunk[65536];
    while (out.size() < n) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // One deadline covers all reads. A negative timeout would make poll() wait forever, so the
        // loop stops at zero.
        if (left.count() <= 0 || !waitReadable(client_, left)) break;
        // Never reads beyond `n`, so later bytes stay in the socket for the next call.
        ssize_t got = ::recv(client_, chunk, std::min(sizeof chunk, n - out.size()), 0);
        if (got <= 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    return out;
}

bool LoopbackServer::waitForClientClose(std::chrono::milliseconds timeout) {
    uint8_t b;
    // Only an orderly end reads as 0; unread data or a reset gives false.
    return waitReadable(client_, timeout) && ::recv(client_, &b, 1, 0) == 0;
}

void LoopbackServer::closeClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

void LoopbackServer::resetClient() {
    // Lingering for zero seconds makes close() send a reset in place of a normal end of stream.
    linger hard{1, 0};
    ::setsockopt(client_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    closeClient();
}

void LoopbackServer::stopListening() {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

int closedPort() {
    LoopbackServer server;
    // The port is read before the destructor closes the listener, so the caller gets a port this
    // server no longer listens on.
    return server.port();
}

}  // namespace nettest
