// The device and platform settings as scripts see them, driven from Lua over a real engine.
#include "engine/base/Log.h"
#include "engine/base/QualitySettings.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "support/TempDir.h"

#include <fstream>

#include <gtest/gtest.h>

namespace engine {
namespace {

using testsupport::errorOf;
using testsupport::eval;

// Runs Lua snippets in a state that has the engine bindings registered, and compares what they
// return with the C++ side. QualitySettings is one object for the whole process: a script's
// changes can be read back through instance(), and they would outlive the test if the destructor
// did not reset them.
class PlatformBindingsTest : public ::testing::Test {
protected:
    PlatformBindingsTest() {
        BindingRegistry registry;
        addEngineBindings(registry);
        registry.registerAll(lua_);
        lua_.start();
    }
    ~PlatformBindingsTest() override { QualitySettings::instance().reset(); }
    void run(const std::string& code) { lua_.doString(code, "=test"); }

    LogCapture log_;
    Engine engine_;
    // Declared after engine_, so it is destroyed first, while the engine still exists.
    LuaState lua_;
};

// Lua counts the six names from 1, while the levels run from 0 to 5. The check for 8 comes after
// setQualityLevel(1, false), so it pins what antiAliasing holds once the level number has already
// moved to 1.
TEST_F(PlatformBindingsTest, QualitySettings) {
    EXPECT_EQ(eval<int>(lua_, "#Engine.QualitySettings.getNames()"), 6);
    EXPECT_EQ(eval<std::string>(lua_, "Engine.QualitySettings.getNames()[1]"), "Lowest");
    run(R"(
        local Quality = Engine.QualitySettings
        Quality.setQualityLevel(5)
        Quality.setQualityLevel(1, false)
        Quality.vSyncCount = 2
        Quality.shadowDistance = 33
    )");
    const QualitySettings& quality = QualitySettings::instance();
    EXPECT_EQ(eval<int>(lua_, "Engine.QualitySettings.getQualityLevel()"), 1);
    EXPECT_EQ(quality.antiAliasing(), 8);
    EXPECT_EQ(quality.vSyncCount(), 2);
    EXPECT_FLOAT_EQ(eval<float>(lua_, "Engine.QualitySettings.shadowDistance"), 33);
    EXPECT_NE(errorOf(lua_, "Engine.QualitySettings.antiAliasing = 3").find("antiAliasing is 0, 2, 4 or 8, got 3"),
              std::string::npos);
    EXPECT_NE(errorOf(lua_, "Engine.QualitySettings.setQualityLevel(9)").find("levels are 0 to 5, got 9"),
              std::string::npos);
}

TEST_F(PlatformBindingsTest, BundleManifestFromAFile) {
    testsupport::TempDir dir;
    const std::string path = (dir / "set.manifest").string();
    // The stream is a temporary: it closes, and so flushes, at the end of this statement, before
    // Lua opens the file.
    std::ofstream(path) << R"({"bundles": {"ui": {"hash": "0123456789abcdef0123456789abcdef", "dependencies": ["base"]},
                                           "base": {"hash": "fedcba9876543210fedcba9876543210"}}})";
    // Assigned without "local", so the later eval calls can still reach the manifest.
    run("manifest = Engine.AssetBundleManifest.loadFromFile('" + path + "')");
    // The file lists ui first, so "base,ui" shows that the result does not follow the file's
    // order.
    EXPECT_EQ(eval<std::string>(lua_, "table.concat(manifest:getAllAssetBundles(), ',')"), "base,ui");
    EXPECT_EQ(eval<std::string>(lua_, "table.concat(manifest:getAllDependencies('ui'), ',')"), "base");
    EXPECT_EQ(eval<std::string>(lua_, "table.concat(manifest:getDirectDependencies('ui'), ',')"), "base");
    EXPECT_EQ(eval<std::string>(lua_, "manifest:getAssetBundleHash('base')"), "fedcba9876543210fedcba9876543210");
    EXPECT_TRUE(eval<bool>(lua_, "Engine.AssetBundleManifest.loadFromFile('" + path + ".missing') == nil"));
}

}  // namespace
}  // namespace engine
