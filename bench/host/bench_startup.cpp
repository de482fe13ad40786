// Start-up, as whole processes: `quillmoor run --headless --no-pacing --frames 1 --no-hot-update`
// on a prepared data folder (the demo content, or an entry file that does nothing), beside a
// program that only creates a LuaJIT state and an empty program linked to the same libraries as
// quillmoor (what loading those libraries alone costs).
// StartupSideBySide runs the three in turn in every iteration and reports quillmoor's time
// against each; the goal is quillmoor at most 1.25x the empty linked program.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Scratch data folders, removed when the program ends: the staged demo content, and a content
// folder whose entry file only defines luaMain (the shell's own start, without the demo's work).
struct DataFolders {
    fs::path root = fs::temp_directory_path() / fmt::format("quillmoor-bench-startup-{}", ::getpid());
    std::string demo = (root / "demo").string(), minimal = (root / "minimal").string();
    DataFolders() {
        const std::string stage = fmt::format("'{}/tools/stage-demo.sh' '{}' '{}'", QM_SOURCE_DIR, demo, QM_DEMO_CONTENT);
        if (std::system(stage.c_str()) != 0) throw std::runtime_error("cannot stage the demo content");
        const fs::path entry = fs::path(minimal) / "quillmoor/lua/framework/luaMain.lua";
        fs::create_directories(entry.parent_path());
        std::ofstream(entry) << "luaMain = {}\n";
    }
    ~DataFolders() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const DataFolders& dataFolders() {
    static DataFolders folders;
    return folders;
}

std::vector<std::string> quillmoorRun(bool demo) {
    const DataFolders& data = dataFolders();
    return {QM_PROGRAM,        "run",      "--headless",
            "--no-pacing",     "--frames", "1",
            "--no-hot-update", "--data",   demo ? data.demo : data.minimal};
}

struct RunTimes {
    double wall = 0;  // seconds from spawning the program to its exit
    double cpu = 0;   // seconds of processor time it used (user and system), which other load on
                      // the machine disturbs much less than the wall time
};

// One run of the program; its output goes nowhere.
RunTimes runOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + command[0]);
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0) {
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(command[0] + " failed");
    auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return {seconds, toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime)};
}

void timeProgram(benchmark::State& state, const std::vector<std::string>& command) {
    runOnce(command);  // warm the page cache
    for (auto _ : state) state.SetIterationTime(runOnce(command).wall);
}

// Argument: 1 runs the demo content, 0 the minimal entry file.
void QuillmoorRun(benchmark::State& state) { timeProgram(state, quillmoorRun(state.range(0) != 0)); }
void BareLuaState(benchmark::State& state) { timeProgram(state, {QM_BARE_LUA_PROGRAM}); }
void EmptyLinkedProgram(benchmark::State& state) { timeProgram(state, {QM_EMPTY_PROGRAM}); }

void StartupSideBySide(benchmark::State& state) {
    const auto quillmoor = quillmoorRun(state.range(0) != 0);
    const std::vector<std::string> bare{QM_BARE_LUA_PROGRAM}, empty{QM_EMPTY_PROGRAM};
    RunTimes ours, lua, linked;
    for (auto _ : state) {
        const RunTimes q = runOnce(quillmoor), b = runOnce(bare), e = runOnce(empty);
        ours.wall += q.wall;
        ours.cpu += q.cpu;
        lua.wall += b.wall;
        linked.wall += e.wall;
        linked.cpu += e.cpu;
        state.SetIterationTime(q.wall);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["quillmoor_ms"] = ours.wall / n * 1e3;
    state.counters["bare_lua_ms"] = lua.wall / n * 1e3;
    state.counters["empty_linked_ms"] = linked.wall / n * 1e3;
    state.counters["x_bare_lua"] = ours.wall / lua.wall;
    state.counters["x_empty_linked"] = ours.wall / linked.wall;  // goal: at most 1.25
    state.counters["x_empty_linked_cpu"] = ours.cpu / linked.cpu;
}

BENCHMARK(QuillmoorRun)->ArgName("demo")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BareLuaState)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(EmptyLinkedProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(StartupSideBySide)
    ->ArgName("demo")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
