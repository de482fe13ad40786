// glTF models as scripts see them: loaded from a bundle, placed in the scene; a broken one is nil.
#include "GltfFixture.h"

#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine;
using testsupport::eval;

TEST(GltfModelLua, ScriptsLoadAModelFromABundleAndPlaceIt) {
    LogCapture log;
    Engine engine;
    LuaState lua;
    BindingRegistry registry;
    addEngineBindings(registry);
    addRenderBindings(registry);
    registry.registerAll(lua);
    lua.start();
    registerRenderAssetLoaders();

    gltftest::Fixture f;
    int pos = f.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    f.doc["meshes"] = {{{"name", "Tri"}, {"primitives", {{{"attributes", {{"POSITION", pos}}}}}}}};
    f.doc["nodes"] = {{{"name", "Shape"}, {"mesh", 0}}};
    testsupport::TempDir dir;
    std::string path = (dir / "models.zip").string();
    testsupport::writeZip(path, {{"tri.glb", f.glb()}, {"broken.glb", "glTF"}});
    lua.globals().set("path", path);
    lua.doString(R"(
        request = Engine.AssetBundle.loadFromFileAsync(path)
    )", "=test");
    for (int i = 0; i < 10000 && !eval<bool>(lua, "request.isDone"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lua.doString(R"(
        local bundle = request.assetBundle
        local model = bundle:loadAsset("tri")
        meshNames = table.concat(model.meshNames, ",")
        placed = model:instantiate(nil)
        brokenIsNil = bundle:loadAsset("broken") == nil
        bundle:unload()
    )", "=test");
    EXPECT_EQ(eval<std::string>(lua, "meshNames"), "Tri");
    EXPECT_EQ(eval<std::string>(lua, "placed.name"), "tri");
    EXPECT_EQ(eval<std::string>(lua, "placed.transform:find('Shape').gameObject.name"), "Shape");
    EXPECT_TRUE(eval<bool>(lua, "brokenIsNil"));
    EXPECT_TRUE(log.containsSubstring("cannot load \"broken.glb\""));
}
