/*
 * The tests drive the network manager from Lua and over real loopback connections, and judge it by
 * the lines that reach the log. Input is either bytes sent by the `server` member or events that a
 * script posts with AddEvent; both wait in one queue until Update() runs on the test's thread and
 * calls the matching Lua callback, which prints. Waiting for socket traffic therefore means
 * repeating Update(), while script-posted events need just one call. Init has to come before
 * SendConect, which is why connect() issues both. The manager is a global instance, so the fixture
 * resets it after each test.
 */
#include "net/CNetworkManager.h"

#include "LoopbackServer.h"
#include "app/ShellFixture.h"
#include "engine/lua/LuaError.h"
#include "net/NetTestUtil.h"


#include <thread>

namespace quillmoor {
namespace {

using namespace std::chrono_literals;
using engine::LogLevel;
using nettest::hex;
using nettest::LoopbackServer;

// Callbacks that print what they get, and a ProtocolManager that reads one int and one string.
const char* kScripts = R"(
    luaMain = {}
    function luaMain:onConnectServer(id) print("connect " .. id) end
    function luaMain:onDisconnectServer(id) print("disconnect " .. id) end
    function luaMain:onUserDisconnectServer(id) print("user disconnect " .. id) end
    function luaMain:OnReconnectServer(id) print("reconnect " .. id) end
    function luaMain:OnConnectException(reason) print("exception [" .. reason .. "]") end
    ProtocolManager = {}
    function ProtocolManager.recieve(buffer)
        print("recieve " .. buffer:ReadInt() .. " " .. buffer:ReadString())
    end
    net = CNetworkManager and CNetworkManager.Inst
)";

class CNetworkManagerTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        mainScript(kScripts);
        start();
        ASSERT_TRUE(main_->isInitFramework);
        // The scripts tolerate a missing CNetworkManager when they are loaded, which would leave
        // `net` nil; once the framework has started, it is assigned for certain.
        lua().doString("net = CNetworkManager.Inst");
        ASSERT_TRUE(server.listening());
    }
    // A destructor body runs before members and bases are destroyed, so the manager is reset while
    // `server` and the shell with its Lua state still exist.
    ~CNetworkManagerTest() override { CNetworkManager::resetForTests(); }

    CNetworkManager& net() { return CNetworkManager::Inst(); }
    bool printed(const std::string& text) const { return log_.contains(LogLevel::Info, text); }
    // Drains every few milliseconds until the line is printed.
    bool drainUntil(const std::string& text, std::chrono::milliseconds timeout = 5s) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            net().Update();
            if (printed(text)) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // The printed lines among `of`, in order.
    std::vector<std::string> printedInOrder(std::initializer_list<std::string> of) const {
        std::vector<std::string> out;
        for (const auto& line : log_.lines())
            for (const auto& wanted : of)
                if (line.text == wanted) out.push_back(line.text);
        return out;
    }
    void connect() {
        log_.clear();
        lua().doString("net:Init() net:SendConect('127.0.0.1', " + std::to_string(server.port()) + ")");
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(drainUntil("connect 101"));
        EXPECT_TRUE(net().IsConnected());
    }
    // The connection has ended quietly: a loss event of it would have been posted by its socket
    // thread before the events of a later connection of the same client, so a new connection
    // and a frame over it mark the point by which it would have come.
    void expectSilentUntilNextConnection(const std::string& after) {
        log_.clear();
        lua().doString("net:SendConect('127.0.0.1', " + std::to_string(server.port()) + ")");
        ASSERT_TRUE(server.accept());
        server.send(frame(3, "marker"));
        ASSERT_TRUE(drainUntil("recieve 3 marker"));
        EXPECT_EQ(printedInOrder({"connect 101", "recieve 3 marker"}),
                  (std::vector<std::string>{"connect 101", "recieve 3 marker"}));
        // The ordered check above ignores unknown lines; the total catches them, such as a late
        // exception or disconnect line.
        EXPECT_EQ(log_.lines().size(), 2u) << "no event follows " << after;
    }
    // The body is written first because its length has to precede it. For frame(3, "marker") the
    // body starts with 00 00 00 03, and the scripts' ReadInt and ReadString take the two values
    // back in the same order.
    std::vector<uint8_t> frame(int32_t number, const std::string& text) {
        ByteBuffer body;
        body.WriteInt(number);
        body.WriteString(text);
        ByteBuffer f;
        f.WriteLength(static_cast<int32_t>(body.GetStreamLen()));
        f.WriteBytesWithoutLen(body.contents());
        return f.ToBytes();
    }

    LoopbackServer server;
};

TEST_F(CNetworkManagerTest, FramesThenServerCloseReachTheScriptsInOrder) {
    connect();
    auto both = frame(1, "first");
    auto second = frame(2, "second");
    both.insert(both.end(), second.begin(), second.end());
    // Both frames go out in one send and the close follows directly, so they can reach the client
    // together with the end of the stream. Neither frame may be lost or overtaken by the loss
    // event.
    server.send(both);
    server.closeClient();
    ASSERT_TRUE(drainUntil("exception [10101]"));
    EXPECT_EQ(printedInOrder({"recieve 1 first", "recieve 2 second", "exception [10101]"}),
              (std::vector<std::string>{"recieve 1 first", "recieve 2 second", "exception [10101]"}));
    EXPECT_FALSE(net().IsConnected());

    lua().doString("net:SendReconnect()");
    // closeClient() ended just the accepted connection. The listener is still open, so the
    // reconnect reaches the same port without a new address being given.
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(drainUntil("reconnect 104"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "reconnect success"));
}

TEST_F(CNetworkManagerTest, SendMessageFramesTheScriptBuffer) {
    // Each message goes out as a length field and the buffer's bytes. Sending `b` twice shows that
    // SendMessage neither closes nor consumes the script's buffer: it still holds its 4 bytes
    // afterwards.
    connect();
    lua().doString(R"(
        local b = ByteBuffer.New()
        b:WriteInt(7)
        net:SendMessage(b)
        net:SendMessage(b)
        print("still open " .. b:GetStreamLen())
        net:SendMessage(ByteBuffer.New())
        local long = ByteBuffer.New()
        long:WriteBytesWithoutLen(string.rep("x", 200))
        net:SendMessage(long)
    )");
    EXPECT_TRUE(printed("still open 4"));
    // Two messages of 1 + 4 bytes, an empty one that is a length field alone, and 2 + 200 bytes
    // for the long one make 213.
    auto got = server.receive(5 + 5 + 1 + 202);
    ASSERT_EQ(got.size(), 213u);
    // A one-byte length field is 0x80 plus the size: 84 announces 4 bytes, 80 announces none.
    EXPECT_EQ(hex(std::span(got).first(11)), "84 00 00 00 07 84 00 00 00 07 80");
    // 200 does not fit in seven bits, so the field takes two bytes, 0x4000 + 200 = 40 C8; 78 is
    // the first "x".
    EXPECT_EQ(hex(std::span(got).subspan(11, 3)), "40 C8 78");
}

TEST_F(CNetworkManagerTest, ScriptPostedEvents) {
    connect();
    // The reason of a 102 is read as a UTF string. The buffer with a single byte 31 and the empty
    // buffer hold no complete reason, and both give an empty one instead of an error. The 104
    // shows that a nil buffer is accepted.
    lua().doString(R"(
        local reason = ByteBuffer.New()
        reason:WriteUTF(string.rep("r", 200))
        net:AddEvent(102, reason)
        net:AddEvent(102, ByteBuffer.New("\31"))
        net:AddEvent(102, ByteBuffer.New())
        net:AddEvent(7, ByteBuffer.New())
        net:AddEvent(103, ByteBuffer.New())
        net:AddEvent(104, nil)
        net:AddEvent(105, ByteBuffer.New())
    )");
    // AddEvent only queues, so clearing here loses no callback output; all of it comes from the
    // single Update() below.
    log_.clear();
    net().Update();
    // "exception []" is wanted once but expected twice, for the one-byte and the empty buffer.
    EXPECT_EQ(printedInOrder({"exception [" + std::string(200, 'r') + "]", "exception []", "disconnect 103",
                              "reconnect 104", "user disconnect 105"}),
              (std::vector<std::string>{"exception [" + std::string(200, 'r') + "]", "exception []", "exception []",
                                        "disconnect 103", "reconnect 104", "user disconnect 105"}));
    EXPECT_EQ(log_.lines().size(), 7u) << "id 7 is dropped without a call or a line";
    EXPECT_FALSE(net().IsConnected());
    EXPECT_TRUE(server.waitForClientClose()) << "105 closed the connection";
    expectSilentUntilNextConnection("after a user disconnect");
}

TEST_F(CNetworkManagerTest, EventsPostedWhileDispatchingRunInTheSameCall) {
    lua().doString(R"(
        net:Init()
        function luaMain:onDisconnectServer(id)
            print("disconnect " .. id)
            net:SendMessage(ByteBuffer.New())  -- nothing connected: a 102 follows
        end
        net:AddEvent(103, nil)
    )");
    // The 103 callback runs inside the drain and its failed send queues a 102. One Update() has to
    // deliver both, so the drain continues until the queue is empty and does not stop at the
    // events present when it began.
    net().Update();
    EXPECT_EQ(printedInOrder({"disconnect 103", "exception [client.Connected is false]"}),
              (std::vector<std::string>{"disconnect 103", "exception [client.Connected is false]"}));
    EXPECT_TRUE(log_.contains(LogLevel::Error, "client.connected----->>false"));
}

TEST_F(CNetworkManagerTest, ScriptErrorEndsTheDrainAndKeepsTheRest) {
    lua().doString(R"(
        function luaMain:onConnectServer(id) error("boom") end
        net:AddEvent(101, nil)
        net:AddEvent(103, nil)
    )");
    // The 101 leaves the queue before its callback runs. If it stayed, the next Update() would
    // fail on it again and never reach the 103.
    EXPECT_THROW(net().Update(), engine::LuaError);
    EXPECT_FALSE(printed("disconnect 103"));
    net().Update();
    EXPECT_TRUE(printed("disconnect 103"));
    // A third drain finds nothing, so the count below stays at one: the 103 was not delivered
    // twice.
    net().Update();
    EXPECT_EQ(log_.count(LogLevel::Info, "disconnect 103"), 1u);
}

TEST_F(CNetworkManagerTest, MissingReceiverDropsTheMessage) {
    // Id 0 carries a received message. The doubled backslashes leave Lua its own escapes, which
    // make the bytes 00 00 00 01.
    lua().doString("ProtocolManager = nil; net:AddEvent(0, ByteBuffer.New('\\0\\0\\0\\1'))");
    net().Update();
    EXPECT_TRUE(log_.contains(LogLevel::Error, "Lua function ProtocolManager.recieve not exists"));
    EXPECT_EQ(net().events().size(), 0u);
}

// Each case queues the messages 1, 2, 3 (one int each) behind `setup` and drains them once.
TEST_F(CNetworkManagerTest, TheReceiverIsLookedUpForEveryMessage) {
    struct Case {
        const char* name;
        const char* setup;
        std::vector<std::string> lines;  // printed or logged, in order
    };
    // In "removed, then back" the queue is 1, 2, 101, 3: message 1 sets the receiver to the number
    // 7, message 2 finds no function and is logged, the 101 restores it, and message 3 is printed.
    // In the metatable case neither _G nor the table holds the name itself, so the lookup has to
    // honour __index. In the nested case the inner Update() takes 2 and 3 while 1 is still being
    // handled, and the outer one finds the queue empty.
    const Case cases[] = {
        {"replaced by the first message",
         "function ProtocolManager.recieve(b) print('old ' .. b:ReadInt())"
         "  ProtocolManager.recieve = function(b) print('new ' .. b:ReadInt()) end end",
         {"old 1", "new 2", "new 3"}},
        {"the table replaced",
         "function ProtocolManager.recieve(b) print('old ' .. b:ReadInt())"
         "  ProtocolManager = {recieve = function(b) print('other ' .. b:ReadInt()) end} end",
         {"old 1", "other 2", "other 3"}},
        {"found through metatables",
         "ProtocolManager = setmetatable({}, {__index = {recieve = function(b) print('meta ' .. b:ReadInt()) end}})"
         "  _G.ProtocolManager = nil"
         "  setmetatable(_G, {__index = {ProtocolManager = setmetatable({}, {__index = function(t, k)"
         "    if k == 'recieve' then return function(b) print('meta ' .. b:ReadInt()) end end end})}})",
         {"meta 1", "meta 2", "meta 3"}},
        {"removed, then back",
         "local keep = function(b) print('back ' .. b:ReadInt()) end"
         "  function ProtocolManager.recieve(b) print('first ' .. b:ReadInt()) ProtocolManager.recieve = 7 end"
         "  function luaMain:onConnectServer() ProtocolManager.recieve = keep end"
         "  net:AddEvent(101, nil)",
         {"first 1", "Lua function ProtocolManager.recieve not exists", "back 3"}},
        {"a nested drain keeps the order",
         "function ProtocolManager.recieve(b) local n = b:ReadInt() print('got ' .. n)"
         "  if n == 1 then net:Update() end end",
         {"got 1", "got 2", "got 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one Lua state, so the metatable that one of them puts on _G has to go
        // before the next.
        lua().doString("setmetatable(_G, nil) ProtocolManager = {}");
        lua().doString("net:AddEvent(0, ByteBuffer.New('\\0\\0\\0\\1')) net:AddEvent(0, ByteBuffer.New('\\0\\0\\0\\2'))");
        lua().doString(c.setup);  // may queue an event between the messages 2 and 3
        lua().doString("net:AddEvent(0, ByteBuffer.New('\\0\\0\\0\\3'))");
        log_.clear();
        net().Update();
        // Lines of every level are collected, because the missing receiver is reported as an error
        // among the printed lines.
        std::vector<std::string> got;
        for (const auto& line : log_.lines()) got.push_back(line.text);
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(net().events().size(), 0u);
    }
}

TEST_F(CNetworkManagerTest, AReceiverErrorEndsTheDrainAndTheNextMessagesWait) {
    lua().doString(R"(
        function ProtocolManager.recieve(b)
            local n = b:ReadInt()
            if n == 2 then error("bad message") end
            print("got " .. n)
        end
        for n = 1, 4 do net:AddEvent(0, ByteBuffer.New("\0\0\0" .. string.char(n))) end
    )");
    try {
        net().Update();
        ADD_FAILURE() << "the error reaches the caller";
    } catch (const engine::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("bad message"), std::string::npos) << e.what();
    }
    // "got 3" and "got 4" are searched for although they are not expected yet: this shows the
    // drain stopped at message 2.
    EXPECT_EQ(printedInOrder({"got 1", "got 3", "got 4"}), (std::vector<std::string>{"got 1"}));
    EXPECT_EQ(net().events().size(), 2u) << "the failing message is consumed";
    net().Update();
    EXPECT_EQ(printedInOrder({"got 1", "got 3", "got 4"}), (std::vector<std::string>{"got 1", "got 3", "got 4"}));
}

TEST_F(CNetworkManagerTest, CallsBeforeInitRaiseClearErrors) {
    // pcall turns each raised error into a printed "false ..." line, so one script covers all five
    // calls. AddEvent stands outside the pcall because it works without Init.
    lua().doString(R"(
        for _, call in ipairs({
            function() net:SendConect("127.0.0.1", 1) end,
            function() net:SendReconnect() end,
            function() net:SendMessage(ByteBuffer.New()) end,
            function() net:IsConnected() end,
            function() net:CloseConnect() end,
        }) do
            local ok, err = pcall(call)
            print(tostring(ok) .. " " .. tostring(err))
        end
        net:AddEvent(105, nil)
    )");
    for (const char* op : {"SendConect", "SendReconnect", "SendMessage", "IsConnected", "CloseConnect"})
        EXPECT_TRUE(log_.containsSubstring(std::string("false CNetworkManager ") + op + ": call Init first")) << op;
    EXPECT_THROW(net().Update(), std::logic_error) << "a script-posted 105 needs the client too";
    // The missing client is noticed before the script callback, so the callback is not run for
    // this event.
    EXPECT_FALSE(printed("user disconnect 105"));
}

TEST_F(CNetworkManagerTest, CloseAndSecondInitAreSilent) {
    connect();
    lua().doString("net:CloseConnect()");
    EXPECT_TRUE(server.waitForClientClose());
    expectSilentUntilNextConnection("after CloseConnect");
    lua().doString("net:Init()");
    // The connection that ends here is the one opened by the helper above; the first was already
    // closed by CloseConnect.
    EXPECT_TRUE(server.waitForClientClose()) << "the old client is closed";
    EXPECT_FALSE(net().IsConnected());
    // Init has stopped the old client's socket threads: whatever it posted is queued by now.
    log_.clear();
    net().Update();
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(CNetworkManagerTest, ByteBufferFromScripts) {
    lua().doString(R"(
        local w = ByteBuffer.New()
        w:WriteLong(9007199254740993LL)
        w:WriteLong(-5)
        w:WriteBytes("\0\1")
        w:WriteUTF(nil)
        w:WriteBoolean(true)
        print("len " .. w:GetStreamLen() .. " " .. w:StringBytesLen("abc") .. " " .. w:WriteLength(200))
        local r = ByteBuffer.New(w:ToBytes())
        local big = r:ReadLong()
        print("long " .. tostring(big) .. " " .. tostring(r:ReadLong()))
        print("count " .. r:ReadInt() .. " " .. r:ReadShort())  -- little-endian count, then 00 01
        print("utf " .. tostring(r:ReadUTF()) .. " bool " .. tostring(r:ReadBoolean()))
        print("ctor " .. tostring(pcall(ByteBuffer.New, "a", "b")))
        local ok, err = pcall(function() w:WriteLength(-1) end)
        print("err " .. err)
        w:Close()
        print("closed " .. select(2, pcall(function() return w:ReadByte() end)))
    )");
    // Two longs take 16 bytes, WriteBytes a 4-byte count and 2 bytes, the nil string 1 and the
    // boolean 1: 24. The length is taken before WriteLength(200) adds the 2 bytes it reports.
    EXPECT_TRUE(printed("len 24 3 2"));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it has to come back as a 64-bit
    // integer; -5 fits and prints as a plain number.
    EXPECT_TRUE(printed("long 9007199254740993LL -5"));
    // The count 2 is stored as 02 00 00 00, and ReadInt takes the high byte first: 0x02000000 is
    // 33554432.
    EXPECT_TRUE(printed("count 33554432 1"));
    EXPECT_TRUE(printed("utf nil bool true"));
    EXPECT_TRUE(printed("ctor false"));
    EXPECT_TRUE(log_.containsSubstring("err ByteBuffer WriteLength, invalid len:-1"));
    EXPECT_TRUE(log_.containsSubstring("closed ByteBuffer ReadByte, buffer is closed"));
}

}  // namespace
}  // namespace quillmoor
