// The content update's two costs. Downloads: 1,000 files of 4 KiB from a loopback server that adds
// 20 ms to every request (it serves both sides), fetched by CHotUpdate one at a time (the deployed
// clients' behaviour), by CHotUpdate at its default of four at a time, and by `curl --parallel`
// with four at a time. Comparison: a 100,000-line server manifest against the local one, by our
// planner and by the straightforward way (split into strings, a dictionary, split each line).
#include "hotupdate/CHotUpdate.h"
#include "hotupdate/ContentPacker.h"
#include "hotupdate/Manifest.h"

#include "app/AppConst.h"
#include "engine/base/Application.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Md5.h"
#include "engine/base/Preferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "support/HttpTestServer.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
constexpr int kFiles = 1000;
constexpr size_t kFileSize = 4096;
constexpr auto kLatency = 20ms;

// The release on the server, the delaying server, and a scratch folder; made once.
struct Release {
    fs::path root;
    std::map<std::string, std::string> files;
    std::string manifest;
    testsupport::HttpTestServer server;

    Release() {
        engine::log::setConsoleLevel(engine::LogLevel::Error);
        root = fs::temp_directory_path() / fmt::format("quillmoor-bench-hotupdate-{}", ::getpid());
        fs::remove_all(root);
        std::mt19937 random(7);
        const fs::path content = root / "release";
        for (int i = 0; i < kFiles; ++i) {
            std::string bytes(kFileSize, '\0');
            for (auto& b : bytes) b = static_cast<char>(random());
            const std::string path = fmt::format("lua/module{:02}/file{:04}.lua", i / 100, i);
            engine::files::writeAtomic((content / path).string(), bytes);
            files[path] = bytes;
        }
        quillmoor::packContentFolder(content.string(), "1.0.0.2");
        manifest = engine::files::readBytes((content / "files.txt").string());
        const std::string control = "1.0.0.2\n1.0.0.2\n" + server.url("/content") + "\n" +
                                    server.url("/content") + "\npkg\npkg\n";
        auto delayed = [](std::string body) {
            return [body = std::move(body)](const testsupport::HttpRequest&) {
                auto response = testsupport::HttpResponse::text(body);
                response.delay = kLatency;
                return response;
            };
        };
        server.route("GET", "/update_control.txt", delayed(control));
        server.route("GET", "/content/files.txt", delayed(manifest));
        for (const auto& [path, bytes] : files) server.route("GET", "/content/" + path, delayed(bytes));
    }
    ~Release() { fs::remove_all(root); }
};

Release& release() {
    static Release r;
    return r;
}

// One update of every file into a fresh content folder; true when all arrived.
bool runUpdate(int parallel) {
    auto& r = release();
    const fs::path data = r.root / "data";
    fs::remove_all(data);
    engine::files::writeAtomic((data / "quillmoor/version.txt").string(), "1.0.0.1");
    engine::files::writeAtomic((data / "quillmoor/files.txt").string(), "");
    fs::create_directories(data / "quillmoor/lua");
    auto& app = engine::Application::instance();
    app.setVersion("1.0.0");
    app.setPersistentDataPath(data.string());
    engine::Preferences prefs((r.root / "prefs.json").string());
    prefs.setString("shouldCopyPersistent", "1.0.0");
    app.setPreferences(&prefs);
    quillmoor::AppConst::setHotUpdateUrl(r.server.url("/update_control.txt"));

    bool ok = false;
    {
        engine::Engine engine;
        auto* screen = engine::GameObject::create(engine.scene(), "HotUpdateScreen");
        auto* game = engine::GameObject::create(engine.scene(), "App");
        game->setActive(false);
        auto* hot = screen->addComponent<quillmoor::CHotUpdate>();
        hot->CMainObj = game;
        hot->settings.parallelDownloads = parallel;
        const auto deadline = std::chrono::steady_clock::now() + 300s;
        while (!game->activeSelf() && !hot->view().popVisible && std::chrono::steady_clock::now() < deadline)
            engine.runFrame(1.0f / 45.0f);
        ok = game->activeSelf() && hot->curHotUpdateNum == kFiles;
    }
    app.setPreferences(nullptr);
    return ok;
}

void BM_HotUpdateDownloads(benchmark::State& state) {
    release();
    for (auto _ : state) {
        if (!runUpdate(static_cast<int>(state.range(0)))) state.SkipWithError("the update did not finish");
    }
    state.counters["files/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HotUpdateDownloads)->ArgName("parallel")->Arg(1)->Arg(4)->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same files with the curl program, as a reference for what the link allows.
void BM_CurlParallelBaseline(benchmark::State& state) {
    auto& r = release();
    const fs::path out = r.root / "curl";
    const fs::path config = r.root / "curl.config";
    {
        std::ofstream list(config);
        for (const auto& [path, bytes] : r.files)
            list << "url = \"" << r.server.url("/content/" + path) << "\"\noutput = \"" << (out / path).string()
                 << "\"\n";
    }
    const std::string command = fmt::format("curl --parallel --parallel-max {} --create-dirs --no-progress-meter -f -K '{}'",
                                            state.range(0), config.string());
    for (auto _ : state) {
        fs::remove_all(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.counters["files/s"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CurlParallelBaseline)->ArgName("parallel")->Arg(4)->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- manifest comparison ----

struct Manifests {
    std::string local, server;
    Manifests() {
        for (int i = 0; i < 100000; ++i) {
            const std::string path = fmt::format("lua/module{:03}/file{:05}.lua", i / 1000, i);
            const std::string digest = engine::md5Hex(path);
            local += fmt::format("{}|{}|{}\n", path, digest, 4096 + i % 97);
            // One file in a hundred changed, and a few new ones at the end.
            server += fmt::format("{}|{}|{}\n", path, i % 100 == 0 ? engine::md5Hex(path + "v2") : digest, 4096 + i % 97);
        }
        for (int i = 0; i < 50; ++i) server += fmt::format("lua/new/file{}.lua|{}|100\n", i, engine::md5Hex("n"));
    }
};

const Manifests& manifests() {
    static Manifests m;
    return m;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

void BM_CompareManifestsStraightforward(benchmark::State& state) {
    const auto& m = manifests();
    for (auto _ : state) {
        std::map<std::string, std::string> localDigests;
        for (const auto& line : split(m.local, '\n')) {
            if (line.find('|') == std::string::npos) continue;
            auto fields = split(line, '|');
            localDigests.emplace(fields[0], fields[1]);
        }
        std::vector<std::string> need;
        int64_t size = 0;
        for (const auto& line : split(m.server, '\n')) {
            if (line.find('|') == std::string::npos) continue;
            auto fields = split(line, '|');
            auto it = localDigests.find(fields[0]);
            if (it != localDigests.end() && it->second == fields[1]) continue;
            need.push_back(fields[0]);
            size += std::stoll(fields[2]);
        }
        benchmark::DoNotOptimize(size);
        if (need.size() != 1050) state.SkipWithError("wrong plan");
    }
}
BENCHMARK(BM_CompareManifestsStraightforward)->Unit(benchmark::kMillisecond);

void BM_CompareManifests(benchmark::State& state) {
    const auto& m = manifests();
    for (auto _ : state) {
        std::string error;
        auto local = quillmoor::LocalManifest::parse(m.local, &error);
        auto plan = quillmoor::planUpdate(*local, m.server, &error);
        benchmark::DoNotOptimize(plan->totalSize);
        if (plan->files.size() != 1050) state.SkipWithError("wrong plan");
    }
}
BENCHMARK(BM_CompareManifests)->Unit(benchmark::kMillisecond);

}  // namespace
