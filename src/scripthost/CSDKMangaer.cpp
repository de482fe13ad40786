/*
 * Keeps one script table for the process and dispatches text messages through it: Init stores the
 * table, and ListenCallBack looks up the named function there and calls it with the table first,
 * like a method.
 */
#include "scripthost/CSDKMangaer.h"

#include "engine/base/Log.h"

namespace quillmoor {

engine::LuaTable& CSDKMangaer::luaTable_() {
    static engine::LuaTable table;
    return table;
}

void CSDKMangaer::Init(const engine::LuaTable& lt) {
    luaTable_() = lt;
    engine::log::info("Pellam: SDKManagerInit....");
}

void CSDKMangaer::ListenCallBack(const std::string& param) {
    // The name is the text before the first "|"; the rest, "|" included, is the payload.
    const auto bar = param.find('|');
    // "a|b|c" gives name "a" and payload "b|c"; "a" alone gives an empty payload.
    const std::string name = param.substr(0, bar);
    const std::string payload = bar == std::string::npos ? std::string() : param.substr(bar + 1);

    const engine::LuaTable& table = luaTable_();
    engine::LuaFunction function = table.isSet() ? table.getFunction(name) : engine::LuaFunction();
    if (!function.isSet()) {
        engine::log::error("Pellam: luaFunction(" + name + ") is null");
        return;
    }
    function.call(table, payload);
}

}  // namespace quillmoor
