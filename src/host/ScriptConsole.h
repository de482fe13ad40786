#pragma once
// The terminal as a desktop console for the game's state: whole lines typed on standard input,
// taken without ever blocking the frame loop. Lines starting with ":" are commands for the
// program; any other line is Lua, run in the state with its results printed.
#include <string>
#include <vector>

namespace engine {
class LuaState;
}

namespace quillmoor {

class ScriptConsole {
public:
    explicit ScriptConsole(int fd = 0) : fd_(fd) {}

    // The whole lines that arrived since the last call, without their line ends.
    std::vector<std::string> takeLines();
    bool closed() const { return closed_; }

    // Runs `line` in `lua` as an expression when it is one (its values are printed, as by
    // print), else as a statement; a compile or run error is printed, never raised.
    static void runLua(engine::LuaState& lua, const std::string& line);

private:
    int fd_;
    bool closed_ = false;
    std::string pending_;  // a line's start, its end not yet typed
};

}  // namespace quillmoor
