#pragma once
// Notices every script error of the process where it is raised (each LuaError), whoever catches
// and logs it later, so that a run can react to the first one. Main thread only, like the Lua
// state.
#include <functional>

namespace engine {

class ScriptErrors {
public:
    // Called once for every script error from now on; an empty function stops the calls.
    static void setListener(std::function<void()> listener);
    static void noticed();
};

}  // namespace engine
