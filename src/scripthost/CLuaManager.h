#pragma once
// Owner of the one Lua state in which the game scripts run, and the only way in which the shell
// calls the main script table. Calls into a table that is not there are skipped. It knows no other
// part of the shell: whoever starts it gives it the bindings and the script directory.
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class BindingRegistry;
}

namespace quillmoor {

class CLuaManager {
public:
    static CLuaManager& Inst();

    engine::LuaState* GetLuaState() const { return lua.get(); }

    // Builds the state with `bindings` registered in their order and `luaPath` (the script
    // directory) on the search path, runs "framework/luaMain.lua" and starts the main table.
    // Raises the entry file's error (engine::LuaError or another std::exception) to the caller.
    void InitStart(const engine::BindingRegistry& bindings, std::string luaPath);
    // The state alone, as InitStart builds it, without running the entry file: for tests of the
    // scripts, which require what they test.
    void OpenState(const engine::BindingRegistry& bindings, std::string luaPath);
    // Adds the folders given to AddSearchFolders, then the script directory given to InitStart,
    // to the state's search path (the script directory is searched first).
    void InitLuaPath();
    // Folders of development tools, searched after the script directory from the next start on.
    void AddSearchFolders(std::vector<std::string> folders);
    // Closes the state and forgets the main and audio tables, so that InitStart can start the
    // scripts afresh. Whatever else holds references into the state (components, tweens,
    // routines) must have let them go first: the caller tears those down.
    void Close();

    void Update();
    void OnConnectServer(int netState);
    void OnDisconnectServer(int netState);
    void OnUserDisconnectServer(int netState);
    void OnReconnectServer(int netState);
    void OnConnectException(const std::string& reason);
    void PlaySound(const std::string& name, bool force);
    void GameQuit();

    // Calls the global function of a dotted name with the array `args` as its one argument and
    // returns its first result as an array (a table; a single other value becomes a one-element
    // array). Unset when there is no such function (logged) and when it returns nothing.
    engine::LuaTable CallLuaFunction(const std::string& name, const engine::LuaTable& args);

    const engine::LuaTable& mainTable() const { return luaMainTable; }
    const engine::LuaTable& audioManager() const { return luaAudioMgr; }

    // Tests start several shells in one process; a real process starts one.
    static void resetForTests();

private:
    CLuaManager() = default;
    static std::unique_ptr<CLuaManager>& instanceSlot();

    std::unique_ptr<engine::LuaState> lua;
    std::string luaPath_;
    std::vector<std::string> searchFolders_;
    engine::LuaTable luaMainTable;
    engine::LuaTable luaAudioMgr;
};

}  // namespace quillmoor
