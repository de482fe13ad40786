#include "app/CGameUtil.h"

#include "app/AppConst.h"
#include "app/CMain.h"
#include "engine/base/Application.h"
#include "engine/base/Files.h"
#include "engine/base/Md5.h"
#include "engine/base/TextDictionary.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace quillmoor {
namespace {

std::string appFolderName() {
    std::string name = AppConst::AppName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

CMain& runningApplication(const char* operation) {
    CMain* main = CMain::Inst();
    if (main == nullptr)
        throw std::runtime_error(std::string("CGameUtil.") + operation +
                                 ": the application object has not started yet");
    return *main;
}

}  // namespace

std::string CGameUtil::DataPath() {
    const auto& app = engine::Application::instance();
    if (app.isEditor() && app.platform() == engine::Platform::MacEditor) {
        // An editor run on macOS keeps the content next to the project's data folder.
        const std::string& data = app.dataPath();
        return data.substr(0, data.rfind('/') + 1) + "/" + appFolderName() + "/";
    }
    return app.persistentDataPath() + "/" + appFolderName() + "/";
}

std::string CGameUtil::LuaPath() {
    return engine::Application::instance().persistentDataPath() + "/" + appFolderName() + "/lua";
}

std::string CGameUtil::AppContentPath() {
    const auto& app = engine::Application::instance();
    switch (app.platform()) {
        case engine::Platform::Android: return "jar:file://" + app.dataPath() + "!/assets/";
        case engine::Platform::IPhone: return app.dataPath() + "/Raw/";
        default: return app.streamingAssetsPath() + "/";
    }
}

std::string CGameUtil::GetFileText(const std::string& path) { return engine::files::readText(path); }

std::string CGameUtil::Md5file(const std::string& file) {
    try {
        return engine::md5HexOfFile(file);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("md5file() fail, error:") + e.what());
    }
}

int64_t CGameUtil::LenOfFile(const std::string& file) { return static_cast<int64_t>(engine::files::fileSize(file)); }

std::string CGameUtil::Md5(std::string_view source) { return engine::md5Hex(source); }

void CGameUtil::StartLoadResByAsync(const std::string& path, const engine::LuaFunction& luaFunc,
                                    const engine::LuaTable& lt) {
    CMain& main = runningApplication("StartLoadResByAsync");
    main.startRoutine(main.LoadResByAsync(path, luaFunc, lt));
}

void CGameUtil::DowloadGlobalCfg(const std::string& url, const std::string& jsonData,
                                 const engine::TextDictionary& headers, const engine::LuaFunction& luaFunc) {
    CMain& main = runningApplication("DowloadGlobalCfg");
    main.startRoutine(main.DowloadGlobalCfg(url, jsonData, headers, luaFunc));
}

void CGameUtil::CorvelEvent(const std::string& url, const std::string& jsonData,
                            const engine::TextDictionary& headers) {
    CMain& main = runningApplication("CorvelEvent");
    main.startRoutine(main.CorvelEvent(url, jsonData, headers));
}

}  // namespace quillmoor
