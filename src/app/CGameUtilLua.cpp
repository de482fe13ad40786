// What scripts see of CGameUtil: static functions and read-only paths.
#include "app/CGameUtil.h"
#include "app/CGameUtilLua.h"
#include "engine/base/TextDictionary.h"
#include "engine/lua/ClassBinder.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/bindings/UiBindings.h"
#include "engine/scene/GameObject.h"
#include "engine/web/WebRequest.h"

namespace quillmoor {

void registerCGameUtil(engine::LuaState& lua) {
    engine::ClassBinder<CGameUtil>(lua, "CGameUtil")
        .constructor<>()
        .staticProperty("DataPath", &CGameUtil::DataPath)
        .staticProperty("AbOriginPath", &CGameUtil::AbOriginPath)
        .staticProperty("LuaPath", &CGameUtil::LuaPath)
        .staticFunction("AppContentPath", &CGameUtil::AppContentPath)
        .staticFunction("BehaviacExportedFilePath", &CGameUtil::BehaviacExportedFilePath)
        .staticFunction("GetFileText", &CGameUtil::GetFileText)
        .staticFunction("GetLocalVersion", &CGameUtil::GetLocalVersion)
        .staticFunction("Md5file", &CGameUtil::Md5file)
        .staticFunction("LenOfFile", &CGameUtil::LenOfFile)
        .staticFunction("Md5", &CGameUtil::Md5)
        .staticFunction("HashToMD5Hex", &CGameUtil::HashToMD5Hex)
        .staticFunction("StringToByteArray", &CGameUtil::StringToByteArray)
        .staticFunction("StartLoadResByAsync", &CGameUtil::StartLoadResByAsync)
        .staticFunction("DowloadGlobalCfg", &CGameUtil::DowloadGlobalCfg)
        .staticFunction("CorvelEvent", &CGameUtil::CorvelEvent)
        .staticProperty("IsWifi", &CGameUtil::IsWifi)
        .staticProperty("NetAvailable", &CGameUtil::NetAvailable)
        .staticFunction("GetPlatform", &CGameUtil::GetPlatform)
        .staticFunction("DeviceID", &CGameUtil::DeviceID)
        .staticFunction("GetTimeStamp", [] { return CGameUtil::GetTimeStamp(); })
        .staticFunction("GetClientIP", &CGameUtil::GetClientIP)
        // Any value may come in: what is not a scene object gives nil.
        .rawFunction("ObjToGameObject", [](lua_State* L) -> int {
            using Value = engine::LuaValue<engine::GameObject*>;
            if (lua_gettop(L) >= 1 && !lua_isnil(L, 1) && Value::test(L, 1)) {
                engine::GameObject* object = nullptr;
                try {
                    object = Value::check(L, 1);
                } catch (const std::exception&) {
                    object = nullptr;  // a destroyed object
                }
                Value::push(L, object);
            } else {
                lua_pushnil(L);
            }
            return 1;
        })
        .staticFunction("CallMethod", &CGameUtil::CallMethod)
        // The script shares ownership of the new sprite.
        .staticFunction("TransToSprite", [](const std::shared_ptr<engine::Texture2D>& texture) {
            return engine::ScriptOwned<engine::Sprite>{CGameUtil::TransToSprite(texture)};
        })
        .staticFunction("IsTouchOnUI", &CGameUtil::IsTouchOnUI)
        .staticFunction("MergeLayer", &CGameUtil::MergeLayer)
        .staticFunction("Reflect", &CGameUtil::Reflect)
        .staticFunction("ToLong", &CGameUtil::ToLong)
        .staticFunction("SetLayerCollision", &CGameUtil::SetLayerCollision)
        .staticFunction("GetProjectParamsMD5", &CGameUtil::GetProjectParamsMD5)
        .staticFunction("CallNativeFunction", &CGameUtil::CallNativeFunction)
        .staticFunction("CallNativeFunction2", &CGameUtil::CallNativeFunction2)
        .staticFunction("NativeShake", &CGameUtil::NativeShake)
        .staticFunction("GetIPhoneNotchScreenHeight", &CGameUtil::GetIPhoneNotchScreenHeight)
        .staticFunction("GoToFacebook", &CGameUtil::GoToFacebook)
        .staticFunction("ShowSDKLoginUI", &CGameUtil::ShowSDKLoginUI)
        .staticFunction("NativeJumpBrowser", &CGameUtil::NativeJumpBrowser)
        .staticFunction("GetGaId", &CGameUtil::GetGaId)
        .staticFunction("GetAppsflyerId", &CGameUtil::GetAppsflyerId)
        .staticFunction("GetSystemLanguage", &CGameUtil::GetSystemLanguage)
        .staticFunction("GetWWW", &CGameUtil::GetWWW);
}

}  // namespace quillmoor
