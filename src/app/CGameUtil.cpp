/*
 * Static helpers that join script-facing calls to the engine, the device and the host activity.
 * Most forward to one service and only adapt arguments, results or errors on the way. The loading
 * and web routines need the application object to be running, while calls into Java go through the
 * host bridge or the host activity. Little state is kept here: layer collisions, routines and
 * requests live in the objects that the calls reach.
 */
#include "app/CGameUtil.h"

#include "app/AppConst.h"
#include "app/CMain.h"
#include "engine/base/Application.h"
#include "engine/base/ExactTextError.h"
#include "engine/base/Files.h"
#include "engine/base/Md5.h"
#include "engine/base/Log.h"
#include "engine/base/PhysicsSettings.h"
#include "engine/base/TextDictionary.h"
#include "engine/java/HostBridge.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/web/WebRequest.h"
#include "platform/DeviceFacts.h"
#include "platform/HostActivity.h"
#include "platform/SystemLanguage.h"
#include "scripthost/CLuaManager.h"

#include <stdexcept>

namespace quillmoor {
namespace {

// Turns a missing application object into an error that names the calling operation, so the
// routine starters below can use the reference without a null check of their own.
CMain& runningApplication(const char* operation) {
    CMain* main = CMain::Inst();
    if (main == nullptr)
        throw std::runtime_error(std::string("CGameUtil.") + operation +
                                 ": the application object has not started yet");
    return *main;
}

constexpr const char* kVibratorClass = "com.example.zemandroidutils.ZemAndroidUtils";

}  // namespace

std::string CGameUtil::GetFileText(const std::string& path) { return engine::files::readText(path); }

std::string CGameUtil::Md5file(const std::string& file) {
    try {
        return engine::md5HexOfFile(file);
    } catch (const std::exception& e) {
        // Any standard exception from reading or hashing leaves as this one type, with the
        // original message kept after the fixed prefix.
        throw engine::ExactTextError(std::string("md5file() fail, error:") + e.what());
    }
}

int64_t CGameUtil::LenOfFile(const std::string& file) { return static_cast<int64_t>(engine::files::fileSize(file)); }

std::string CGameUtil::Md5(std::string_view source) { return engine::md5Hex(source); }

void CGameUtil::StartLoadResByAsync(const std::string& path, const engine::LuaFunction& luaFunc,
                                    const engine::LuaTable& lt) {
    CMain& main = runningApplication("StartLoadResByAsync");
    // The application object both creates the routine and starts it, which is why the lookup comes
    // first: without a running application this throws before any routine exists.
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

int32_t CGameUtil::GetTimeStamp(std::chrono::system_clock::time_point now) {
    // The cast to seconds drops the fraction, so a time 12.9 seconds after the epoch gives 12.
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

std::string CGameUtil::DeviceID() { return DeviceFacts::deviceUniqueIdentifier(); }

bool CGameUtil::IsWifi() {
    return DeviceFacts::internetReachability() == NetworkReachability::ReachableViaLocalAreaNetwork;
}

// Any state except unreachable counts, so this also holds whenever IsWifi does.
bool CGameUtil::NetAvailable() { return DeviceFacts::internetReachability() != NetworkReachability::NotReachable; }

std::string CGameUtil::GetClientIP() { return DeviceFacts::clientIPv4(); }

// Gives null both for a null argument and for an object of another type, so callers must test the
// result.
engine::GameObject* CGameUtil::ObjToGameObject(engine::Object* obj) { return dynamic_cast<engine::GameObject*>(obj); }

engine::LuaTable CGameUtil::CallMethod(const std::string& module, const std::string& func, const engine::LuaTable& args) {
    // Objects copied from a template carry "(Clone)" in their names; the script tables do not.
    std::string name = module + "." + func;
    static constexpr std::string_view kClone = "(Clone)";
    // After an erase the search resumes at the same index, because the rest of the name has moved
    // down to it. "Panel(Clone)(Clone).Open" loses the marker at index 5 twice and becomes
    // "Panel.Open". The marker is removed from the function part as well as the module part.
    for (auto at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at)) name.erase(at, kClone.size());
    return CLuaManager::Inst().CallLuaFunction(name, args);
}

int32_t CGameUtil::MergeLayer(const std::vector<int32_t>& a) {
    if (a.empty()) throw std::invalid_argument("CGameUtil.MergeLayer: the array holds no layer number");
    uint32_t mask = 0;
    // Each number sets one bit, so {0, 3} gives 1 + 8 = 9 and duplicates change nothing. Only the
    // low five bits count, which keeps the shift below 32: 33 sets bit 1. The mask is built
    // unsigned because layer 31 uses the top bit, and the returned value is then negative.
    for (int32_t n : a) mask |= 1u << (static_cast<uint32_t>(n) & 31u);
    return static_cast<int32_t>(mask);
}

void CGameUtil::SetLayerCollision(int layer1, int layer2, bool isIgnore) {
    // Both layers are checked before the shared settings are touched, so a bad pair changes
    // nothing and the message shows both numbers.
    if (!engine::PhysicsSettings::valid(layer1) || !engine::PhysicsSettings::valid(layer2))
        throw std::out_of_range("CGameUtil.SetLayerCollision: layers are 0 to 31, got " + std::to_string(layer1) +
                                " and " + std::to_string(layer2));
    engine::PhysicsSettings::instance().ignoreLayerCollision(layer1, layer2, isIgnore);
}

std::string CGameUtil::GetProjectParamsMD5(const std::string& luaParams) {
    const std::string& appId = engine::Application::instance().identifier();
    const std::string shellParams =
        std::string(AppConst::UpdateMode ? "True" : "False") + "|" + AppConst::HotUpdateUrl() + "|" + appId;
    // The Java class is named by the application identifier, a dot and the activity's simple name,
    // so the identifier must match the package that holds the activity.
    const std::string hostParams = engine::HostBridge::current().callStaticString(
        appId + "." + HostActivity::simpleName(), "GetProjectParamsStr", "");
    engine::log::error("luaParams:" + luaParams);
    engine::log::error("projectParams:" + shellParams);
    // The digest covers script parameters, update flag, URL, identifier and host parameters, in
    // that order and joined by "|". Changing the order, a separator or the "True"/"False" spelling
    // changes the result for the same settings.
    return engine::md5Hex(luaParams + "|" + shellParams + "|" + hostParams);
}

void CGameUtil::CallNativeFunction(const std::string& className, const std::string& funcName, const std::string& param) {
    engine::HostBridge::current().callStatic(className, funcName, param);
}

std::string CGameUtil::CallNativeFunction2(const std::string& className, const std::string& funcName,
                                           const std::string& param) {
    // Differs from CallNativeFunction in handing back the string that the Java method returns.
    return engine::HostBridge::current().callStaticString(className, funcName, param);
}

// The bridge passes a string parameter, so the number travels as decimal text: 50 is sent as "50".
void CGameUtil::NativeShake(int t) { engine::HostBridge::current().callStatic(kVibratorClass, "SetVibrator", std::to_string(t)); }

int32_t CGameUtil::GetIPhoneNotchScreenHeight() {
    engine::log::info("GetIPhoneNotchScreenHeight");
    return HostActivity::callInt("getIPhoneNotchScreenHeight", "");
}

void CGameUtil::GoToFacebook() { HostActivity::call("facebookFanPage", ""); }
void CGameUtil::ShowSDKLoginUI() { HostActivity::call("showSdkLogin", ""); }
void CGameUtil::NativeJumpBrowser(const std::string& url) { HostActivity::call("NativeJumpBrowser", url); }
std::string CGameUtil::GetGaId() { return HostActivity::callString("getGaId", ""); }
std::string CGameUtil::GetAppsflyerId() { return HostActivity::callString("getAppsflyerId", ""); }

int32_t CGameUtil::GetSystemLanguage() { return static_cast<int32_t>(currentSystemLanguage()); }

std::shared_ptr<engine::WebRequest> CGameUtil::GetWWW(const std::string& url, const std::string& jsonData,
                                                      const engine::TextDictionary& headers) {
    const engine::WebHeaders requestHeaders(headers.entries().begin(), headers.entries().end());
    std::shared_ptr<engine::WebRequest> request;
    // The body decides the method: empty text makes a GET, anything else a POST. The GET factory
    // is given only the URL, so its headers are added one by one.
    if (jsonData.empty()) {
        request = engine::WebRequest::get(url);
        for (const auto& [name, value] : requestHeaders) request->setHeader(name, value);
    } else {
        request = engine::WebRequest::post(url, jsonData, requestHeaders);
    }
    // Sending comes last, once the headers are in place. The caller receives a request that has
    // already been sent and shares its ownership.
    request->send();
    return request;
}

std::shared_ptr<engine::Sprite> CGameUtil::TransToSprite(const std::shared_ptr<engine::Texture2D>& texture) {
    if (!texture) throw std::invalid_argument("CGameUtil.TransToSprite: a texture is required");
    // The sprite covers the full texture: one of 64 by 32 pixels gives the rectangle 0, 0, 64, 32.
    engine::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return engine::Sprite::create(texture, whole, {0, 0});
}

bool CGameUtil::IsTouchOnUI(const engine::GameObject* go) {
    engine::EventSystem* events = engine::EventSystem::current();
    // The event system is tested for null before it is used, and then the pointer must be both
    // held and over a UI object.
    if (!events || !events->input().pointerHeld() || !events->isPointerOverGameObject()) return false;
    // A null argument accepts any UI object. Otherwise the selected object must be this very one,
    // so a selected child of it does not count.
    return !go || events->currentSelectedGameObject() == go;
}

}  // namespace quillmoor
