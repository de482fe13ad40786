#pragma once
// Static utilities for the shell and the scripts: where the content lives, small file, text and
// digest helpers, and the starters of the application object's jobs.
#include "app/StoragePaths.h"
#include "engine/base/Math.h"
#include "engine/lua/LuaRef.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Object;
class Sprite;
class Texture2D;
class TextDictionary;
class WebRequest;
}

namespace quillmoor {

class CGameUtil {
public:
    // The storage paths (see StoragePaths); AbOriginPath, the folder the scripts read bundles
    // from, is DataPath but under `quillmoor dev`.
    static std::string DataPath() { return StoragePaths::DataPath(); }
    static std::string AbOriginPath() { return StoragePaths::ContentPath(); }
    static std::string LuaPath() { return StoragePaths::LuaPath(); }
    static std::string AppContentPath() { return StoragePaths::AppContentPath(); }
    static std::string BehaviacExportedFilePath() { return StoragePaths::BehaviacExportedFilePath(); }

    static std::string GetFileText(const std::string& path);
    static std::string GetLocalVersion() { return GetFileText(AbOriginPath() + "version.txt"); }
    static std::string Md5file(const std::string& file);
    static int64_t LenOfFile(const std::string& file);
    static std::string Md5(std::string_view source);
    static std::string HashToMD5Hex(std::string_view sourceStr) { return Md5(sourceStr); }
    // The UTF-8 bytes of the text; scripts receive them as a byte string.
    static std::string StringToByteArray(std::string_view str) { return std::string(str); }

    // Start the application object's jobs, so that they outlive the scene that asked for them.
    static void StartLoadResByAsync(const std::string& path, const engine::LuaFunction& luaFunc,
                                    const engine::LuaTable& lt);
    static void DowloadGlobalCfg(const std::string& url, const std::string& jsonData,
                                 const engine::TextDictionary& headers, const engine::LuaFunction& luaFunc);
    static void CorvelEvent(const std::string& url, const std::string& jsonData,
                            const engine::TextDictionary& headers);

    // Device facts, time, and scene and physics conveniences.
    // Whole seconds since 1970-01-01 00:00:00 UTC, the fraction cut off.
    static int32_t GetTimeStamp() { return GetTimeStamp(std::chrono::system_clock::now()); }
    static int32_t GetTimeStamp(std::chrono::system_clock::time_point now);
    static int32_t GetPlatform() { return 3; }
    static std::string DeviceID();
    static bool IsWifi();
    static bool NetAvailable();
    static std::string GetClientIP();
    // obj when it is a scene object, else null.
    static engine::GameObject* ObjToGameObject(engine::Object* obj);
    // Calls the script function module.func (every "(Clone)" removed from the name) with the
    // array args; its results as an array, unset when there is no such function.
    static engine::LuaTable CallMethod(const std::string& module, const std::string& func, const engine::LuaTable& args);
    // Bit (n & 31) for every layer number n; std::invalid_argument for an empty array.
    static int32_t MergeLayer(const std::vector<int32_t>& a);
    static engine::Vector3 Reflect(engine::Vector3 dir, engine::Vector3 normal) {
        return dir - normal * (2 * engine::Vector3::dot(dir, normal));
    }
    static int64_t ToLong(int64_t l) { return l; }
    // std::out_of_range for a layer outside 0..31.
    static void SetLayerCollision(int layer1, int layer2, bool isIgnore);
    // MD5 of luaParams, the shell's build parameters and the host's, as 32 lower-case hex digits.
    static std::string GetProjectParamsMD5(const std::string& luaParams);
    // A sprite over the whole texture, pivot at its bottom-left corner; std::invalid_argument for
    // no texture.
    static std::shared_ptr<engine::Sprite> TransToSprite(const std::shared_ptr<engine::Texture2D>& texture);
    // Whether the current touch (the held pointer) is over a UI element and, with go given,
    // whether go is the UI's selected object. False without a touch or a UI.
    static bool IsTouchOnUI(const engine::GameObject* go = nullptr);

    // Calls to the host activity (engine::HostCallError when the host lacks the class or method).
    static void CallNativeFunction(const std::string& className, const std::string& funcName, const std::string& param);
    static std::string CallNativeFunction2(const std::string& className, const std::string& funcName,
                                           const std::string& param);
    static void NativeShake(int t);
    static int32_t GetIPhoneNotchScreenHeight();
    static void GoToFacebook();
    static void ShowSDKLoginUI();
    static void NativeJumpBrowser(const std::string& url);
    static std::string GetGaId();
    static std::string GetAppsflyerId();
    // The platform's language number of this machine (no host call).
    static int32_t GetSystemLanguage();
    // A started request: a POST of jsonData's bytes when it is not empty, else a GET.
    static std::shared_ptr<engine::WebRequest> GetWWW(const std::string& url, const std::string& jsonData,
                                                      const engine::TextDictionary& headers);
};

}  // namespace quillmoor
