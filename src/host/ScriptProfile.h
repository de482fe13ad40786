#pragma once
// Samples the scripts with LuaJIT's own profiler and writes folded stacks ("root;caller;callee
// count" a line), the input of flame-graph tools. The samples of every state it was attached to
// add up, so a run whose scripts restarted gives one profile.
#include <map>
#include <string>

namespace engine {
class LuaState;
}

namespace quillmoor {

class ScriptProfile {
public:
    // Starts sampling `lua` (and stops sampling any state attached before).
    void attach(engine::LuaState& lua);
    bool attachedTo(const engine::LuaState& lua) const { return attached_ == &lua; }
    // Stops sampling and keeps what was sampled; call it before the state closes.
    void detach();
    // Writes the stacks sampled so far, heaviest first; false after a logged failure.
    bool write(const std::string& file) const;

private:
    const engine::LuaState* attached_ = nullptr;
    int stopRef_ = -2;  // registry reference of the function that stops the profiler
    std::map<std::string, long long> stacks_;
};

}  // namespace quillmoor
