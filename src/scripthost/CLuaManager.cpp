#include "scripthost/CLuaManager.h"

#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaLooper.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <lua.hpp>

extern "C" int luaopen_cjson(lua_State* L);

namespace quillmoor {

// The state stays open until the process ends, as the shell never tears it down: closing it at
// exit would only run finalizers and free what the exit frees anyway (a tenth of a minimal run's
// start-up). Builds with a leak checker close it, because the checker cannot see into Lua's own
// memory and would report whatever only Lua refers to as leaked.
std::unique_ptr<CLuaManager>& CLuaManager::instanceSlot() {
#ifdef QM_LEAK_CHECKED
    static std::unique_ptr<CLuaManager> instance;
    return instance;
#else
    static auto* instance = new std::unique_ptr<CLuaManager>();  // never destroyed
    return *instance;
#endif
}

CLuaManager& CLuaManager::Inst() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new CLuaManager());
    return *slot;
}

void CLuaManager::resetForTests() { instanceSlot().reset(); }

void CLuaManager::OpenState(const engine::BindingRegistry& bindings, std::string luaPath) {
    lua = std::make_unique<engine::LuaState>();
    lua->preloadModule("cjson", luaopen_cjson);
    luaPath_ = std::move(luaPath);
    InitLuaPath();
    bindings.registerAll(*lua);
    lua->start();

    if (auto* engine = engine::Engine::current()) {
        auto& scene = engine->scene();
        if (scene.findIncludingInactive("~LuaLooper") == nullptr) {
            auto* looper = engine::GameObject::create(scene, "~LuaLooper");
            looper->addComponent<engine::LuaLooper>(*lua);
            scene.dontDestroyOnLoad(looper);
        }
    }
}

void CLuaManager::InitStart(const engine::BindingRegistry& bindings, std::string luaPath) {
    OpenState(bindings, std::move(luaPath));
    lua->doFile("framework/luaMain.lua");

    luaMainTable = lua->globalTable("luaMain");
    if (!luaMainTable.isSet()) {
        engine::log::error("luaMainTable is nil");
        return;
    }
    engine::callMethod(luaMainTable, "start");
    if (auto getAudioManager = luaMainTable.getFunction("getAudioManager"); getAudioManager.isSet()) {
        // A plain call: the table is not passed. A first result that is no table leaves the audio
        // manager unset (and says so), as nil does.
        lua_State* L = lua->raw();
        const int top = lua_gettop(L);
        getAudioManager.push(L);
        engine::LuaState::protectedCall(L, 0, 1);
        luaAudioMgr = engine::LuaTable::fromStack(L, -1);
        if (!luaAudioMgr.isSet() && !lua_isnil(L, -1))
            engine::log::error("getAudioManager returned a {}, not a table: no audio manager", luaL_typename(L, -1));
        lua_settop(L, top);
    }
}

void CLuaManager::InitLuaPath() {
    for (const auto& folder : searchFolders_) lua->addSearchPath(folder);
    lua->addSearchPath(luaPath_);
}

void CLuaManager::AddSearchFolders(std::vector<std::string> folders) {
    searchFolders_.insert(searchFolders_.end(), std::make_move_iterator(folders.begin()),
                          std::make_move_iterator(folders.end()));
}

void CLuaManager::Close() {
    luaAudioMgr = {};
    luaMainTable = {};
    lua.reset();
}

void CLuaManager::Update() { engine::callMethod(luaMainTable, "update"); }
void CLuaManager::OnConnectServer(int netState) { engine::callMethod(luaMainTable, "onConnectServer", netState); }
void CLuaManager::OnDisconnectServer(int netState) {
    engine::callMethod(luaMainTable, "onDisconnectServer", netState);
}
void CLuaManager::OnUserDisconnectServer(int netState) {
    engine::callMethod(luaMainTable, "onUserDisconnectServer", netState);
}
void CLuaManager::OnReconnectServer(int netState) {
    engine::callMethod(luaMainTable, "OnReconnectServer", netState);
}
void CLuaManager::OnConnectException(const std::string& reason) {
    engine::callMethod(luaMainTable, "OnConnectException", reason);
}
void CLuaManager::PlaySound(const std::string& name, bool force) {
    engine::callMethod(luaAudioMgr, "playSound", name, force);
}
void CLuaManager::GameQuit() { engine::callMethod(luaMainTable, "onApplicationQuit"); }

engine::LuaTable CLuaManager::CallLuaFunction(const std::string& name, const engine::LuaTable& args) {
    if (!lua) return {};
    engine::LuaFunction function = lua->findFunction(name);
    if (!function.isSet()) {
        engine::log::error("Lua function {0} not exists", name);
        return {};
    }
    return function.callReturningArray(args);
}

}  // namespace quillmoor
