// glTF models as scripts see them: loaded from a bundle, placed in the scene, their clips played
// by legacy animation; a broken one is nil.
#include "GltfFixture.h"
#include "RenderLuaFixture.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/render/RenderAssets.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <chrono>
#include <thread>

using namespace engine;

// A zip with one good model and one broken entry is loaded through the script API, and the script
// leaves its findings in Lua globals that the C++ side reads back with eval. Control goes back and
// forth: C++ writes the zip and polls the request, Lua loads and places the model, then C++ steps
// the animation and checks where the placed object stands.
class GltfModelLua : public rendertest::RenderLuaTest {};

TEST_F(GltfModelLua, ScriptsLoadAModelFromABundleAndPlaceIt) {
    registerRenderAssetLoaders();
    gltftest::Fixture f;
    int pos = f.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    f.doc["meshes"] = {{{"name", "Tri"}, {"primitives", {{{"attributes", {{"POSITION", pos}}}}}}}};
    f.doc["nodes"] = {{{"name", "Shape"}, {"mesh", 0}}};
    // No interpolation is given, so glTF's default, LINEAR, applies: y rises from 0 at 0 s to 3 at
    // 1.5 s.
    int times = f.floats({0, 1.5f}, "SCALAR", 1);
    int moves = f.floats({0, 0, 0, 0, 3, 0}, "VEC3", 3);
    f.doc["animations"] = {{{"name", "Rise"},
                            {"samplers", {{{"input", times}, {"output", moves}}}},
                            {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}}}}}};
    testsupport::TempDir dir;
    std::string path = (dir / "models.zip").string();
    testsupport::writeZip(path, {{"tri.glb", f.glb()}, {"broken.glb", "glTF"}});
    lua_.globals().set("path", path);
    run("request = Engine.AssetBundle.loadFromFileAsync(path)");
    // The load finishes on its own time; the bounded loop turns a load that hangs into failed
    // checks.
    for (int i = 0; i < 10000 && !eval<bool>("request.isDone"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Names without "local" become globals, which the eval calls below depend on. The bundle is
    // unloaded before the clip advances, so the placed model has to keep working without it.
    run(R"(
        local bundle = request.assetBundle
        local model = bundle:loadAsset("tri")
        meshNames = table.concat(model.meshNames, ",")
        clipNames = table.concat(model.clipNames, ",")
        rise = model:getClip("Rise")
        noClip = model:getClip("Fall") == nil
        placed = model:instantiate(nil)
        -- A clip of the model played by name on the placed model.
        local animation = placed:addComponent("Animation")
        animation:addClip(rise, "Rise")
        animation:play("Rise")
        brokenIsNil = bundle:loadAsset("broken") == nil
        bundle:unload()
    )");
    EXPECT_EQ(eval<std::string>("meshNames"), "Tri");
    EXPECT_EQ(eval<std::string>("clipNames"), "Rise");
    EXPECT_EQ(eval<float>("rise.length"), 1.5f);
    EXPECT_TRUE(eval<bool>("noClip"));
    // Half the clip in one step: 3 * 0.75 / 1.5 = 1.5.
    AnimationSystem::advance(false, 0.75f);
    EXPECT_FLOAT_EQ(eval<float>("placed.transform:find('Shape').localPosition.y"), 1.5f);
    EXPECT_EQ(eval<std::string>("placed.name"), "tri");
    EXPECT_EQ(eval<std::string>("placed.transform:find('Shape').gameObject:getComponent('MeshFilter').sharedMesh.name"), "Tri");
    EXPECT_TRUE(eval<bool>("brokenIsNil"));
    EXPECT_TRUE(log_.containsSubstring("cannot load \"broken.glb\""));
}
