// Skinned mesh renderers as scripts see them: mesh, bones, root bone, the hand-set culling box
// and baking the pose into a mesh of the script's.
#include "RenderLuaFixture.h"

#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"

using namespace engine;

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
    auto* renderer = engine_.scene().find("Body")->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->sharedMesh());
    EXPECT_EQ(renderer->sharedMesh()->name(), "Bar");
    ASSERT_EQ(renderer->bones().size(), 2u);
    EXPECT_EQ(renderer->bones()[1]->gameObject()->name(), "Spine");
    EXPECT_EQ(renderer->rootBone->gameObject()->name(), "Hips");
    ASSERT_TRUE(renderer->localBounds());
    EXPECT_FLOAT_EQ(renderer->localBounds()->center.y, 1.0f);
    EXPECT_EQ(eval<std::string>("renderer.bones[2].gameObject.name"), "Spine");
    EXPECT_EQ(eval<float>("renderer.localBounds.size.x"), 2.0f);
    EXPECT_EQ(eval<std::string>("renderer.sharedMesh.name"), "Bar");
    EXPECT_EQ(eval<int>("renderer.sortingOrder"), 0);  // a Renderer

    run(R"(
        baked = Engine.Mesh.New("AfterImage")
        renderer:bakeMesh(baked)
        renderer.localBounds = nil
    )");
    EXPECT_EQ(eval<int>("baked.vertexCount"), 3);
    EXPECT_FALSE(renderer->localBounds());
    expectErrors({{"renderer:bakeMesh(nil)", "a mesh to bake into is required"}});
}
