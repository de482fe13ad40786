// Build tool: compiles one Lua script to LuaJIT bytecode, with its line information, so that the
// support scripts are embedded ready to run and the program does not parse them at every start.
// Usage: qm_lua_compile SOURCE OUTPUT CHUNKNAME (CHUNKNAME as tracebacks show it, "@bridge/x.lua").
#include <lua.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int append(lua_State*, const void* bytes, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT CHUNKNAME\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    lua_State* L = luaL_newstate();
    if (!L) {
        std::fprintf(stderr, "%s: cannot make a Lua state\n", argv[0]);
        return 1;
    }
    if (luaL_loadbuffer(L, source.data(), source.size(), argv[3]) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        lua_close(L);
        return 1;
    }
    std::string bytecode;
    lua_dump(L, append, &bytecode);
    lua_close(L);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytecode.data(), static_cast<std::streamsize>(bytecode.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
