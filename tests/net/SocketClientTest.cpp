/*
 * Runs a SocketClient against a loopback server in the same process and reads what the client
 * reports from a NetEventQueue. Connecting and receiving go on behind the calls, so the tests wait
 * for events with a time limit instead of looking once. A frame shows up as id 0 with its body in
 * hex; 101 and 104 report a connect and a reconnect, 103 a failed first connect, and 102 a lost
 * connection, a failed reconnect or a send without a connection. The order of a connect is
 * OnRegister, ConnectServer, the server's accept, then the event.
 */
#include "net/SocketClient.h"

#include "EventWaiter.h"
#include "LoopbackServer.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillmoor {
namespace {

using namespace std::chrono_literals;
using engine::LogLevel;
using nettest::eventsWithin;
using nettest::LoopbackServer;
using nettest::Seen;
using nettest::waitEvents;

const Seen kConnected{101, ""};
const Seen kReconnected{104, ""};

// Puts the length field in front of the body through ByteBuffer itself, so these tests rely on its
// encoding; the literal hex frames elsewhere check the reader independently of it.
std::vector<uint8_t> framed(std::string_view body) {
    ByteBuffer b;
    b.WriteLength(static_cast<int32_t>(body.size()));
    b.WriteBytesWithoutLen(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    return b.ToBytes();
}

// A resolver that holds its answer until the test releases it.
struct HeldResolver {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    std::atomic<int> calls{0};

    SocketClient::Resolver resolver(std::vector<std::string> answer) {
        // The answer is copied into the resolver but this is not, so the HeldResolver must outlive
        // any lookup that still waits in it.
        return [this, answer](const std::string&, std::vector<std::string>& out) {
            // Counted before the wait, so a test can tell that a lookup is under way while its
            // answer is held back.
            ++calls;
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return released; });
            out = answer;
            return std::error_code();
        };
    }
    void release() {
        std::lock_guard lock(m);
        // The flag stays set, so lookups after the release answer at once.
        released = true;
        cv.notify_all();
    }
};

class SocketClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        client.OnRegister();
    }
    // Takes the connected event out of the queue, so each test counts its events from zero. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void connect() {
        client.ConnectServer("127.0.0.1", server.port());
        ASSERT_TRUE(server.accept());
        ASSERT_EQ(waitEvents(events, 1), std::vector<Seen>{kConnected});
        EXPECT_TRUE(client.IsConnected());
    }

    engine::LogCapture log;
    LoopbackServer server;
    NetEventQueue events;
    // Declared last and so destroyed first, while the queue it posts to still exists.
    SocketClient client{events};
};

TEST_F(SocketClientTest, FramesArriveWholeAndInOrder) {
    connect();
    // Three frames in one write; a frame split inside its 2-byte length field; a long body.
    server.send("81 AA 82 BB CC 80");
    auto twoByteHead = framed(std::string(200, 'y'));
    server.send(std::span(twoByteHead).first(1));
    // The pause gives the lone first byte time to be read by itself; sent back to back, both parts
    // could arrive in one read and the split would go untested.
    std::this_thread::sleep_for(20ms);
    server.send(std::span(twoByteHead).subspan(1));
    std::string big(20000, 'z');
    auto bigFrame = framed(big);
    server.send(std::span(bigFrame).first(3));
    std::this_thread::sleep_for(20ms);
    server.send(std::span(bigFrame).subspan(3));

    auto seen = waitEvents(events, 5);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (Seen{0, "AA"}));
    EXPECT_EQ(seen[1], (Seen{0, "BB CC"}));
    // 80 is a length of 0, and an empty body still makes an event.
    EXPECT_EQ(seen[2], (Seen{0, ""}));
    // Each byte is two digits, with a space between neighbours: 200 bytes give 400 digits and 199
    // spaces, 599 characters.
    EXPECT_EQ(seen[3].text.size(), 200u * 3 - 1);
    EXPECT_EQ(seen[4].text.size(), 20000u * 3 - 1);
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(SocketClientTest, AFullQueueStopsTheReadsUntilTheConsumerMakesRoom) {
    constexpr size_t kLimit = 64 << 10;
    events.setLimitBytes(kLimit);
    connect();
    // 40 MB of numbered 1000-byte frames: far more than the queue and the sockets' buffers hold.
    constexpr uint32_t kFrames = 40000, kPerSend = 100;
    // Raised only after a block's send has returned, so it stands still while the server is
    // blocked in a send.
    std::atomic<uint32_t> sent{0};
    std::thread flood([&] {
        for (uint32_t first = 0; first < kFrames; first += kPerSend) {
            std::vector<uint8_t> block;
            for (uint32_t i = first; i < first + kPerSend; ++i) {
                ByteBuffer f;
                f.WriteLength(1000);
                // The number takes 4 bytes and the filler 996, which makes up the 1000 announced
                // by the length.
                f.WriteInt(static_cast<int32_t>(i));
                f.WriteBytesWithoutLen(std::vector<uint8_t>(996, 0x5A));
                auto bytes = f.ToBytes();
                block.insert(block.end(), bytes.begin(), bytes.end());
            }
            server.send(block);
            sent += kPerSend;
        }
        // The close after the last block gives the consumer its end mark, the 102 event.
        server.closeClient();
    });

    // The queue fills and the reader stops; then the server's sends stop making progress.
    auto until = std::chrono::steady_clock::now() + 10s;
    while (events.heldBytes() < kLimit && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    EXPECT_GE(events.heldBytes(), kLimit) << "the queue never filled";
    uint32_t before;
    // Two equal samples 200 ms apart count as a standstill; the time limit ends the wait if the
    // sends never stop.
    do {
        before = sent;
        std::this_thread::sleep_for(200ms);
    } while (sent != before && std::chrono::steady_clock::now() < until);
    EXPECT_LT(sent.load(), kFrames) << "the server was not held back";
    // Beyond the limit by one read at most.
    EXPECT_LT(events.heldBytes(), kLimit + SocketClient::MAX_READ + 4096);

    // Taking events out resumes the reads; every frame comes, in order, then the close. (Drained
    // to the end whatever happens, so that the server's thread finishes.)
    uint32_t next = 0, outOfOrder = 0;
    size_t mostHeld = 0;
    bool closed = false;
    until = std::chrono::steady_clock::now() + 60s;
    while (!closed && std::chrono::steady_clock::now() < until) {
        auto e = events.pop();
        if (!e) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        if (e->id() != kDataMessage) {
            EXPECT_EQ(nettest::describe(*e), (Seen{102, "10101"}));
            closed = true;
            continue;
        }
        // A wrong number is counted rather than asserted, because leaving the loop early would
        // leave the server's thread with unsent data and the join below waiting.
        if (e->takeBuffer()->ReadInt() != static_cast<int32_t>(next)) ++outOfOrder;
        ++next;
        // Sampled after each frame is popped, so it shows whether the resumed reads kept to the
        // limit as well, not just the first filling.
        mostHeld = std::max(mostHeld, events.heldBytes());
    }
    flood.join();
    EXPECT_EQ(next, kFrames);
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_TRUE(closed);
    EXPECT_LT(mostHeld, kLimit + SocketClient::MAX_READ + 4096);
}

TEST_F(SocketClientTest, WritesGoOutWholeAndInCallOrder) {
    connect();
    std::vector<uint8_t> expected;
    for (int i = 0; i < 300; ++i) {
        // The lengths run from 0 to just under 5000: i = 135 gives 4995 and i = 136 wraps to 32.
        // Changing lengths and fill bytes make a lost, cut or swapped frame show in the
        // comparison.
        auto frame = framed(std::string(static_cast<size_t>(i * 37 % 5000), static_cast<char>(i)));
        expected.insert(expected.end(), frame.begin(), frame.end());
        ByteBuffer b;
        // The frame already carries its length, so it goes in without another one.
        b.WriteBytesWithoutLen(frame);
        client.SendMessage(b);
        // SendMessage closes the buffer it is given, so each message needs a fresh one.
        EXPECT_TRUE(b.isClosed());
    }
    EXPECT_EQ(server.receive(expected.size()), expected);
}

TEST_F(SocketClientTest, ServerCloseAndResetAreExceptions) {
    connect();
    server.send("81 01 81 02");
    server.closeClient();
    // The text 10101 marks an orderly close by the server; a reset, below, carries the system's
    // error message instead.
    EXPECT_EQ(waitEvents(events, 3), (std::vector<Seen>{{0, "01"}, {0, "02"}, {102, "10101"}}))
        << "frames come before the loss";
    EXPECT_FALSE(client.IsConnected());

    // The same client connects again after a loss without a second OnRegister, and reports 101 as
    // on the first connect.
    connect();
    server.resetClient();
    auto seen = waitEvents(events, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, 102);
    EXPECT_EQ(seen[0].text, "Connection reset by peer");
    EXPECT_TRUE(log.contains(LogLevel::Info, "Connection reset by peer"));
}

TEST_F(SocketClientTest, InvalidLengthFieldEndsTheConnection) {
    connect();
    // The whole frame 81 07 comes before the bad length and must still be delivered. The client
    // then gives up the connection by itself, which the server sees as a close.
    server.send("81 07 1F 00 00");
    const std::string reason = "SocketClient readLength, invalid number:3";
    EXPECT_EQ(waitEvents(events, 2), (std::vector<Seen>{{0, "07"}, {102, reason}}));
    EXPECT_TRUE(log.contains(LogLevel::Info, reason));
    EXPECT_TRUE(server.waitForClientClose());
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(SocketClientTest, CloseWhileConnectedIsSilent) {
    connect();
    client.Close();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(server.waitForClientClose());
    // The client's own Close reports no loss, unlike a close from the server, so the queue has to
    // stay empty for the whole 100 ms.
    EXPECT_TRUE(eventsWithin(events, 100ms).empty());
}

TEST_F(SocketClientTest, SendWithoutConnection) {
    ByteBuffer b;
    b.WriteByte(0x80);
    client.SendMessage(b);
    // The failure arrives as an event like any other loss; the log line has a different text and
    // is an error, not an info.
    EXPECT_EQ(waitEvents(events, 1), (std::vector<Seen>{{102, "client.Connected is false"}}));
    EXPECT_TRUE(log.contains(LogLevel::Error, "client.connected----->>false"));
}

TEST_F(SocketClientTest, RefusedConnect) {
    const int port = nettest::closedPort();
    client.ConnectServer("127.0.0.1", port);
    // The text is the error number, not its message. The same refusal is 103 on a first connect
    // and 102 on a reconnect.
    EXPECT_EQ(waitEvents(events, 1), (std::vector<Seen>{{103, std::to_string(ECONNREFUSED)}}));
    client.ReConnectServer();
    EXPECT_EQ(waitEvents(events, 1), (std::vector<Seen>{{102, std::to_string(ECONNREFUSED)}}))
        << "a failed reconnect is an exception";
    // The target is stored even though no connection to it ever succeeded, which is what lets the
    // reconnect above find it.
    EXPECT_EQ(client.lastConnectedPort(), port);
}

TEST_F(SocketClientTest, ReconnectUsesTheStoredTargetAndStartsClean) {
    connect();
    // 84 announces four bytes and only two follow. If they were kept, the 81 AA sent after the
    // reconnect would complete the old frame as 01 02 81 AA.
    server.send("84 01 02");  // an unfinished frame of the old connection
    std::this_thread::sleep_for(20ms);
    server.closeClient();
    EXPECT_EQ(waitEvents(events, 1), (std::vector<Seen>{{102, "10101"}}));

    client.ReConnectServer();
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(waitEvents(events, 1), std::vector<Seen>{kReconnected});
    server.send("81 AA");
    EXPECT_EQ(waitEvents(events, 1), (std::vector<Seen>{{0, "AA"}})) << "no bytes of the old connection";
    EXPECT_EQ(client.lastConnectedHost(), "127.0.0.1");
}

TEST_F(SocketClientTest, IdleConnectionOutlivesTheSocketTimeouts) {
    connect();
    // Nothing is sent for longer than a second; a wait for data that times out must not count as a
    // loss, or 102 would arrive instead of the frame.
    std::this_thread::sleep_for(1500ms);
    server.send("81 01");
    EXPECT_EQ(waitEvents(events, 1), (std::vector<Seen>{{0, "01"}}));
}

TEST(SocketClientResolveTest, LookupOutcomes) {
    LoopbackServer server;
    // An empty answer without an error makes no event, only the log line, so hostInvalid is the
    // sole positive sign in that row; the other rows check that the line is absent.
    struct Case {
        const char* name;
        std::error_code error;
        std::vector<std::string> addresses;
        std::vector<Seen> expected;
        bool hostInvalid;
    } cases[] = {
        {"no address", {}, {}, {}, true},
        {"lookup fails", std::make_error_code(std::errc::host_unreachable), {},
         {{103, std::make_error_code(std::errc::host_unreachable).message()}}, false},
        {"a name for loopback", {}, {"127.0.0.1"}, {kConnected}, false},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        NetEventQueue events;
        std::atomic<int> lookups{0};
        // The lambda refers to the loop's locals, so the client is declared after them and
        // destroyed before them.
        SocketClient client(events, [&](const std::string& host, std::vector<std::string>& out) {
            EXPECT_EQ(host, "game.invalid");
            ++lookups;
            out = c.addresses;
            return c.error;
        });
        client.OnRegister();
        client.ConnectServer("game.invalid", server.port());
        if (c.expected == std::vector<Seen>{kConnected}) {
            EXPECT_TRUE(server.accept()) << c.name;
        }
        // With no event to wait for, the test first makes sure that the lookup ran; otherwise the
        // silence could just mean that it had not begun.
        if (c.expected.empty()) {
            while (lookups == 0) std::this_thread::sleep_for(1ms);
            EXPECT_TRUE(eventsWithin(events, 100ms).empty()) << c.name;
        } else {
            EXPECT_EQ(waitEvents(events, c.expected.size()), c.expected) << c.name;
        }
        EXPECT_EQ(log.contains(LogLevel::Error, "host invalid"), c.hostInvalid) << c.name;
    }
}

TEST(SocketClientResolveTest, FailedLookupOnReconnectIsAnException) {
    LoopbackServer server;
    NetEventQueue events;
    const auto failure = std::make_error_code(std::errc::host_unreachable);
    std::atomic<int> lookups{0};
    SocketClient client(events, [&](const std::string&, std::vector<std::string>& out) {
        // The first lookup sees 0 and succeeds, the second sees 1 and fails, so a reconnect has to
        // look the name up again to get the error.
        if (lookups++ > 0) return failure;
        out = {"127.0.0.1"};
        return std::error_code();
    });
    client.OnRegister();
    client.ConnectServer("game.invalid", server.port());
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(waitEvents(events, 1), std::vector<Seen>{kConnected});
    client.ReConnectServer();
    EXPECT_EQ(waitEvents(events, 1), (std::vector<Seen>{{102, failure.message()}}));
    EXPECT_TRUE(server.waitForClientClose()) << "reconnect closed the old connection";
}

TEST(SocketClientPendingTest, CloseOrNewConnectCancelsAPendingConnect) {
    LoopbackServer server;
    NetEventQueue events;
    HeldResolver held;
    SocketClient client(events, held.resolver({"127.0.0.1"}));
    client.OnRegister();

    client.ConnectServer("game.invalid", server.port());
    while (held.calls == 0) std::this_thread::sleep_for(1ms);
    // The wait above makes sure that Close arrives while the lookup is blocked. Its answer is
    // released only afterwards and has to be dropped.
    client.Close();
    held.release();
    EXPECT_FALSE(server.accept(200ms)) << "the closed attempt never connects";
    EXPECT_TRUE(eventsWithin(events, 100ms).empty());

    // A refused connect still pending is replaced by a new one: only the new one reports.
    client.ConnectServer("127.0.0.1", nettest::closedPort());
    client.ConnectServer("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(waitEvents(events, 1), std::vector<Seen>{kConnected});
    EXPECT_TRUE(eventsWithin(events, 100ms).empty()) << "the replaced connect reported";
}

TEST(SocketClientFamilyTest, ConnectsOverIpv6) {
    LoopbackServer server(true);
    // A system without ::1 leaves the server without a listener; that skips the test instead of
    // failing it.
    if (!server.listening()) GTEST_SKIP() << "no IPv6 loopback here";
    NetEventQueue events;
    SocketClient client(events);
    client.OnRegister();
    client.ConnectServer("::1", server.port());
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(waitEvents(events, 1), std::vector<Seen>{kConnected});
}

}  // namespace
}  // namespace quillmoor
