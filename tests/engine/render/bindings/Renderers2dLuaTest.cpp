// Sprite, line and trail renderers and text meshes as scripts see them.
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/scene/Engine.h"
#include "engine/ui/bindings/UiBindings.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

using testsupport::errorOf;
using testsupport::eval;

// Supplies an engine and a Lua state with the engine, render and UI bindings; each test creates
// its own objects by script.
class Renderers2dLuaTest : public ::testing::Test {
protected:
    Renderers2dLuaTest() {
        registerRenderTypes();
        // Bindings are gathered here first; registerAll() then applies them to lua_ before
        // start().
        BindingRegistry registry;
        addEngineBindings(registry);
        // The renderers' common base as the scene's renderer binds it: here only its place
        // among the classes, so that a renderer reaches scripts as its own class.
        registry.add("Engine.Renderer", [](LuaState& lua) { ClassBinder<Renderer>(lua, "Renderer", "Engine").base<Component>(); });
        addRenderBindings(registry);
        addUiBindings(registry);  // textures and sprites
        registry.registerAll(lua_);
        lua_.start();
    }
    void run(const std::string& code) { lua_.doString(code, "=test"); }

    // Members are destroyed in reverse order: the Lua state goes first, then the engine its
    // scripts refer to, and the log capture outlasts both.
    LogCapture log_;
    Engine engine_;
    LuaState lua_;
};

TEST_F(Renderers2dLuaTest, MembersReachTheRenderers) {
    // go and texture are local to this chunk, while line, sprite, trail and label are globals that
    // the checks below read. No frame is run, so the checks see the values just as the setters
    // left them.
    run(R"(
        local go = Engine.GameObject.New("Effects")
        line = go:addComponent("LineRenderer")
        line:setPositions({ Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(2, 1, 0) })
        line:setPosition(1, Vector3.New(1, 2, 0))
        line.startWidth = 0.5
        line.alignment = Engine.LineAlignment.TransformZ
        line.loop = true
        sprite = go:addComponent("SpriteRenderer")
        local texture = Engine.Texture2D.New(64, 64)
        sprite.sprite = Engine.Sprite.Create(texture, Rect.New(0, 0, 64, 64), Vector2.New(0.5, 0.5), 32, Vector4.New(4, 8, 4, 8))
        sprite.flipX = true
        sprite.drawMode = Engine.SpriteDrawMode.Sliced
        sprite.size = Vector2.New(2, 1)
        trail = go:addComponent("TrailRenderer")
        trail.time = 2
        trail:clear()
        label = go:addComponent("TextMesh")
        label.text = "Hi"
        label.anchor = Engine.TextAnchor.LowerRight
        label.alignment = Engine.TextAlignment.Center
    )");
    EXPECT_EQ(eval<int>(lua_, "line.positionCount"), 3);
    // Indices count from 0, unlike Lua tables: setPosition(1, ...) replaced the second of the
    // three points, turning (1, 0, 0) into (1, 2, 0).
    EXPECT_EQ(eval<double>(lua_, "line:getPosition(1).y"), 2);
    // getPositions() hands back a Lua table, so its length operator gives the number of points.
    EXPECT_EQ(eval<int>(lua_, "#line:getPositions()"), 3);
    // 0.5 is exact in binary floating point, so plain equality holds even if the value passes
    // through a float.
    EXPECT_EQ(eval<double>(lua_, "line.startWidth"), 0.5);
    // The number is compared with the C++ enumerator, so a script enum whose values drift away
    // from the C++ enum fails here.
    EXPECT_EQ(eval<int>(lua_, "line.alignment"), static_cast<int>(LineAlignment::TransformZ));
    EXPECT_TRUE(eval<bool>(lua_, "sprite.flipX"));
    EXPECT_EQ(eval<int>(lua_, "sprite.drawMode"), static_cast<int>(SpriteDrawMode::Sliced));
    EXPECT_EQ(eval<double>(lua_, "sprite.size.x"), 2);
    // The border was given as (4, 8, 4, 8), so y is 8; the 32 passed just before it is the
    // pixelsPerUnit checked next.
    EXPECT_EQ(eval<double>(lua_, "sprite.sprite.border.y"), 8);
    EXPECT_EQ(eval<double>(lua_, "sprite.sprite.pixelsPerUnit"), 32);
    EXPECT_EQ(eval<double>(lua_, "trail.time"), 2);
    EXPECT_EQ(eval<int>(lua_, "trail.positionCount"), 0);
    EXPECT_EQ(eval<std::string>(lua_, "label.text"), "Hi");
    EXPECT_EQ(eval<int>(lua_, "label.anchor"), static_cast<int>(TextAnchor::LowerRight));
    EXPECT_EQ(eval<int>(lua_, "label.alignment"), static_cast<int>(TextAlignment::Center));
}

TEST_F(Renderers2dLuaTest, BadIndicesAndModesAreScriptErrors) {
    // Two points make 0 and 1 the valid line indices. The trail is left without points because an
    // empty list has its own message instead of a range.
    run(R"(
        local go = Engine.GameObject.New("Effects")
        line = go:addComponent("LineRenderer")
        line.positionCount = 2
        sprite = go:addComponent("SpriteRenderer")
        trail = go:addComponent("TrailRenderer")
        label = go:addComponent("TextMesh")
    )");
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"line:getPosition(2)", "index 2 outside 0..1"},
        {"line:setPosition(-1, Vector3.New(0, 0, 0))", "index -1 outside 0..1"},
        {"trail:getPosition(0)", "index 0: there are no points"},
        {"line.alignment = 2", "no line alignment 2"},
        {"sprite.drawMode = 5", "no draw mode 5"},
        {"label.anchor = 9", "no text anchor 9"},
        {"label.alignment = -1", "no text alignment -1"},
    };
    for (const Case& c : cases) {
        std::string error = errorOf(lua_, c.code);
        // Only a part of the message has to match, so text that the binding puts around the reason
        // does not matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    // The refused value 2 did not reach the renderer: the alignment is still View, which a new
    // line renderer has.
    EXPECT_EQ(eval<int>(lua_, "line.alignment"), static_cast<int>(LineAlignment::View));
}

}  // namespace
}  // namespace engine
