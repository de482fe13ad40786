// The per-frame call into the main script table through CLuaManager, beside the same call made
// with the bare C API (look the function up, push the table, protected call).
#include "app/ShellAssembly.h"
#include "engine/base/Application.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "scripthost/CLuaManager.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <filesystem>
#include <unistd.h>

namespace {

// Puts a stub luaMain script in a per-process temporary directory and starts the script host with
// that as its data path; teardown resets the manager before deleting the directory.
struct ScriptHost {
    ScriptHost() {
        engine::log::setConsoleLevel(engine::LogLevel::Error);
        dir = std::filesystem::temp_directory_path() / ("qm-bench-" + std::to_string(getpid()));
        // The empty update leaves the cost of the call itself to be measured.
        engine::files::writeAtomic((dir / "quillmoor/lua/framework/luaMain.lua").string(),
                                   "luaMain = {}\nfunction luaMain:update() end\n");
        engine::Application::instance().setPersistentDataPath(dir.string());
        quillmoor::startScriptHost();
    }
    ~ScriptHost() {
        quillmoor::CLuaManager::resetForTests();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

// Built on first use and shared by both benchmarks, so start-up runs once, before either timed
// loop.
ScriptHost& host() {
    static ScriptHost instance;
    return instance;
}

void UpdateThroughManager(benchmark::State& state) {
    auto& manager = quillmoor::CLuaManager::Inst();
    host();
    for (auto _ : state) manager.Update();
}
BENCHMARK(UpdateThroughManager);

void UpdateWithBareCApi(benchmark::State& state) {
    host();
    lua_State* L = quillmoor::CLuaManager::Inst().GetLuaState()->raw();
    lua_getglobal(L, "luaMain");
    // An absolute index still names the table once the function is pushed above it; -1 would not.
    const int table = lua_gettop(L);
    for (auto _ : state) {
        lua_getfield(L, table, "update");
        // The colon method expects the table as self, hence one argument.
        lua_pushvalue(L, table);
        // A failed call leaves one error message, popped to keep the stack level.
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
    lua_settop(L, table - 1);
}
BENCHMARK(UpdateWithBareCApi);

}  // namespace
