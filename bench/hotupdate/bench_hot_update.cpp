// The content update's costs; the first two run the real frame loop paced at 45 frames a second.
// Downloads: 300 files of 4 KiB from a loopback server that adds 20 ms (or 25 ms, just over one
// frame) to every request, fetched by CHotUpdate four at a time, beside `curl --parallel
// --parallel-max 4` on the same files (the download phase only: from the first download to the
// last file staged, without the progress bar's closing animation). Extraction: the first start's
// copy of 5,000 packaged files (from a folder, and through file:// URLs), beside `cp -r` of the
// same folder. Comparison: a 100,000-line
// server manifest against the local one, by our planner and by the straightforward way (split
// into strings, a dictionary, split each line).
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

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using quillmoor::CHotUpdate;

constexpr int kFrameRate = 45;
constexpr int kDownloadFiles = 300;
constexpr int kExtractedFiles = 5000;
constexpr size_t kFileSize = 4096;
// What the server adds to every request; each benchmark sets it from its argument.
std::atomic<int> latencyMs{20};

// A scratch folder for the run, taken away at exit.
const fs::path& scratch() {
    static const struct Scratch {
        fs::path root = fs::temp_directory_path() / fmt::format("quillmoor-bench-hotupdate-{}", ::getpid());
        Scratch() {
            engine::log::setConsoleLevel(engine::LogLevel::Error);
            fs::remove_all(root);
        }
        ~Scratch() { fs::remove_all(root); }
    } folder;
    return folder.root;
}

// Files of random bytes below `folder`, packed with their manifest; returns path -> bytes.
std::map<std::string, std::string> writeContent(const fs::path& folder, int count, const std::string& version) {
    std::map<std::string, std::string> files;
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        std::string bytes(kFileSize, '\0');
        for (auto& b : bytes) b = static_cast<char>(random());
        const std::string path = fmt::format("lua/module{:02}/file{:04}.lua", i / 100, i);
        engine::files::writeAtomic((folder / path).string(), bytes);
        files[path] = bytes;
    }
    quillmoor::PackOptions options;
    options.checkScripts = false;  // random bytes under script names: the download is what is measured
    quillmoor::packContentFolder(folder.string(), version, options);
    return files;
}

// The boot scene's CHotUpdate over a fresh data folder, run in the paced frame loop until
// `finished` holds (or a prompt opens, or a minute passes). Returns whether it finished.
bool runBoot(const fs::path& data, bool extracted, const std::function<void(CHotUpdate&)>& configure,
             const std::function<bool(CHotUpdate&)>& finished) {
    auto& app = engine::Application::instance();
    app.setVersion("1.0.0");
    app.setPersistentDataPath(data.string());
    engine::Preferences prefs((data.parent_path() / "prefs.json").string());
    prefs.deleteAll();
    if (extracted) prefs.setString("shouldCopyPersistent", "1.0.0");
    app.setPreferences(&prefs);
    bool ok = false;
    {
        engine::Engine engine;
        engine.time().setTargetFrameRate(kFrameRate);
        auto* screen = engine::GameObject::create(engine.scene(), "HotUpdateScreen");
        auto* game = engine::GameObject::create(engine.scene(), "App");
        game->setActive(false);
        auto* hot = screen->addComponent<CHotUpdate>();
        hot->CMainObj = game;
        configure(*hot);
        const auto deadline = Clock::now() + 60s;
        engine.addStageHandler(engine::Stage::Draw, engine::StagePosition::Main, [&] {
            ok = finished(*hot);
            if (ok || hot->view().popVisible || Clock::now() > deadline) engine.requestQuit();
        });
        engine.run(0, true);
    }
    app.setPreferences(nullptr);
    return ok;
}

// ---- downloads ----

// The release on the delaying server; made once.
struct Release {
    std::map<std::string, std::string> files;
    testsupport::HttpTestServer server;

    Release() {
        const fs::path content = scratch() / "release";
        files = writeContent(content, kDownloadFiles, "1.0.0.2");
        const std::string manifest = engine::files::readBytes((content / "files.txt").string());
        const std::string control = "1.0.0.2\n1.0.0.2\n" + server.url("/content") + "\n" +
                                    server.url("/content") + "\npkg\npkg\n";
        auto delayed = [](std::string body) {
            return [body = std::move(body)](const testsupport::HttpRequest&) {
                auto response = testsupport::HttpResponse::text(body);
                response.delay = std::chrono::milliseconds(latencyMs.load());
                return response;
            };
        };
        server.route("GET", "/update_control.txt", delayed(control));
        server.route("GET", "/content/files.txt", delayed(manifest));
        for (const auto& [path, bytes] : files) server.route("GET", "/content/" + path, delayed(bytes));
    }
};

Release& release() {
    static Release r;
    return r;
}

void BM_PacedDownloads(benchmark::State& state) {
    auto& r = release();
    latencyMs = static_cast<int>(state.range(0));
    const fs::path data = scratch() / "download" / "data";
    for (auto _ : state) {
        fs::remove_all(data);
        engine::files::writeAtomic((data / "quillmoor/version.txt").string(), "1.0.0.1");
        engine::files::writeAtomic((data / "quillmoor/files.txt").string(), "");
        fs::create_directories(data / "quillmoor/lua");
        quillmoor::AppConst::setHotUpdateUrl(r.server.url("/update_control.txt"));
        std::optional<Clock::time_point> began;
        Clock::time_point ended;
        const bool ok = runBoot(
            data, true, [&](CHotUpdate& hot) { hot.settings.parallelDownloads = 4; },
            [&](CHotUpdate& hot) {
                if (!began && hot.curState == CHotUpdate::HUS_正在热更新) began = Clock::now();
                const bool all = began && hot.curHotUpdateNum == kDownloadFiles;
                if (all) ended = Clock::now();
                return all;
            });
        if (!ok) {
            state.SkipWithError("the downloads did not finish");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(ended - *began).count());
    }
    state.counters["files/s"] = benchmark::Counter(kDownloadFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PacedDownloads)->ArgName("latency_ms")->Arg(20)->Arg(25)->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same files with the curl program, as a reference for what the link allows.
void BM_CurlParallelBaseline(benchmark::State& state) {
    auto& r = release();
    latencyMs = static_cast<int>(state.range(0));
    const fs::path out = scratch() / "curl";
    const fs::path config = scratch() / "curl.config";
    {
        std::ofstream list(config);
        for (const auto& [path, bytes] : r.files)
            list << "url = \"" << r.server.url("/content/" + path) << "\"\noutput = \"" << (out / path).string()
                 << "\"\n";
    }
    const std::string command =
        fmt::format("curl --parallel --parallel-max 4 --create-dirs --no-progress-meter -f -K '{}'", config.string());
    for (auto _ : state) {
        fs::remove_all(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.counters["files/s"] = benchmark::Counter(kDownloadFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CurlParallelBaseline)->ArgName("latency_ms")->Arg(20)->Arg(25)->Iterations(3)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- first-start extraction ----

const fs::path& packagedContent() {
    static const fs::path folder = [] {
        const fs::path path = scratch() / "packaged";
        writeContent(path, kExtractedFiles, "1.0.0.1");
        return path;
    }();
    return folder;
}

// From the boot to the end of the extraction ("dot_2", the version check begins); with url:1 the
// packaged content is read through file:// requests, as where it is reachable only as a URL.
void BM_PacedExtraction(benchmark::State& state) {
    const fs::path& packaged = packagedContent();
    const fs::path data = scratch() / "extract" / "data";
    engine::Application::instance().setStreamingAssetsPath((state.range(0) ? "file://" : "") + packaged.string());
    quillmoor::AppConst::setHotUpdateUrl("");
    for (auto _ : state) {
        fs::remove_all(data);
        fs::create_directories(data);
        const auto began = Clock::now();
        Clock::time_point ended;
        bool sawExtraction = false;
        const bool ok = runBoot(
            data, false, [](CHotUpdate&) {},
            [&](CHotUpdate& hot) {
                sawExtraction = sawExtraction || hot.curState == CHotUpdate::HUS_解压资源;
                const bool done = sawExtraction && hot.curState != CHotUpdate::HUS_解压资源;
                if (done) ended = Clock::now();
                return done;
            });
        if (!ok || !fs::exists(data / "quillmoor/lua/module49/file4999.lua")) {
            state.SkipWithError("the extraction did not finish");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(ended - began).count());
    }
    state.counters["files/s"] = benchmark::Counter(kExtractedFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PacedExtraction)->ArgName("url")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CopyFolderBaseline(benchmark::State& state) {
    const fs::path& packaged = packagedContent();
    const fs::path out = scratch() / "cp";
    const std::string command = fmt::format("cp -r '{}' '{}'", packaged.string(), out.string());
    for (auto _ : state) {
        fs::remove_all(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.counters["files/s"] = benchmark::Counter(kExtractedFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CopyFolderBaseline)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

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
