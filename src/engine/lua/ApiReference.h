#pragma once
// The script surface written out from the classes bound in a state: every module, class and
// base, constructor, function (parameters, results, overloads), property (type, read-only or
// not), constant (its value) and callback kind. The state's bindings must have been made while
// ClassRegistry::recordReference was on, so that their members were described.
#include <string>

namespace engine {

class LuaState;

enum class ApiFormat {
    Markdown,  // for reading
    LuaLs,     // annotations for the Lua language server: completion and type checks in editors
};

std::string writeApiReference(LuaState& state, ApiFormat format);

}  // namespace engine
