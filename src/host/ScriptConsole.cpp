/*
 * Collects typed lines without waiting for input and runs Lua text in the game's state. takeLines
 * keeps an unfinished line in pending_ between calls, while runLua tries the text first as an
 * expression and then as a statement. Each way out of runLua restores the Lua stack to the height
 * it had on entry.
 */
#include "host/ScriptConsole.h"

#include "engine/lua/LuaState.h"

#include <lua.hpp>

#include <cstdio>

#include <poll.h>
#include <unistd.h>

namespace quillmoor {

std::vector<std::string> ScriptConsole::takeLines() {
    std::vector<std::string> lines;
    // Read only what poll says is there: the descriptor stays blocking for whoever shares it.
    pollfd ready{fd_, POLLIN, 0};
    // A timeout of 0 makes poll return at once. A read error counts as the end of input, just like
    // a length of 0.
    while (!closed_ && ::poll(&ready, 1, 0) > 0) {
        char chunk[4096];
        const ssize_t length = ::read(fd_, chunk, sizeof chunk);
        if (length <= 0) {
            closed_ = true;  // end of input: the program runs on without a console
            break;
        }
        pending_.append(chunk, static_cast<size_t>(length));
    }
    // With "a\r\nb" pending, "a" is handed out and "b" waits for its line end.
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pending_.erase(0, end + 1);
    }
    // A last line without a line end would otherwise be lost; clearing it keeps the next call from
    // returning it again.
    if (closed_ && !pending_.empty()) {
        lines.push_back(pending_);
        pending_.clear();
    }
    return lines;
}

void ScriptConsole::runLua(engine::LuaState& lua, const std::string& line) {
    lua_State* L = lua.raw();
    const int top = lua_gettop(L);
    // "1 + 2" compiles as "return 1 + 2", but "x = 1" does not, so its error message is popped and
    // the plain text is compiled instead.
    const std::string expression = "return " + line;
    if (luaL_loadbuffer(L, expression.data(), expression.size(), "=console") != 0) {
        lua_pop(L, 1);
        if (luaL_loadbuffer(L, line.data(), line.size(), "=console") != 0) {
            std::printf("error: %s\n", lua_tostring(L, -1));
            std::fflush(stdout);
            lua_settop(L, top);
            return;
        }
    }
    try {
        engine::LuaState::protectedCall(L, 0, LUA_MULTRET);
    } catch (const engine::LuaError& e) {
        std::printf("error: %s\n", e.message().c_str());
        std::fflush(stdout);
        lua_settop(L, top);
        return;
    }
    std::string text;
    // The results lie above `top`; each turn pops what it pushed, so the upper bound stays put.
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        try {
            engine::LuaState::protectedCall(L, 1, 1);
        } catch (const engine::LuaError& e) {
            lua_pushstring(L, ("(tostring failed: " + e.message() + ")").c_str());
        }
        size_t length = 0;
        const char* value = lua_tolstring(L, -1, &length);
        if (i > top + 1) text += '\t';
        // A tostring replaced by the scripts may return something that is no string; "?" stands in
        // for it.
        text.append(value ? value : "?", value ? length : 1);
        lua_pop(L, 1);
    }
    // A statement without results prints no empty line.
    if (lua_gettop(L) > top) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    lua_settop(L, top);
}

}  // namespace quillmoor
