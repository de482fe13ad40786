// Sprite, line and trail renderers and text meshes from scripts: their members, their modes by
// name, and bad indices and modes as script errors.
#include "RenderLuaFixture.h"

#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace rendertest {
namespace {

using namespace engine;

TEST_F(RenderLuaTest, FlatRenderersMembersReachTheirObjects) {
    // The four components are assigned to globals because the checks below run as separate chunks,
    // which could not see a local. The object itself is needed only here and stays local.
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
        sprite.sortingLayerName = "Terrain"
        trail = go:addComponent("TrailRenderer")
        trail.time = 2
        trail:clear()
        label = go:addComponent("TextMesh")
        label.text = "Hi"
        label.anchor = Engine.TextAnchor.LowerRight
        label.alignment = Engine.TextAlignment.Center
    )");
    EXPECT_EQ(eval<int>("line.positionCount"), 3);
    // Positions count from 0 in scripts as well: index 1 is the second point, whose y was 0 in the
    // list and became 2 through setPosition.
    EXPECT_EQ(eval<double>("line:getPosition(1).y"), 2);
    EXPECT_EQ(eval<int>("#line:getPositions()"), 3);
    EXPECT_EQ(eval<double>("line.startWidth"), 0.5);
    // Enum members are read back as integers and compared with the C++ values, so a script
    // constant bound to the wrong number fails here.
    EXPECT_EQ(eval<int>("line.alignment"), static_cast<int>(LineAlignment::TransformZ));
    EXPECT_TRUE(eval<bool>("sprite.flipX"));
    EXPECT_EQ(eval<int>("sprite.drawMode"), static_cast<int>(SpriteDrawMode::Sliced));
    EXPECT_EQ(eval<double>("sprite.size.x"), 2);
    // The border's y is the second number of the Vector4 given to Create, 8, which differs from
    // its x of 4 so that swapped components would show.
    EXPECT_EQ(eval<double>("sprite.sprite.border.y"), 8);
    EXPECT_EQ(eval<double>("sprite.sprite.pixelsPerUnit"), 32);
    EXPECT_EQ(eval<std::string>("sprite.sortingLayerName"), "Terrain");
    EXPECT_EQ(eval<double>("trail.time"), 2);
    // No frame is run between adding the trail and this check, so no new point is recorded after
    // the clear.
    EXPECT_EQ(eval<int>("trail.positionCount"), 0);
    EXPECT_EQ(eval<std::string>("label.text"), "Hi");
    EXPECT_EQ(eval<int>("label.anchor"), static_cast<int>(TextAnchor::LowerRight));
    EXPECT_EQ(eval<int>("label.alignment"), static_cast<int>(TextAlignment::Center));
}

TEST_F(RenderLuaTest, FlatRenderersRefuseBadIndicesAndModes) {
    // Two line points make 0..1 the valid indices, so 2 and -1 lie just outside on either side.
    // The trail is left without points, which has a message of its own because there is no range
    // to name.
    run(R"(
        local go = Engine.GameObject.New("Effects")
        line = go:addComponent("LineRenderer")
        line.positionCount = 2
        sprite = go:addComponent("SpriteRenderer")
        trail = go:addComponent("TrailRenderer")
        label = go:addComponent("TextMesh")
    )");
    expectErrors({
        {"line:getPosition(2)", "index 2 outside 0..1"},
        {"line:setPosition(-1, Vector3.New(0, 0, 0))", "index -1 outside 0..1"},
        {"trail:getPosition(0)", "index 0: there are no points"},
        {"line.alignment = 2", "no line alignment 2"},
        {"sprite.drawMode = 5", "no sprite draw mode 5"},
        {"label.anchor = 9", "no text anchor 9"},
        {"label.alignment = -1", "no text alignment -1"},
    });
    // The refused assignment must not have changed anything: the alignment is still the one the
    // line was created with.
    EXPECT_EQ(eval<int>("line.alignment"), static_cast<int>(LineAlignment::View));
}

}  // namespace
}  // namespace rendertest
