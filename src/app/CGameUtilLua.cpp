// What scripts see of CGameUtil: static functions and read-only paths.
#include "app/CGameUtil.h"
#include "app/CGameUtilLua.h"
#include "engine/base/TextDictionary.h"
#include "engine/lua/ClassBinder.h"

#include <optional>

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
        .staticFunction("StartLoadResByAsync", [](const std::string& path, const engine::LuaFunction& luaFunc,
                                                  std::optional<engine::LuaTable> lt) {
            CGameUtil::StartLoadResByAsync(path, luaFunc, lt.value_or(engine::LuaTable()));
        })
        .staticFunction("DowloadGlobalCfg", &CGameUtil::DowloadGlobalCfg)
        .staticFunction("CorvelEvent", &CGameUtil::CorvelEvent);
}

}  // namespace quillmoor
