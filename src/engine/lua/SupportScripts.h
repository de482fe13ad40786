#pragma once
// The bridge's support library, embedded at build time from src/engine/lua/support/*.lua
// (the generated SupportScripts.cpp). Each script is preloaded as a module: "init.lua" is
// "bridge", any other "name.lua" is "bridge.name". Its bytecode is loaded (no parse at start);
// the source serves when the LuaJIT in use refuses bytecode of the build's.
#include <string_view>
#include <vector>

namespace engine::detail {

struct SupportScript {
    std::string_view module;     // "bridge.int64"
    std::string_view chunkName;  // "bridge/int64.lua", as tracebacks show it
    std::string_view source;
    std::string_view bytecode;   // the source compiled by the build's LuaJIT, line information kept
};

const std::vector<SupportScript>& supportScripts();

}  // namespace engine::detail
