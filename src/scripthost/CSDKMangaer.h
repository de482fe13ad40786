#pragma once
// Routes the host activity's text messages ("name|payload") to a function of the table that the
// scripts registered.
#include "engine/lua/LuaRef.h"

#include <string>

namespace quillmoor {

class CSDKMangaer {
public:
    static void Init(const engine::LuaTable& lt);
    static void ListenCallBack(const std::string& param);

    static const engine::LuaTable& luaTable() { return luaTable_(); }

private:
    static engine::LuaTable& luaTable_();
};

}  // namespace quillmoor
