/*
 * Runs the connection as a chain of asio completions: startConnect resolves the name, connectNext
 * tries one address, onConnect reports success or moves to the next, and onRead cuts the bytes
 * into frames and starts the next read. The handlers hold a shared pointer to their connection, so
 * it outlives a close or a replacement until they have run. They take its lock and look at its
 * closed flag before posting to the sink. The public methods work on the current connection from
 * the calling thread and pass socket work to its strand. OnRegister has to come before connecting
 * or writing.
 */
#include "net/SocketClient.h"

#include "engine/base/Log.h"
#include "net/FrameCutter.h"

#include <asio.hpp>
#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <cerrno>
#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace quillmoor {

using asio::ip::tcp;

namespace {

// One connection object: its socket operations run on its strand only.
struct Connection {
    Connection(asio::io_context& io, std::string host, int port, bool reconnect)
        : strand(asio::make_strand(io)), socket(strand), host(std::move(host)), port(port), reconnect(reconnect) {}

    // The socket is constructed from the strand, so the strand must stay declared before it.
    asio::strand<asio::io_context::executor_type> strand;
    tcp::socket socket;
    const std::string host;
    const int port;
    const bool reconnect;  // success posts 104 instead of 101; failures are Exception losses

    // The connection lock: a completion posts events only while holding it and seeing the
    // connection open, and closing takes it, so nothing is posted after a close returns.
    std::mutex lock;
    // Set under the lock and not reset: a new attempt gets a new Connection. Atomic because the
    // write path reads it without the lock.
    std::atomic<bool> closed{false};
    // Atomic because WriteMessage and IsConnected read it on the calling thread without the lock.
    std::atomic<bool> connected{false};

    // Used by one socket thread at a time (the strand).
    std::vector<tcp::endpoint> endpoints;
    size_t nextEndpoint = 0;
    FrameCutter cutter;
    std::array<uint8_t, SocketClient::MAX_READ> byteBuffer{};
    std::vector<ByteBuffer> frames;
    std::deque<std::vector<uint8_t>> writes;  // front is the one write in flight

    // Starts reading again after the sink was full; the sink holds it weakly.
    std::shared_ptr<const ResumeReading> resumeReading;
};

using ConnectionPtr = std::shared_ptr<Connection>;

ByteBuffer reasonBuffer(const std::string& reason) {
    ByteBuffer buffer;
    buffer.WriteUTF(reason);
    return buffer;
}

// Send and receive time-outs apply to blocking calls only; the asynchronous reads do not use them,
// so an idle connection stays up.
void setTimeouts(tcp::socket& socket, std::error_code& ec) {
    timeval tv{1, 0};
    for (int option : {SO_SNDTIMEO, SO_RCVTIMEO}) {
        // Writes ec on failure only, so the caller must pass it in clear.
        if (::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof tv) != 0) {
            ec = std::error_code(errno, std::system_category());
            return;
        }
    }
}

}  // namespace

struct SocketClient::Impl {
    Impl(NetEventSink& sink, Resolver resolver) : sink(sink), resolver(std::move(resolver)) {}

    // Declared first and so destroyed last, because the sockets of the connections refer to it.
    asio::io_context io;
    // Keeps run() from returning, and the socket threads from ending, while no operation is
    // pending.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::vector<std::thread> threads;
    NetEventSink& sink;
    Resolver resolver;
    ConnectionPtr current;  // main thread only

    // Guards the last target, which a socket thread writes and the calling thread reads. It may be
    // taken while a connection lock is held, so do not take a connection lock under it.
    mutable std::mutex targetLock;
    std::string lastHost;
    int lastPort = 0;

    // A non-empty thread list is the sign of registration, so these calls throw again after
    // OnRemove.
    void requireRegistered(const char* op) const {
        if (threads.empty()) throw std::logic_error(std::string("SocketClient ") + op + ": OnRegister has not been called");
    }

    void connect(const std::string& host, int port, bool reconnect) {
        closeCurrent();
        auto c = std::make_shared<Connection>(io, host, port, reconnect);
        // The callback belongs to the connection, so a strong pointer in it would form a cycle and
        // keep the connection alive for good. It runs on the sink's consuming thread and therefore
        // only posts to the strand.
        c->resumeReading = std::make_shared<const ResumeReading>([this, weak = std::weak_ptr<Connection>(c)] {
            if (auto c = weak.lock()) asio::post(c->strand, [this, c] { resumeRead(c); });
        });
        current = c;
        asio::post(c->strand, [this, c] { startConnect(c); });
    }

    // Closes `c` without an event; a pending connect or lookup is cancelled.
    static void closeQuietly(const ConnectionPtr& c) {
        {
            std::lock_guard guard(c->lock);
            if (c->closed) return;
            c->closed = true;
            c->connected = false;
        }
        // The socket may be in use on its strand, so it is closed there; the captured pointer
        // keeps the connection alive until then.
        asio::post(c->strand, [c] {
            std::error_code ignored;
            c->socket.close(ignored);
        });
    }

    void closeCurrent() {
        if (current) closeQuietly(current);
        current.reset();
    }

    // A loss, on the connection's strand with its lock held: close, then the event.
    void lossLocked(Connection& c, DisType kind, const std::string& reason) {
        // Setting closed before the event makes later completions return early, so one connection
        // reports at most one loss.
        c.closed = true;
        c.connected = false;
        std::error_code ignored;
        c.socket.close(ignored);
        postLoss(kind, reason);
    }

    void postLoss(DisType kind, const std::string& reason) {
        auto id = kind == DisType::Exception ? EProtocolType::Exception : EProtocolType::ConnectFailed;
        sink.postEvent(static_cast<int32_t>(id), reasonBuffer(reason));
    }

    // A failed first connect is reported as 103, a failed reconnect as 102.
    DisType failureKind(const Connection& c) const { return c.reconnect ? DisType::Exception : DisType::Disconnect; }

    // On the strand: look the name up, make the socket, begin connecting.
    void startConnect(const ConnectionPtr& c) {
        std::vector<std::string> addresses;
        std::error_code ec;
        if (c->host.empty()) {
            ec = asio::error::host_not_found;
        } else if (c->port < 0 || c->port > 65535) {
            ec = std::make_error_code(std::errc::invalid_argument);
        } else {
            try {
                // The lookup may block, so it runs without the connection lock; a close from the
                // calling thread need not wait for it. That is why closed is checked again
                // afterwards.
                ec = resolver(c->host, addresses);
            } catch (const std::exception& e) {
                std::lock_guard guard(c->lock);
                if (!c->closed) lossLocked(*c, failureKind(*c), e.what());
                return;
            }
        }
        std::lock_guard guard(c->lock);
        if (c->closed) return;
        if (ec) {
            lossLocked(*c, failureKind(*c), ec.message());
            return;
        }
        if (addresses.empty()) {
            engine::log::error("host invalid");
            return;
        }
        // The family of the first address decides; the others of that family are fallbacks.
        std::vector<tcp::endpoint> endpoints;
        for (const auto& text : addresses) {
            auto address = asio::ip::make_address(text, ec);
            // An address that does not parse ends the loop with ec set, and the check below turns
            // that into a loss.
            if (ec) break;
            // Of the addresses v4, v6, v4 the first and the third are kept.
            if (!endpoints.empty() && address.is_v6() != endpoints.front().address().is_v6()) continue;
            endpoints.emplace_back(address, static_cast<unsigned short>(c->port));
        }
        if (ec) {
            lossLocked(*c, failureKind(*c), ec.message());
            return;
        }
        {
            // Remembered before the outcome of the connect is known, so a reconnect after a
            // refused connection goes to the same target. A failed lookup leaves the previous
            // target in place.
            std::lock_guard target(targetLock);
            lastHost = c->host;
            lastPort = c->port;
        }
        c->endpoints = std::move(endpoints);
        c->nextEndpoint = 0;
        connectNext(c);
    }

    // On the strand, lock held.
    void connectNext(const ConnectionPtr& c) {
        // Needs an untried endpoint: startConnect has ruled out an empty list and onConnect
        // compares the index first.
        const tcp::endpoint& target = c->endpoints[c->nextEndpoint++];
        std::error_code ec;
        // A socket that is already open cannot be opened again, so the one from a failed attempt
        // is closed first. The error of this close is overwritten by open.
        c->socket.close(ec);
        c->socket.open(target.protocol(), ec);
        if (!ec) c->socket.set_option(tcp::no_delay(true), ec);
        if (!ec) setTimeouts(c->socket, ec);
        // A failure while preparing the socket ends the whole attempt; only a failed async_connect
        // moves on to the next address.
        if (ec) {
            lossLocked(*c, failureKind(*c), ec.message());
            return;
        }
        c->socket.async_connect(target, asio::bind_executor(c->strand, [this, c](std::error_code ec) {
            onConnect(c, ec);
        }));
    }

    void onConnect(const ConnectionPtr& c, std::error_code ec) {
        std::lock_guard guard(c->lock);
        if (c->closed) return;
        if (ec) {
            // With three endpoints the index is 1 after the first try, so two more follow before
            // the loss is posted.
            if (c->nextEndpoint < c->endpoints.size()) {
                connectNext(c);
                return;
            }
            lossLocked(*c, failureKind(*c), std::to_string(ec.value()));
            return;
        }
        c->connected = true;
        auto id = c->reconnect ? EProtocolType::Reconnect : EProtocolType::Connect;
        // Posted before the first read starts, so the connect event is queued ahead of the
        // connection's frames.
        sink.postEvent(static_cast<int32_t>(id), ByteBuffer());
        startRead(c);
    }

    void startRead(const ConnectionPtr& c) {
        // All reads share byteBuffer, so only one may be outstanding. It is started after
        // connecting, after a read that found room, or by resumeRead.
        c->socket.async_read_some(asio::buffer(c->byteBuffer),
                                  asio::bind_executor(c->strand, [this, c](std::error_code ec, size_t n) {
                                      onRead(c, ec, n);
                                  }));
    }

    // On the strand: the read that stopped for a full sink starts again.
    void resumeRead(const ConnectionPtr& c) {
        // The sink may resume before the onRead that was told to stop has returned; the strand
        // runs this after it, so two reads do not overlap.
        std::lock_guard guard(c->lock);
        if (!c->closed) startRead(c);
    }

    void onRead(const ConnectionPtr& c, std::error_code ec, size_t n) {
        std::lock_guard guard(c->lock);
        if (c->closed) return;
        if (ec == asio::error::eof || (!ec && n == 0)) {
            // Once connected, a loss is reported as 102 whether the connection was a first one or
            // a reconnect.
            lossLocked(*c, DisType::Exception, "10101");
            return;
        }
        if (ec) {
            engine::log::info(ec.message());
            lossLocked(*c, DisType::Exception, ec.message());
            return;
        }
        c->frames.clear();
        try {
            c->cutter.feed(std::span(c->byteBuffer.data(), n), c->frames);
        } catch (const FramingError& e) {
            // Frames before the bad length field are delivered before the loss.
            if (!c->frames.empty()) sink.postFrames(c->frames, c->resumeReading);
            engine::log::info(e.what());
            // Whether the sink had room no longer matters here: if it resumes this connection
            // later, resumeRead finds it closed.
            lossLocked(*c, DisType::Exception, e.what());
            return;
        }
        // A read that completes no frame counts as room. Stopping there would leave nobody to
        // start the next read, since the sink resumes only a reader it has stopped.
        bool room = c->frames.empty() || sink.postFrames(c->frames, c->resumeReading);
        c->byteBuffer.fill(0);
        // A full sink stops the reads: the socket's buffers fill and the server has to wait.
        if (room) startRead(c);
    }

    void write(const ConnectionPtr& c, std::vector<uint8_t> bytes) {
        // The queue of writes is touched on the strand only and so needs no lock.
        asio::post(c->strand, [this, c, bytes = std::move(bytes)]() mutable {
            if (c->closed) return;
            c->writes.push_back(std::move(bytes));
            // A size of 1 means that nothing was in flight. Of three messages sent quickly the
            // first starts writing, and the other two are started in turn by the completions.
            if (c->writes.size() == 1) writeFront(c);
        });
    }

    void writeFront(const ConnectionPtr& c) {
        // asio::buffer refers to the bytes without copying them, so the front entry must stay in
        // the queue until the completion pops it.
        asio::async_write(c->socket, asio::buffer(c->writes.front()),
                          asio::bind_executor(c->strand, [this, c](std::error_code ec, size_t) {
                              if (c->closed) return;
                              // A failed write is logged without a loss event, and the next one is
                              // still started.
                              if (ec) engine::log::error("OnWrite--->>>" + ec.message());
                              c->writes.pop_front();
                              if (!c->writes.empty()) writeFront(c);
                          }));
    }

    void start() {
        if (!threads.empty()) return;
        // A stopped context makes run() return at once until it is restarted; this lets start()
        // follow an earlier stop().
        io.restart();
        // Must exist before the threads start, or run() could find nothing to do and return.
        work.emplace(io.get_executor());
        for (int i = 0; i < kCompletionThreads; ++i) threads.emplace_back([this] { io.run(); });
    }

    void stop() {
        // Kept because closeCurrent drops the pointer, and the close it posts to the strand may
        // not run once the context is stopped.
        ConnectionPtr last = current;
        closeCurrent();
        work.reset();
        io.stop();
        // Waits for handlers still running, including a name lookup in progress. It must not be
        // reached from a socket thread, which would then join itself.
        for (auto& t : threads) t.join();
        threads.clear();
        // No socket thread runs now, so the socket may be closed from here.
        if (last) {
            std::error_code ignored;
            last->socket.close(ignored);
        }
    }
};

SocketClient::Resolver SocketClient::systemResolver() {
    return [](const std::string& host, std::vector<std::string>& addresses) -> std::error_code {
        std::error_code ec;
        // A numeric address is returned as it is, without a lookup.
        auto numeric = asio::ip::make_address(host, ec);
        if (!ec) {
            addresses.push_back(numeric.to_string());
            return {};
        }
        // The blocking resolve needs a context only to construct the resolver, so a local one does
        // and nobody has to run it. The socket thread that called is held until the lookup ends.
        asio::io_context io;
        tcp::resolver resolver(io);
        auto results = resolver.resolve(host, "", ec);
        if (ec) return ec;
        for (const auto& entry : results) addresses.push_back(entry.endpoint().address().to_string());
        return {};
    };
}

// The sink is kept by reference and must outlive the client. No thread starts here.
SocketClient::SocketClient(NetEventSink& sink, Resolver resolver)
    : impl_(std::make_unique<Impl>(sink, std::move(resolver))) {}

// Destroying a thread that is still joinable terminates the program, so the threads are joined
// here; after OnRemove there are none left.
SocketClient::~SocketClient() { impl_->stop(); }

void SocketClient::OnRegister() { impl_->start(); }

void SocketClient::OnRemove() { impl_->stop(); }

void SocketClient::ConnectServer(const std::string& host, int port) {
    impl_->requireRegistered("ConnectServer");
    impl_->connect(host, port, false);
}

void SocketClient::ReConnectServer() {
    impl_->requireRegistered("ReConnectServer");
    // Closed before the target is read: a lookup still pending then finds its connection closed
    // and cannot change the target between the two reads. Without an earlier target the host is
    // empty, which ends in a 102 event.
    impl_->closeCurrent();
    impl_->connect(lastConnectedHost(), lastConnectedPort(), true);
}

void SocketClient::WriteMessage(std::span<const uint8_t> message) {
    impl_->requireRegistered("WriteMessage");
    const ConnectionPtr& c = impl_->current;
    if (c && c->connected) {
        // Copied because the write happens later on the strand, when the caller's bytes may be
        // gone.
        impl_->write(c, std::vector<uint8_t>(message.begin(), message.end()));
        return;
    }
    engine::log::error("client.connected----->>false");
    // Nothing connected to close; a connect still pending is left to finish.
    impl_->postLoss(DisType::Exception, "client.Connected is false");
}

void SocketClient::SendMessage(ByteBuffer& buffer) {
    // The bytes have been copied when this returns, so the buffer can be closed at once. If the
    // client is not registered, the exception leaves it open.
    WriteMessage(buffer.ToBytes());
    buffer.Close();
}

void SocketClient::Close() {
    impl_->closeCurrent();
}

bool SocketClient::IsConnected() const { return impl_->current && impl_->current->connected; }

std::string SocketClient::lastConnectedHost() const {
    // Returns a copy made under the lock, as a socket thread may be storing a new target.
    std::lock_guard guard(impl_->targetLock);
    return impl_->lastHost;
}

int SocketClient::lastConnectedPort() const {
    std::lock_guard guard(impl_->targetLock);
    return impl_->lastPort;
}

}  // namespace quillmoor
