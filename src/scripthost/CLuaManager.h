#pragma once
// Owner of the one Lua state in which the game scripts run, and the only way in which the shell
// calls the main script table. Calls into a table that is not there are skipped.
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"

#include <memory>
#include <string>

namespace quillmoor {

class CLuaManager {
public:
    static CLuaManager& Inst();

    engine::LuaState* GetLuaState() const { return lua.get(); }

    // Builds the state, runs "framework/luaMain.lua" and starts the main table. Raises the
    // entry file's error (engine::LuaError or another std::exception) to the caller.
    void InitStart();
    void InitLuaPath();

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
    engine::LuaTable luaMainTable;
    engine::LuaTable luaAudioMgr;
};

}  // namespace quillmoor
