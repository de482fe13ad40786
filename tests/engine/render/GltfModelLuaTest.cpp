// glTF models as scripts see them: loaded from a bundle, placed in the scene; a broken one is nil.
#include "GltfFixture.h"
#include "RenderLuaFixture.h"

#include "engine/render/RenderAssets.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <chrono>
#include <thread>

using namespace engine;

class GltfModelLua : public rendertest::RenderLuaTest {};

TEST_F(GltfModelLua, ScriptsLoadAModelFromABundleAndPlaceIt) {
    registerRenderAssetLoaders();
    gltftest::Fixture f;
    int pos = f.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    f.doc["meshes"] = {{{"name", "Tri"}, {"primitives", {{{"attributes", {{"POSITION", pos}}}}}}}};
    f.doc["nodes"] = {{{"name", "Shape"}, {"mesh", 0}}};
    testsupport::TempDir dir;
    std::string path = (dir / "models.zip").string();
    testsupport::writeZip(path, {{"tri.glb", f.glb()}, {"broken.glb", "glTF"}});
    lua_.globals().set("path", path);
    run("request = Engine.AssetBundle.loadFromFileAsync(path)");
    for (int i = 0; i < 10000 && !eval<bool>("request.isDone"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run(R"(
        local bundle = request.assetBundle
        local model = bundle:loadAsset("tri")
        meshNames = table.concat(model.meshNames, ",")
        placed = model:instantiate(nil)
        brokenIsNil = bundle:loadAsset("broken") == nil
        bundle:unload()
    )");
    EXPECT_EQ(eval<std::string>("meshNames"), "Tri");
    EXPECT_EQ(eval<std::string>("placed.name"), "tri");
    EXPECT_EQ(eval<std::string>("placed.transform:find('Shape').gameObject:getComponent('MeshFilter').sharedMesh.name"), "Tri");
    EXPECT_TRUE(eval<bool>("brokenIsNil"));
    EXPECT_TRUE(log_.containsSubstring("cannot load \"broken.glb\""));
}
