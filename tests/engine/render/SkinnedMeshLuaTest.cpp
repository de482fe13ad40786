// Skinned mesh renderers as scripts see them: bones, root bone, the hand-set culling box and
// baking's argument check.
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/lua/LuaTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testsupport::errorOf;
using testsupport::eval;

TEST(SkinnedMeshLua, BonesRootBoneAndLocalBoundsFromScripts) {
    LogCapture log;
    Engine engine;
    LuaState lua;
    BindingRegistry registry;
    addEngineBindings(registry);
    addRenderBindings(registry);
    registry.registerAll(lua);
    lua.start();

    GameObject* body = GameObject::create(engine.scene(), "Body");
    GameObject* hips = GameObject::create(engine.scene(), "Hips");
    GameObject* spine = GameObject::create(engine.scene(), "Spine");
    auto* renderer = body->addComponent<SkinnedMeshRenderer>();
    lua.globals().set("body", body);
    lua.globals().set("hips", hips);
    lua.globals().set("spine", spine);
    lua.doString(R"(
        local r = body:getComponent("SkinnedMeshRenderer")
        r.bones = {hips.transform, spine.transform}
        r.rootBone = hips.transform
        r:setLocalBounds(Vector3.New(0, 1, 0), Vector3.New(2, 2, 2))
        boneCount = #r.bones
        secondBone = r.bones[2].gameObject.name
        meshIsNil = r.sharedMesh == nil
    )", "=test");
    EXPECT_EQ(renderer->bones(), (std::vector<Transform*>{hips->transform(), spine->transform()}));
    EXPECT_EQ(renderer->rootBone.get(), hips->transform());
    ASSERT_TRUE(renderer->localBounds());
    EXPECT_FLOAT_EQ(renderer->localBounds()->center.y, 1.0f);
    EXPECT_FLOAT_EQ(renderer->localBounds()->size().x, 2.0f);
    EXPECT_EQ(eval<int>(lua, "boneCount"), 2);
    EXPECT_EQ(eval<std::string>(lua, "secondBone"), "Spine");
    EXPECT_TRUE(eval<bool>(lua, "meshIsNil"));

    lua.doString("body:getComponent('SkinnedMeshRenderer'):clearLocalBounds()", "=test");
    EXPECT_FALSE(renderer->localBounds());
    EXPECT_NE(errorOf(lua, "body:getComponent('SkinnedMeshRenderer'):bakeMesh(nil)").find("a mesh to bake into is required"),
              std::string::npos);
}
