#pragma once
// The script surface written out from the classes bound in a state: every module, class and
// base, constructor, function (parameters, results, overloads), property (type, read-only or
// not), constant (its value) and callback kind. The state's bindings must have been made while
// ClassRegistry::recordReference was on, so that their members were described.
#include "engine/lua/ClassInfo.h"

#include <string>

namespace engine {

class LuaState;

// While alive, bindings describe their members for a reference (a game's run does not record them:
// it would be a tenth of binding's cost).
class RecordingReference {
public:
    RecordingReference() : before_(detail::ClassRegistry::recordReference) { detail::ClassRegistry::recordReference = true; }
    ~RecordingReference() { detail::ClassRegistry::recordReference = before_; }
    RecordingReference(const RecordingReference&) = delete;
    RecordingReference& operator=(const RecordingReference&) = delete;

private:
    bool before_;
};

enum class ApiFormat {
    Markdown,  // for reading
    LuaLs,     // annotations for the Lua language server: completion and type checks in editors
};

std::string writeApiReference(LuaState& state, ApiFormat format);

}  // namespace engine
