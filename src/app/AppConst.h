#pragma once
// Build settings of the shell. The four flags are fixed: the shell always runs the content hot
// update and always loads scripts as loose source files.
#include <string>

namespace quillmoor {

struct AppConst {
    static constexpr bool DebugMode = false;
    static constexpr bool UpdateMode = true;
    static constexpr bool LuaByteMode = false;
    static constexpr bool LuaBundleMode = false;
    static constexpr int GameFrameRate = 45;
    static constexpr const char* AppName = "quillmoor";

    // Full URL of the update-control file on the update server: a deployment setting
    // (`quillmoor run --update-url`), with the address of the release server as default.
    static const std::string& HotUpdateUrl();
    static void setHotUpdateUrl(std::string url);
    static constexpr const char* DefaultHotUpdateUrl = "https://update.quillmoor.example/update_control.txt";
};

}  // namespace quillmoor
