// Render textures for scripts: made at a size, with or without a depth buffer, and given to a
// camera as its target.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/bindings/RenderBindings.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Lets scripts make render textures and resize them later, with each side held to 1..8192, both
// ends included. checkedSide returns its argument, so the constructor and both size setters call
// it in place. Setting one side calls setSize with the other side's current value. The depth is
// fixed at construction and can only be read afterwards.
int checkedSide(int pixels) {
    if (pixels < 1 || pixels > 8192) throw std::invalid_argument("a size of 1..8192 on each side is required");
    return pixels;
}

}  // namespace

void registerRenderTextures(LuaState& lua) {
    ClassBinder<RenderTexture>(lua, "RenderTexture", "Engine")
        .base<Object>()
        .constructor([](int width, int height, std::optional<int> depth) {
            // Leaving the depth out gives 24 bits, and 0 asks for no depth buffer. The sizes are
            // checked while the arguments are evaluated, so a bad one throws before a texture is
            // made.
            const int bits = depth.value_or(24);
            if (bits != 0 && bits != 16 && bits != 24) throw std::invalid_argument("a depth of 0, 16 or 24 bits is required");
            return ScriptOwned<RenderTexture>{std::make_shared<RenderTexture>(checkedSide(width), checkedSide(height), bits)};
        }, {"width", "height", "depth"})
        .property("width", &RenderTexture::width,
                  [](RenderTexture& t, int width) { t.setSize(checkedSide(width), t.height()); })
        .property("height", &RenderTexture::height,
                  [](RenderTexture& t, int height) { t.setSize(t.width(), checkedSide(height)); })
        .property("depth", &RenderTexture::depthBits);
}

}  // namespace engine
