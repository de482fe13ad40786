/*
 * Runs the application object through its life. awake registers the instance and goes through Init
 * to StartFramework, which starts the script host and sets isInitFramework; update does nothing
 * until that flag is set. The jobs are coroutines that suspend until their request has finished,
 * and two of them then call back into Lua. Calls into the scripts during frames, messages, quit
 * and jobs go through reportingScriptErrors, so an exception is logged under the job's name and
 * goes no further.
 */
#include "app/CMain.h"

#include "app/AppConst.h"
#include "app/ShellAssembly.h"
#include "engine/assets/AssetBundle.h"
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/base/TextDictionary.h"
#include "engine/lua/LuaError.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/web/WebRequest.h"
#include "net/CNetworkManager.h"
#include "scripthost/CLuaManager.h"
#include "scripthost/CSDKMangaer.h"

namespace quillmoor {
namespace {

// A script error inside a job abandons that job's callback only.
template <class F>
void reportingScriptErrors(const char* job, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        engine::log::error("{}: {}", job, e.what());
    }
}

// Sends a POST even for empty jsonData, where CGameUtil::GetWWW makes a GET. The request is
// already under way when it is returned, so callers only await it.
std::shared_ptr<engine::WebRequest> postJson(const std::string& url, const std::string& jsonData,
                                             const engine::TextDictionary& headers) {
    std::vector<std::pair<std::string, std::string>> requestHeaders(headers.entries().begin(),
                                                                    headers.entries().end());
    auto request = engine::WebRequest::post(url, jsonData, requestHeaders);
    request->send();
    return request;
}

}  // namespace

CMain::~CMain() {
    // A later CMain may have registered itself in awake; its pointer must survive the destruction
    // of this one.
    if (_instance == this) _instance = nullptr;
}

void CMain::awake() {
    auto& app = engine::Application::instance();
    app.setMultiTouchEnabled(false);
    // Set before Init, because Init goes on to start the script host and Inst() should answer by
    // then.
    _instance = this;
    Init();
}

void CMain::Init(const std::string&) {
    auto& app = engine::Application::instance();
    gameObject()->scene().dontDestroyOnLoad(gameObject());
    app.setSleepTimeout(engine::Application::kNeverSleep);
    if (auto* engine = engine::Engine::current()) engine->time().setTargetFrameRate(AppConst::GameFrameRate);
    StartFramework();
}

void CMain::StartFramework() {
    if (auto* screen = hotUpdateObj.get()) screen->setActive(false);
    try {
        startScriptHost();
    } catch (const std::exception& e) {
        // The scripts never run this process: no frame calls them afterwards.
        engine::log::error("script host failed to start: {}", e.what());
        return;
    }
    isInitFramework = true;
}

void CMain::start() { engine::Application::instance().setRunInBackground(true); }

void CMain::update() {
    if (!isInitFramework) return;
    // The scripts' frame logic runs before the frame's network events are delivered.
    reportingScriptErrors("luaMain.update", [] { CLuaManager::Inst().Update(); });
    reportingScriptErrors("network events", [] { CNetworkManager::Inst().Update(); });
}

void CMain::onApplicationQuit() {
    reportingScriptErrors("luaMain.onApplicationQuit", [] { CLuaManager::Inst().GameQuit(); });
}

void CMain::AndroidCallLua(const std::string& param) {
    reportingScriptErrors("AndroidCallLua", [&] { CSDKMangaer::ListenCallBack(param); });
}

bool CMain::receiveMessage(std::string_view method, std::string_view argument) {
    if (method != "AndroidCallLua") return false;
    // The result is true even when the callback throws, since AndroidCallLua logs the exception
    // and returns normally.
    AndroidCallLua(std::string(argument));
    return true;
}

// The parameters are taken by value so that they live in the coroutine's frame across the
// co_await; references could dangle once the caller has returned.
engine::Routine CMain::LoadResByAsync(std::string path, engine::LuaFunction luaFunc, engine::LuaTable lt) {
    auto request = engine::AssetBundle::loadFromFileAsync(path);
    co_await *request;
    reportingScriptErrors("LoadResByAsync", [&] {
        if (lt.isSet())
            luaFunc.call(lt, request);
        else
            luaFunc.call(request);
    });
}

engine::Routine CMain::DowloadGlobalCfg(std::string url, std::string jsonData, engine::TextDictionary headers,
                                        engine::LuaFunction luaFunc) {
    auto request = postJson(url, jsonData, headers);
    co_await *request;
    // On a request error the job ends here and luaFunc is not called.
    if (!request->error().empty()) co_return;
    reportingScriptErrors("DowloadGlobalCfg", [&] { luaFunc.call(request->text()); });
}

engine::Routine CMain::CorvelEvent(std::string url, std::string jsonData, engine::TextDictionary headers) {
    // Reply and error are both ignored; the local keeps the request referenced until it has
    // finished.
    auto request = postJson(url, jsonData, headers);
    co_await *request;
}

}  // namespace quillmoor
