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

// Scripts see each entry the way it is bound here: a staticProperty is read without parentheses,
// as CGameUtil.DataPath or CGameUtil.IsWifi, while a staticFunction has to be called, as
// CGameUtil.AppContentPath(). Moving an entry from one kind to the other therefore breaks the
// scripts that use it, even though the C++ side stays the same.
void registerCGameUtil(engine::LuaState& lua) {
    // The names in braces follow the order of the C++ parameters. GetTimeStamp goes through a
    // lambda because it is overloaded: its bare address would be ambiguous, and the lambda picks
    // the overload without parameters, which reads the clock.
    engine::ClassBinder<CGameUtil>(lua, "CGameUtil")
        .constructor<>()
        .staticProperty("DataPath", &CGameUtil::DataPath)
        .staticProperty("AbOriginPath", &CGameUtil::AbOriginPath)
        .staticProperty("LuaPath", &CGameUtil::LuaPath)
        .staticFunction("AppContentPath", &CGameUtil::AppContentPath)
        .staticFunction("BehaviacExportedFilePath", &CGameUtil::BehaviacExportedFilePath)
        .staticFunction("GetFileText", &CGameUtil::GetFileText, {"path"})
        .staticFunction("GetLocalVersion", &CGameUtil::GetLocalVersion)
        .staticFunction("Md5file", &CGameUtil::Md5file, {"file"})
        .staticFunction("LenOfFile", &CGameUtil::LenOfFile, {"file"})
        .staticFunction("Md5", &CGameUtil::Md5, {"source"})
        .staticFunction("HashToMD5Hex", &CGameUtil::HashToMD5Hex, {"sourceStr"})
        .staticFunction("StringToByteArray", &CGameUtil::StringToByteArray, {"str"})
        .staticFunction("StartLoadResByAsync", &CGameUtil::StartLoadResByAsync, {"path", "luaFunc", "lt"})
        .staticFunction("DowloadGlobalCfg", &CGameUtil::DowloadGlobalCfg, {"url", "jsonData", "headers", "luaFunc"})
        .staticFunction("CorvelEvent", &CGameUtil::CorvelEvent, {"url", "jsonData", "headers"})
        .staticProperty("IsWifi", &CGameUtil::IsWifi)
        .staticProperty("NetAvailable", &CGameUtil::NetAvailable)
        .staticFunction("GetPlatform", &CGameUtil::GetPlatform)
        .staticFunction("DeviceID", &CGameUtil::DeviceID)
        .staticFunction("GetTimeStamp", [] { return CGameUtil::GetTimeStamp(); })
        .staticFunction("GetClientIP", &CGameUtil::GetClientIP)
        // Any value may come in: what is not a scene object gives nil.
        .rawFunction("ObjToGameObject", [](lua_State* L) -> int {
            using Value = engine::LuaValue<engine::GameObject*>;
            // A raw function gets the Lua stack just as the script filled it, so the count is
            // tested before index 1 is looked at. The tests run left to right and stop at the
            // first that fails: a call without arguments ends at lua_gettop, ObjToGameObject(nil)
            // at lua_isnil, and a value of another type at Value::test.
            if (lua_gettop(L) >= 1 && !lua_isnil(L, 1) && Value::test(L, 1)) {
                engine::GameObject* object = nullptr;
                try {
                    // The check can still throw for a value that passed the test. Catching it here
                    // keeps the exception from reaching the script, which gets a result instead of
                    // an error.
                    object = Value::check(L, 1);
                } catch (const std::exception&) {
                    object = nullptr;  // a destroyed object
                }
                Value::push(L, object);
            } else {
                lua_pushnil(L);
            }
            // Lua takes the number of results from this return value. Each branch pushes one
            // value, so the script receives one result even when nothing was passed in.
            return 1;
        })
        .staticFunction("CallMethod", &CGameUtil::CallMethod, {"module", "func", "args"})
        // The script shares ownership of the new sprite.
        .staticFunction("TransToSprite",
                        [](const std::shared_ptr<engine::Texture2D>& texture) {
                            // The lambda is there to change the result type, since
                            // CGameUtil::TransToSprite returns a plain shared_ptr. For a missing
                            // texture that call throws std::invalid_argument before a wrapper is
                            // made.
                            return engine::ScriptOwned<engine::Sprite>{CGameUtil::TransToSprite(texture)};
                        },
                        {"texture"})
        .staticFunction("IsTouchOnUI", &CGameUtil::IsTouchOnUI, {"go"})
        .staticFunction("MergeLayer", &CGameUtil::MergeLayer, {"a"})
        .staticFunction("Reflect", &CGameUtil::Reflect, {"dir", "normal"})
        .staticFunction("ToLong", &CGameUtil::ToLong, {"l"})
        .staticFunction("SetLayerCollision", &CGameUtil::SetLayerCollision, {"layer1", "layer2", "isIgnore"})
        .staticFunction("GetProjectParamsMD5", &CGameUtil::GetProjectParamsMD5, {"luaParams"})
        .staticFunction("CallNativeFunction", &CGameUtil::CallNativeFunction, {"className", "funcName", "param"})
        .staticFunction("CallNativeFunction2", &CGameUtil::CallNativeFunction2, {"className", "funcName", "param"})
        .staticFunction("NativeShake", &CGameUtil::NativeShake, {"t"})
        .staticFunction("GetIPhoneNotchScreenHeight", &CGameUtil::GetIPhoneNotchScreenHeight)
        .staticFunction("GoToFacebook", &CGameUtil::GoToFacebook)
        .staticFunction("ShowSDKLoginUI", &CGameUtil::ShowSDKLoginUI)
        .staticFunction("NativeJumpBrowser", &CGameUtil::NativeJumpBrowser, {"url"})
        .staticFunction("GetGaId", &CGameUtil::GetGaId)
        .staticFunction("GetAppsflyerId", &CGameUtil::GetAppsflyerId)
        .staticFunction("GetSystemLanguage", &CGameUtil::GetSystemLanguage)
        .staticFunction("GetWWW", &CGameUtil::GetWWW, {"url", "jsonData", "headers"});
}

}  // namespace quillmoor
