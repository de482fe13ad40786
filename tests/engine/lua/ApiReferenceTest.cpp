// The written reference: every kind of member in both formats, and annotations that Lua parses.
#include "engine/lua/ApiReference.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/LuaState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using engine::ApiFormat;
using engine::ClassBinder;
using engine::LuaState;

struct Shape {
    int sides = 3;
    std::string label;
    int area(int scale) const { return sides * scale; }
};
// Adds no members, so that its entry in the reference shows the base class alone.
struct Square : Shape {};

// Binds one member of each kind the reference can write. The parameter named end is a Lua keyword
// and has to come out as end_, and area has two overloads, which take one argument and none.
void bindShapes(LuaState& state) {
    ClassBinder<Shape>(state, "Shape", "Geo")
        .constructor<>({})
        .function("area", &Shape::area, {"scale"})
        .function("area", [](Shape& s) { return s.sides; })
        .staticFunction("visit", [](std::function<bool(int, Shape*)>, std::optional<std::string>) {}, {"each", "end"})
        .property("sides", &Shape::sides)
        .property("label", &Shape::label, &Shape::label)
        .constant("kMost", 12)
        .constant("kName", std::string("shape"));
    ClassBinder<Square>(state, "Square", "Geo").base<Shape>();
}

TEST(ApiReference, WritesEveryMemberKindInBothFormats) {
    // Made before the classes are bound, because parameter names and types are recorded during
    // binding.
    engine::RecordingReference recording;
    LuaState state;
    bindShapes(state);

    const std::string md = engine::writeApiReference(state, ApiFormat::Markdown);
    // Each piece is searched for on its own, so the test fixes the text of the entries but not
    // their order.
    for (const char* line : {"## Geo.Shape\n", "- `.New()` constructor\n", "- `:area(scale: integer) → integer`\n",
                             "- `:area() → integer`\n",
                             "- `.visit(each: (fun(integer, Geo.Shape?): boolean)?, end_: string?)`\n",
                             "- `:sides: integer` read-only\n", "- `:label: string` read-write\n",
                             "- `.kMost = 12` constant\n", "- `.kName = \"shape\"` constant\n", "## Geo.Square\n\nExtends Geo.Shape.\n"})
        EXPECT_NE(md.find(line), std::string::npos) << line << "\nin:\n" << md;

    const std::string ls = engine::writeApiReference(state, ApiFormat::LuaLs);
    // LuaLS allows one function per name, so the second form of area appears as an overload
    // annotation above the first.
    for (const char* line : {"Geo = {}\n", "---@class Geo.Shape\n", "---@field sides integer read-only\n",
                             "---@class Geo.Square : Geo.Shape\n", "---@param scale integer\n---@return integer\n"
                             "---@overload fun(self: Geo.Shape): integer\nfunction Geo.Shape:area(scale) end\n",
                             "---@return Geo.Shape\nfunction Geo.Shape.New() end\n", "Geo.Shape.kMost = 12\n"})
        EXPECT_NE(ls.find(line), std::string::npos) << line << "\nin:\n" << ls;
    // The annotation file is Lua that an editor loads: it must parse.
    LuaState fresh;
    // luaL_loadstring compiles the text without running it and returns 0 on success. On failure it
    // leaves its message on top of the stack, which is what index -1 reads.
    EXPECT_EQ(luaL_loadstring(fresh.raw(), ls.c_str()), 0) << lua_tostring(fresh.raw(), -1);
}

}  // namespace
