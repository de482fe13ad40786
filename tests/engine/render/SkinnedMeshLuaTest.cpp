// Skinned mesh renderers as scripts see them: mesh, bones, root bone, the hand-set culling box
// and baking the pose into a mesh of the script's.
#include "RenderLuaFixture.h"

#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"

using namespace engine;

// Drives skinned mesh renderers from Lua and checks the outcome both through script expressions
// and, in the first test, on the C++ component itself. Each test first runs a script that leaves
// its objects in globals, and the later eval and expectErrors calls read those globals, so the
// script has to come first. Locals end with their script, which is why anything needed afterwards
// is made global.
class SkinnedMeshLua : public rendertest::RenderLuaTest {};

TEST_F(SkinnedMeshLua, MeshBonesRootBoneLocalBoundsAndBaking) {
    run(R"(
        body = Engine.GameObject.New("Body")
        hips = Engine.GameObject.New("Hips")
        spine = Engine.GameObject.New("Spine")
        local r = body:addComponent("SkinnedMeshRenderer")
        local mesh = Engine.Mesh.New("Bar")
        mesh.vertices = {Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(0, 1, 0)}
        r.sharedMesh = mesh
        r.bones = {hips.transform, spine.transform}
        r.rootBone = hips.transform
        r.localBounds = Engine.Bounds.New(Vector3.New(0, 1, 0), Vector3.New(2, 2, 2))
        renderer = r
    )");
    // Looked up by object name on the C++ side, so the checks see what the script's assignments
    // stored in the component.
    auto* renderer = engine_.scene().find("Body")->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->sharedMesh());
    EXPECT_EQ(renderer->sharedMesh()->name(), "Bar");
    ASSERT_EQ(renderer->bones().size(), 2u);
    EXPECT_EQ(renderer->bones()[1]->gameObject()->name(), "Spine");
    EXPECT_EQ(renderer->rootBone->gameObject()->name(), "Hips");
    ASSERT_TRUE(renderer->localBounds());
    EXPECT_FLOAT_EQ(renderer->localBounds()->center.y, 1.0f);
    // Lua lists count from 1, so bones[2] here is the same bone as bones()[1] above.
    EXPECT_EQ(eval<std::string>("renderer.bones[2].gameObject.name"), "Spine");
    EXPECT_EQ(eval<float>("renderer.localBounds.size.x"), 2.0f);
    EXPECT_EQ(eval<std::string>("renderer.sharedMesh.name"), "Bar");
    EXPECT_EQ(eval<int>("renderer.sortingOrder"), 0);  // a Renderer

    // Baking fills a mesh the script already made. Assigning nil clears the hand-set box, leaving
    // localBounds() empty rather than a box of zero size.
    run(R"(
        baked = Engine.Mesh.New("AfterImage")
        renderer:bakeMesh(baked)
        renderer.localBounds = nil
    )");
    EXPECT_EQ(eval<int>("baked.vertexCount"), 3);
    EXPECT_FALSE(renderer->localBounds());
    expectErrors({{"renderer:bakeMesh(nil)", "a mesh to bake into is required"}});
}

TEST_F(SkinnedMeshLua, BlendShapesAndTheirWeights) {
    // The weight must be set before baking, since the baked mesh holds the pose of that moment.
    // Shape indices count from 0 even in Lua, unlike the vertex list.
    run(R"(
        local mesh = Engine.Mesh.New("Face")
        mesh.vertices = {Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(0, 1, 0)}
        mesh:addBlendShape("Smile", {Vector3.New(0, 1, 0), Vector3.New(0, 0, 0), Vector3.New(0, 0, 0)})
        face = Engine.GameObject.New("Face"):addComponent("SkinnedMeshRenderer")
        face.sharedMesh = mesh
        face:setBlendShapeWeight(0, 0.5)
        baked = Engine.Mesh.New("Baked")
        face:bakeMesh(baked)
    )");
    EXPECT_EQ(eval<int>("face.sharedMesh.blendShapeCount"), 1);
    EXPECT_EQ(eval<std::string>("face.sharedMesh:getBlendShapeName(0)"), "Smile");
    EXPECT_EQ(eval<int>("face.sharedMesh:getBlendShapeIndex('Smile')"), 0);
    // An unknown name gives -1 instead of raising an error.
    EXPECT_EQ(eval<int>("face.sharedMesh:getBlendShapeIndex('Frown')"), -1);
    EXPECT_EQ(eval<float>("face:getBlendShapeWeight(0)"), 0.5f);
    // Smile moves the first vertex by 1 on y, so at weight 0.5 it bakes to 0 + 0.5 * 1 = 0.5.
    EXPECT_EQ(eval<float>("baked.vertices[1].y"), 0.5f);
    // With one shape, 0 is the only valid index. The second Smile has the right three offsets, so
    // only its name is at fault, while Short has one offset for three vertices.
    expectErrors({{"face:setBlendShapeWeight(1, 1)", "no blend shape 1 (the mesh has 1)"},
                  {"face:getBlendShapeWeight(-1)", "no blend shape -1"},
                  {"face.sharedMesh:getBlendShapeName(3)", "no blend shape 3"},
                  {"face.sharedMesh:addBlendShape('Smile', {Vector3.New(0, 0, 0), Vector3.New(0, 0, 0), Vector3.New(0, 0, 0)})",
                   "a second blend shape named \"Smile\""},
                  {"face.sharedMesh:addBlendShape('Short', {Vector3.New(0, 0, 0)})", "moves 1 vertices"}});
}
