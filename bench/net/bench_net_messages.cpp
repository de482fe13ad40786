// Messages from a loopback server through the socket threads, the queue and the drain into a Lua
// ProtocolManager.recieve that reads one int and one string, beside the same handler called from
// a Lua loop over buffers made beforehand (the baseline: at most 3x it from socket to handler),
// from a plain C++ loop, and from the drain alone over frames already queued. And ByteBuffer field
// writes and reads from Lua, beside the same fields written and read in C++.
#include "LoopbackServer.h"
#include "app/ShellAssembly.h"
#include "engine/base/Application.h"
#include "engine/lua/LuaRef.h"
#include "net/ByteBuffer.h"
#include "net/CNetworkManager.h"
#include "scripthost/CLuaManager.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace quillmoor;

constexpr int kBatch = 2000;

const char* kMain = R"(
    luaMain = {}
    received = 0
    ProtocolManager = {}
    function ProtocolManager.recieve(buffer)
        local id = buffer:ReadInt()
        local text = buffer:ReadString()
        received = received + 1
    end
    -- The baseline: the same handler over buffers made beforehand, called from a Lua loop.
    prepared = {}
    function prepare(bodies)
        for i = 1, #bodies do prepared[i] = ByteBuffer.New(bodies[i]) end
    end
    function recieveAll()
        local recieve = ProtocolManager.recieve
        for i = 1, #prepared do recieve(prepared[i]) end
    end
    function fields(n)
        for i = 1, n do
            local b = ByteBuffer.New()
            b:WriteInt(i)
            b:WriteLong(1234567890123)
            b:WriteString("hello world")
            b:WriteFloat(1.5)
            local r = ByteBuffer.New(b:ToBytes())
            r:ReadInt()
            r:ReadLong()
            r:ReadString()
            r:ReadFloat()
        end
    end
)";

// One shell Lua state for the whole run, started as the program starts it.
engine::LuaState& shellState() {
    static bool started = [] {
        auto dir = std::filesystem::temp_directory_path() / ("qm-bench-net-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "quillmoor/lua/framework");
        std::ofstream(dir / "quillmoor/lua/framework/luaMain.lua") << kMain;
        engine::Application::instance().setPersistentDataPath(dir.string());
        startScriptHost();
        std::filesystem::remove_all(dir);  // the entry file has been read
        return true;
    }();
    (void)started;
    return *CLuaManager::Inst().GetLuaState();
}

std::vector<uint8_t> messageBody(int i) {
    ByteBuffer b;
    b.WriteInt(i);
    b.WriteString("hello world");
    return b.ToBytes();
}

int received(engine::LuaState& lua) { return lua.globals().get<int>("received"); }

// Every benchmark starts from a collected heap: the garbage of the one before is not its cost.
engine::LuaState& collectedState() {
    auto& lua = shellState();
    lua.doString("collectgarbage()");
    return lua;
}

void BM_LoopbackToLua(benchmark::State& state) {
    auto& lua = collectedState();
    std::vector<uint8_t> block;
    for (int i = 0; i < kBatch; ++i) {
        auto body = messageBody(i);
        ByteBuffer f;
        f.WriteLength(static_cast<int32_t>(body.size()));
        f.WriteBytesWithoutLen(body);
        auto bytes = f.ToBytes();
        block.insert(block.end(), bytes.begin(), bytes.end());
    }
    nettest::LoopbackServer server;
    auto& net = CNetworkManager::Inst();
    net.Init();
    net.SendConect("127.0.0.1", server.port());
    server.accept();
    while (!net.IsConnected()) std::this_thread::yield();
    net.Update();  // the 101
    for (auto _ : state) {
        int target = received(lua) + kBatch;
        server.send(block);
        while (received(lua) < target) net.Update();
    }
    net.CloseConnect();
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The main thread's share of BM_LoopbackToLua: frames already queued (as a read posts them),
// drained into the script.
void BM_QueuedFramesToLua(benchmark::State& state) {
    auto& lua = collectedState();
    std::vector<uint8_t> bodies;
    std::vector<std::pair<size_t, size_t>> spans;
    for (int i = 0; i < kBatch; ++i) {
        auto body = messageBody(i);
        spans.emplace_back(bodies.size(), body.size());
        bodies.insert(bodies.end(), body.begin(), body.end());
    }
    auto chunk = std::make_shared<const std::vector<uint8_t>>(std::move(bodies));
    auto& net = CNetworkManager::Inst();
    std::vector<ByteBuffer> frames;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto [offset, size] : spans) frames.emplace_back(chunk, offset, size);
        net.events().postFrames(frames);
        int target = received(lua) + kBatch;
        state.ResumeTiming();
        net.Update();
        if (received(lua) != target) state.SkipWithError("not every frame arrived");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PlainLoopToLua(benchmark::State& state) {
    auto& lua = collectedState();
    auto recieve = lua.findFunction("ProtocolManager.recieve");
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> bodies;
    for (int i = 0; i < kBatch; ++i) bodies.push_back(std::make_shared<const std::vector<uint8_t>>(messageBody(i)));
    for (auto _ : state) {
        for (const auto& body : bodies) recieve.call(std::make_shared<ByteBuffer>(body, 0, body->size()));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_LuaLoopOverPreparedBuffers(benchmark::State& state) {
    auto& lua = collectedState();
    auto bodies = engine::LuaTable::create(lua);
    for (int i = 0; i < kBatch; ++i) {
        auto body = messageBody(i);
        bodies.set(i + 1, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    }
    auto prepare = lua.findFunction("prepare");
    auto recieveAll = lua.findFunction("recieveAll");
    for (auto _ : state) {
        state.PauseTiming();
        prepare.call(bodies);
        state.ResumeTiming();
        recieveAll.call();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Per field: four writes and four reads make eight field operations per message.
void BM_FieldsFromLua(benchmark::State& state) {
    auto& lua = collectedState();
    auto fields = lua.findFunction("fields");
    for (auto _ : state) fields.call(1000);
    state.SetItemsProcessed(state.iterations() * 1000 * 8);
}

void BM_FieldsInCpp(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 1; i <= 1000; ++i) {
            ByteBuffer b;
            b.WriteInt(i);
            b.WriteLong(1234567890123);
            b.WriteString("hello world");
            b.WriteFloat(1.5f);
            ByteBuffer r(b.ToBytes());
            benchmark::DoNotOptimize(r.ReadInt());
            benchmark::DoNotOptimize(r.ReadLong());
            benchmark::DoNotOptimize(r.ReadString());
            benchmark::DoNotOptimize(r.ReadFloat());
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 8);
}

}  // namespace

BENCHMARK(BM_LoopbackToLua)->UseRealTime();
BENCHMARK(BM_QueuedFramesToLua);
BENCHMARK(BM_PlainLoopToLua);
BENCHMARK(BM_LuaLoopOverPreparedBuffers);
BENCHMARK(BM_FieldsFromLua);
BENCHMARK(BM_FieldsInCpp);
