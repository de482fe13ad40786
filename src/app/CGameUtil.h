#pragma once
// Static utilities for the shell and the scripts: where the content lives, small file, text and
// digest helpers, and the starters of the application object's jobs.
#include "engine/lua/LuaRef.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class TextDictionary;
}

namespace quillmoor {

class CGameUtil {
public:
    // The content folder in the writable data directory; ends with "/".
    static std::string DataPath();
    // The same folder under the name the scripts use for bundles.
    static std::string AbOriginPath() { return DataPath(); }
    // The script directory; no trailing "/".
    static std::string LuaPath();
    // The packaged content directory (a URL into the package on Android); ends with "/".
    static std::string AppContentPath();
    static std::string BehaviacExportedFilePath() { return DataPath() + "behaviac/exported"; }

    static std::string GetFileText(const std::string& path);
    static std::string GetLocalVersion() { return GetFileText(DataPath() + "version.txt"); }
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
};

}  // namespace quillmoor
