// What scripts see of Colors: the two static conversions.
#include "app/Colors.h"
#include "app/ColorsLua.h"
#include "engine/lua/ClassBinder.h"

namespace quillmoor {

void registerColors(engine::LuaState& lua) {
    engine::ClassBinder<Colors>(lua, "Colors")
        .staticFunction("color2hex", &Colors::color2hex, {"color"})
        .staticFunction("hex2color", &Colors::hex2color, {"hex"});
}

}  // namespace quillmoor
