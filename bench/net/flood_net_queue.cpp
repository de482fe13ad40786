// A flood of small frames from a loopback server, drained by a game loop at 45 frames a second:
// prints the peak resident size and the longest network drain of one frame. Not a benchmark of
// speed; it shows what a server that sends faster than the game reads costs the game.
//
//   flood_net_queue [megabytes=100] [queue limit in KiB, default the queue's own]
//
// Every frame is 10 bytes: the length byte, then an int and a 3-byte string.
#include "LoopbackServer.h"
#include "app/ShellAssembly.h"
#include "engine/base/Application.h"
#include "net/ByteBuffer.h"
#include "net/CNetworkManager.h"
#include "scripthost/CLuaManager.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace quillmoor;
using Clock = std::chrono::steady_clock;

const char* kMain = R"(
    luaMain = {}
    received = 0
    ProtocolManager = {}
    function ProtocolManager.recieve(buffer)
        buffer:ReadInt()
        buffer:ReadString()
        received = received + 1
    end
)";

engine::LuaState& startShell() {
    auto dir = std::filesystem::temp_directory_path() / ("qm-flood-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "quillmoor/lua/framework");
    std::ofstream(dir / "quillmoor/lua/framework/luaMain.lua") << kMain;
    engine::Application::instance().setPersistentDataPath(dir.string());
    startScriptHost();
    std::filesystem::remove_all(dir);  // the entry file has been read
    return *CLuaManager::Inst().GetLuaState();
}

long peakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 100,000 frames of 10 bytes.
std::vector<uint8_t> block() {
    std::vector<uint8_t> out;
    for (int i = 0; i < 100000; ++i) {
        ByteBuffer f;
        f.WriteLength(9);
        f.WriteInt(i);
        f.WriteString("abc");
        auto bytes = f.ToBytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
    auto& lua = startShell();
    const auto frames = block();
    const long blocks = megabytes * 1000000 / static_cast<long>(frames.size());
    const long total = blocks * 100000;
    const long startRss = peakRssKiB();

    nettest::LoopbackServer server;
    auto& net = CNetworkManager::Inst();
    if (argc > 2) net.events().setLimitBytes(static_cast<size_t>(std::atol(argv[2])) << 10);
    net.Init();
    net.SendConect("127.0.0.1", server.port());
    if (!server.accept()) return 1;
    std::atomic<bool> failed{false};
    std::thread flood([&] {
        try {
            for (long i = 0; i < blocks; ++i) server.send(frames);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the flood stopped: %s\n", e.what());
            failed = true;
        }
    });

    const auto frameTime = std::chrono::microseconds(1000000 / 45);
    Clock::duration longest{};
    long gameFrames = 0;
    const auto begin = Clock::now();
    while (!failed && lua.globals().get<double>("received") < static_cast<double>(total)) {
        const auto t0 = Clock::now();
        net.Update();
        const auto spent = Clock::now() - t0;
        longest = std::max(longest, spent);
        ++gameFrames;
        if (spent < frameTime) std::this_thread::sleep_for(frameTime - spent);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    flood.join();
    net.CloseConnect();
    if (failed) return 1;
    std::printf("%ld MB in %ld frames of 10 bytes: %.1f s, %ld game frames\n", megabytes, total, seconds,
                gameFrames);
    std::printf("queue limit %zu KiB\n", net.events().limitBytes() >> 10);
    std::printf("peak RSS %.1f MiB (%.1f MiB before the flood)\n", peakRssKiB() / 1024.0, startRss / 1024.0);
    std::printf("longest network drain of one frame %.1f ms\n",
                std::chrono::duration<double, std::milli>(longest).count());
    return 0;
}
