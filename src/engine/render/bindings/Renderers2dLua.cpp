// Sprite, line and trail renderers and text meshes for scripts, with the names of their modes.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/render/bindings/ScriptEnums.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Binds four renderer classes and the four tables of names for their modes. Most properties pass
// straight to the C++ getters and setters. Modes cross as plain numbers that enumFromScript checks
// on the way in, and point indices go through checkIndex before a line or trail is asked for a
// point. A line's points can be written by scripts, a trail's can only be read or cleared. The
// empty structs exist because the binder keys each table by a C++ type.
struct SpriteDrawModeNames {};
struct LineAlignmentNames {};
struct TextAlignmentNames {};
struct TextAnchorNames {};

// Guards the point access of both lines and trails. Valid indices run from 0 to count - 1: with 3
// points, index 2 passes and index 3 throws "index 3 outside 0..2".
void checkIndex(int index, int count) {
    // With no points every index fails, and the usual message would name the senseless range
    // 0..-1, so that case has its own wording.
    if (index < 0 || index >= count)
        throw std::out_of_range(count ? fmt::format("index {} outside 0..{}", index, count - 1)
                                      : fmt::format("index {}: there are no points", index));
}

}  // namespace

// The names bound here match the list given to the registry for this step; a new class or table
// has to be added in both places.
void registerRenderers2d(LuaState& lua) {
    // The sprite is held by shared pointer: the getter hands scripts a share in it, and the setter
    // moves the pointer it receives into the renderer.
    ClassBinder<SpriteRenderer>(lua, "SpriteRenderer", "Engine")
        .base<Renderer>()
        .property("sprite", [](SpriteRenderer& r) { return ScriptOwned<Sprite>{r.sprite()}; },
                  [](SpriteRenderer& r, std::shared_ptr<Sprite> s) { r.setSprite(std::move(s)); })
        .property("color", &SpriteRenderer::color, &SpriteRenderer::setColor)
        .property("flipX", &SpriteRenderer::flipX, &SpriteRenderer::setFlipX)
        .property("flipY", &SpriteRenderer::flipY, &SpriteRenderer::setFlipY)
        .property("drawMode", [](SpriteRenderer& r) { return static_cast<int>(r.drawMode()); },
                  [](SpriteRenderer& r, int mode) {
                      // The check is evaluated as the argument, so a bad number throws before
                      // setDrawMode is called.
                      r.setDrawMode(enumFromScript(mode, SpriteDrawMode::Simple, SpriteDrawMode::Sliced, "sprite draw mode"));
                  })
        .property("size", &SpriteRenderer::size, &SpriteRenderer::setSize);
    // Simple and Sliced are also the bounds in the drawMode setter. A third mode with a value
    // above Sliced needs an entry here and a new upper bound there.
    bindEnumeration<SpriteDrawModeNames>(lua, "SpriteDrawMode",
                                         {{"Simple", static_cast<int>(SpriteDrawMode::Simple)},
                                          {"Sliced", static_cast<int>(SpriteDrawMode::Sliced)}});

    // Points are written in two ways: setPositions hands over a whole list, while setPosition
    // changes one point that already exists. A script that fills a line point by point therefore
    // sets positionCount first.
    ClassBinder<LineRenderer>(lua, "LineRenderer", "Engine")
        .base<Renderer>()
        .property("positionCount", &LineRenderer::positionCount, &LineRenderer::setPositionCount)
        .function("setPosition", [](LineRenderer& r, int index, Vector3 p) {
            // Writing never adds a point: with a positionCount of 2, index 2 is refused instead of
            // lengthening the line.
            checkIndex(index, r.positionCount());
            r.setPosition(index, p);
        }, {"index", "position"})
        .function("getPosition", [](LineRenderer& r, int index) {
            checkIndex(index, r.positionCount());
            return r.getPosition(index);
        }, {"index"})
        .function("setPositions", [](LineRenderer& r, std::vector<Vector3> ps) { r.setPositions(std::move(ps)); },
                  {"positions"})
        .function("getPositions", [](LineRenderer& r) { return r.positions(); })
        .property("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::setUseWorldSpace)
        .property("loop", &LineRenderer::loop, &LineRenderer::setLoop)
        .property("alignment", [](LineRenderer& r) { return static_cast<int>(r.alignment()); },
                  [](LineRenderer& r, int a) {
                      // View must have the lower value and TransformZ the higher, as they are
                      // passed as first and last.
                      r.setAlignment(enumFromScript(a, LineAlignment::View, LineAlignment::TransformZ, "line alignment"));
                  })
        .property("startWidth", &LineRenderer::startWidth, &LineRenderer::setStartWidth)
        .property("endWidth", &LineRenderer::endWidth, &LineRenderer::setEndWidth)
        .property("widthMultiplier", &LineRenderer::widthMultiplier, &LineRenderer::setWidthMultiplier)
        .property("startColor", &LineRenderer::startColor, &LineRenderer::setStartColor)
        .property("endColor", &LineRenderer::endColor, &LineRenderer::setEndColor);
    bindEnumeration<LineAlignmentNames>(lua, "LineAlignment",
                                        {{"View", static_cast<int>(LineAlignment::View)},
                                         {"TransformZ", static_cast<int>(LineAlignment::TransformZ)}});

    // Unlike a line's, this positionCount has no setter and there is no setPosition, so scripts
    // can look at the trail's points but not place them.
    ClassBinder<TrailRenderer>(lua, "TrailRenderer", "Engine")
        .base<Renderer>()
        .property("time", &TrailRenderer::time, &TrailRenderer::setTime)
        .property("minVertexDistance", &TrailRenderer::minVertexDistance, &TrailRenderer::setMinVertexDistance)
        .property("emitting", &TrailRenderer::emitting, &TrailRenderer::setEmitting)
        .property("autodestruct", &TrailRenderer::autodestruct, &TrailRenderer::setAutodestruct)
        .property("startWidth", &TrailRenderer::startWidth, &TrailRenderer::setStartWidth)
        .property("endWidth", &TrailRenderer::endWidth, &TrailRenderer::setEndWidth)
        .property("widthMultiplier", &TrailRenderer::widthMultiplier, &TrailRenderer::setWidthMultiplier)
        .property("startColor", &TrailRenderer::startColor, &TrailRenderer::setStartColor)
        .property("endColor", &TrailRenderer::endColor, &TrailRenderer::setEndColor)
        .property("positionCount", &TrailRenderer::positionCount)
        .function("getPosition", [](TrailRenderer& r, int index) {
            // Tested against the count at the moment of the call, so an index worked out from an
            // earlier positionCount is still caught if the trail has become shorter since.
            checkIndex(index, r.positionCount());
            return r.getPosition(index);
        }, {"index"})
        .function("clear", &TrailRenderer::clear);

    // The text and font getters return their strings by value, so a script gets a copy of its own;
    // the setters take a string by value and move it in. The font is given as a path, not as a
    // font object.
    ClassBinder<TextMesh>(lua, "TextMesh", "Engine")
        .base<Renderer>()
        .property("text", [](TextMesh& t) { return t.text(); }, [](TextMesh& t, std::string s) { t.setText(std::move(s)); })
        .property("font", [](TextMesh& t) { return t.fontPath(); },
                  [](TextMesh& t, std::string path) { t.setFontPath(std::move(path)); })
        .property("fontSize", &TextMesh::fontSize, &TextMesh::setFontSize)
        .property("characterSize", &TextMesh::characterSize, &TextMesh::setCharacterSize)
        .property("lineSpacing", &TextMesh::lineSpacing, &TextMesh::setLineSpacing)
        .property("anchor", [](TextMesh& t) { return static_cast<int>(t.anchor()); },
                  [](TextMesh& t, int a) { t.setAnchor(enumFromScript(a, TextAnchor::UpperLeft, TextAnchor::LowerRight, "text anchor")); })
        .property("alignment", [](TextMesh& t) { return static_cast<int>(t.alignment()); },
                  [](TextMesh& t, int a) {
                      // Center passes because its value lies between those of Left and Right; only
                      // the two ends are compared.
                      t.setAlignment(enumFromScript(a, TextAlignment::Left, TextAlignment::Right, "text alignment"));
                  })
        .property("color", &TextMesh::color, &TextMesh::setColor)
        .property("richText", &TextMesh::richText, &TextMesh::setRichText);
    // These are the numbers that TextMesh.alignment returns and accepts.
    bindEnumeration<TextAlignmentNames>(lua, "TextAlignment",
                                        {{"Left", static_cast<int>(TextAlignment::Left)},
                                         {"Center", static_cast<int>(TextAlignment::Center)},
                                         {"Right", static_cast<int>(TextAlignment::Right)}});
    // UpperLeft and LowerRight are the bounds in the anchor setter, so they must stay the lowest
    // and highest of the nine. If the values run 0..8 in this order, 4 is MiddleCenter and 9 is
    // refused.
    bindEnumeration<TextAnchorNames>(lua, "TextAnchor",
                                     {{"UpperLeft", static_cast<int>(TextAnchor::UpperLeft)},
                                      {"UpperCenter", static_cast<int>(TextAnchor::UpperCenter)},
                                      {"UpperRight", static_cast<int>(TextAnchor::UpperRight)},
                                      {"MiddleLeft", static_cast<int>(TextAnchor::MiddleLeft)},
                                      {"MiddleCenter", static_cast<int>(TextAnchor::MiddleCenter)},
                                      {"MiddleRight", static_cast<int>(TextAnchor::MiddleRight)},
                                      {"LowerLeft", static_cast<int>(TextAnchor::LowerLeft)},
                                      {"LowerCenter", static_cast<int>(TextAnchor::LowerCenter)},
                                      {"LowerRight", static_cast<int>(TextAnchor::LowerRight)}});
}

}  // namespace engine
