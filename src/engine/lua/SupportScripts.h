#pragma once
// The bridge's support library, embedded at build time from src/engine/lua/support/*.lua
// (the generated SupportScripts.cpp). Each script is preloaded as a module: "init.lua" is
// "bridge", any other "name.lua" is "bridge.name".
#include <string_view>
#include <vector>

namespace engine::detail {

struct SupportScript {
    std::string_view module;     // "bridge.int64"
    std::string_view chunkName;  // "bridge/int64.lua", as tracebacks show it
    std::string_view source;
};

const std::vector<SupportScript>& supportScripts();

}  // namespace engine::detail
