// The engine types as scripts see them, driven from Lua over a real engine.
#include "engine/assets/AssetBundle.h"
#include "engine/base/Application.h"
#include "engine/base/DeviceInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Preferences.h"
#include "engine/base/Screen.h"
#include "engine/input/Input.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/lua/LuaTestSupport.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace engine {
namespace {

using testsupport::errorOf;
using testsupport::eval;

// A component with fields, as later subsystems register theirs.
class Spinner final : public Component {
    QM_COMPONENT(Spinner)
public:
    // Registered under their names by the fixture, so that a template can set them from its
    // "fields".
    float speed = 0;
    std::string label;
};

// A transform of a kind of its own, as the UI's rect transform is.
class WideTransform final : public Transform {
    QM_COMPONENT(WideTransform)
};
// A sibling of WideTransform: neither derives from the other, which the refused conversion below
// depends on.
class TallTransform final : public Transform {
    QM_COMPONENT(TallTransform)
};

// Registers the test components, then opens a Lua state with the engine bindings beside a real
// engine, so that a test can act from one side and check from the other.
class EngineBindingsTest : public ::testing::Test {
protected:
    EngineBindingsTest() {
        // Component types are registered before a script can ask for them by name. gtest builds
        // the fixture anew for each test, so the same names are added to the shared registry
        // repeatedly.
        ComponentRegistry::instance().add<WideTransform>("WideTransform");
        ComponentRegistry::instance().add<TallTransform>("TallTransform");
        ComponentRegistry::instance().add<Spinner>("Spinner").field("speed", &Spinner::speed).field("label", &Spinner::label);
        BindingRegistry registry;
        addEngineBindings(registry);
        // Bindings go in before start(), and scripts run after it.
        registry.registerAll(lua_);
        lua_.start();
    }
    void run(const std::string& code) { lua_.doString(code, "=test"); }

    // Destroyed in reverse order, so the Lua state and the handles in it go before the engine.
    LogCapture log_;
    Engine engine_;
    LuaState lua_;
};

TEST_F(EngineBindingsTest, GameObjectsFromScripts) {
    // Names without local become globals, which is how the later eval chunks, each compiled on its
    // own, can reach them.
    run(R"(
        local GameObject = Engine.GameObject
        root = GameObject.New("Root")
        child = GameObject.New("Child")
        child.transform:setParent(root.transform)
        child.transform.localPosition = Vector3.New(1, 2, 3)
        root.transform.position = Vector3.New(10, 0, 0)
        spinner = child:addComponent("Spinner")
    )");
    EXPECT_TRUE(eval<bool>(lua_, "Engine.GameObject.find('Root/Child') == child"));
    EXPECT_TRUE(eval<bool>(lua_, "child.transform.parent == root.transform"));
    // The parent sits at x = 10 and the child at 1 relative to it, so its world position is 11.
    // The parent was moved last, so this also shows that children follow.
    EXPECT_FLOAT_EQ(eval<float>(lua_, "child.transform.position.x"), 11.0f);
    EXPECT_EQ(eval<std::string>(lua_, "child:getComponent('Spinner').name"), "Child");
    // Asking again gives a handle equal to the one from addComponent.
    EXPECT_TRUE(eval<bool>(lua_, "child:getComponent('Spinner') == spinner"));
    // A type name that is not registered is an error, so a misspelling is not mistaken for a
    // component that is absent.
    EXPECT_EQ(errorOf(lua_, "child:addComponent('Nothing')"), "GameObject.addComponent: no component type 'Nothing'");
    EXPECT_EQ(errorOf(lua_, "child:getComponent('Nothing')"), "GameObject.getComponent: no component type 'Nothing'");
    EXPECT_TRUE(eval<bool>(lua_, "root:getComponent('Spinner') == nil"));  // a known type that is absent
    // An object has one transform, so adding another returns the one it has.
    EXPECT_TRUE(eval<bool>(lua_, "child:addComponent('Transform') == child.transform"));

    // Deactivating the parent makes the child inactive in the hierarchy, and a search for it by
    // name then finds nothing.
    run("root:setActive(false)");
    EXPECT_FALSE(eval<bool>(lua_, "child.activeInHierarchy"));
    EXPECT_TRUE(eval<bool>(lua_, "Engine.GameObject.find('Child') == nil"));

    // Destroyed at the end of the frame; the script's handles then test as gone.
    run("Engine.Object.destroy(root)");
    EXPECT_FALSE(eval<bool>(lua_, "IsNull(child)"));
    engine_.runFrame(0.02f);
    // Only root was destroyed. Its child and the child's component go with it.
    EXPECT_TRUE(eval<bool>(lua_, "IsNull(child) and IsNull(spinner) and IsNull(root)"));
    // Using a handle that is gone raises a script error that says so.
    EXPECT_NE(errorOf(lua_, "return child.name").find("destroyed"), std::string::npos);
}

// As a template that names it, adding a derived transform turns the object's transform into one:
// parent, children and local values stay.
TEST_F(EngineBindingsTest, AddingATransformTypeTurnsTheObjectsTransformIntoOne) {
    // Label gets a parent, a position and a child first, so that each can be checked after its
    // transform is replaced.
    run(R"(
        parent = Engine.GameObject.New("Parent")
        label = Engine.GameObject.New("Label")
        label.transform:setParent(parent.transform)
        label.transform.localPosition = Vector3.New(4, 5, 6)
        Engine.GameObject.New("Inner").transform:setParent(label.transform)
        wide = label:addComponent("WideTransform")
    )");
    // Both ways to the transform must lead to the new one, not to the one it replaced.
    EXPECT_TRUE(eval<bool>(lua_, "label.transform == wide and label:getComponent('WideTransform') == wide"));
    // The one child is Inner, carried over from the old transform.
    EXPECT_TRUE(eval<bool>(lua_, "wide.parent == parent.transform and wide.childCount == 1"));
    EXPECT_FLOAT_EQ(eval<float>(lua_, "wide.localPosition.y"), 5.0f);
    // The transform it already is, or a base of it, is the one it has.
    EXPECT_TRUE(eval<bool>(lua_, "label:addComponent('WideTransform') == wide and label:addComponent('Transform') == wide"));
    // The transform is already a WideTransform, and TallTransform does not derive from that, so
    // the change is refused.
    EXPECT_EQ(errorOf(lua_, "label:addComponent('TallTransform')"),
              "GameObject.addComponent: a WideTransform cannot become a TallTransform");
}

TEST_F(EngineBindingsTest, TimeAndApplication) {
    // Two frames, so that frameCount reads 2 below.
    engine_.runFrame(0.02f);
    engine_.runFrame(0.02f);
    EXPECT_EQ(eval<int>(lua_, "Engine.Time.frameCount"), 2);
    // The step is given as a float, and 0.02f is not exactly 0.02 once widened to double.
    EXPECT_NEAR(eval<double>(lua_, "Engine.Time.deltaTime"), 0.02, 1e-6);
    run("Engine.Time.timeScale = 0.5; Engine.Application.targetFrameRate = 30");
    // Scripts set the frame rate through Application, but both values are kept in the engine's
    // time.
    EXPECT_FLOAT_EQ(engine_.time().timeScale(), 0.5f);
    EXPECT_EQ(engine_.time().targetFrameRate(), 30);
    EXPECT_NE(errorOf(lua_, "Engine.Time.frameCount = 3").find("read-only"), std::string::npos);

    Application::instance().setVersion("9.8.7");
    EXPECT_EQ(eval<std::string>(lua_, "Engine.Application.version"), "9.8.7");
    EXPECT_FALSE(engine_.quitRequested());
    run("Engine.Application.quit()");
    // quit() only records the request. The engine goes on existing, so the flag can be read here.
    EXPECT_TRUE(engine_.quitRequested());
}

TEST_F(EngineBindingsTest, InputAndScreen) {
    // Input is fed in directly and no frame runs in between, so the key still counts as pressed in
    // this frame.
    Input::current().keyDown(KeyCode::Space);
    Input::current().mouseMoved({12, 34});
    EXPECT_TRUE(eval<bool>(lua_, "Engine.Input.getKeyDown(Engine.KeyCode.Space)"));
    // A key can be given by its code or by its name.
    EXPECT_TRUE(eval<bool>(lua_, "Engine.Input.getKey('space')"));
    EXPECT_FALSE(eval<bool>(lua_, "Engine.Input.getKeyUp('space')"));
    EXPECT_EQ(eval<int>(lua_, "Engine.KeyCode.A"), 97);
    EXPECT_FLOAT_EQ(eval<float>(lua_, "Engine.Input.mousePosition.y"), 34.0f);
    // A touch index that is not in use gives nil, whereas an unknown key or axis name, below, is
    // an error.
    EXPECT_TRUE(eval<bool>(lua_, "Engine.Input.getTouch(5) == nil"));
    EXPECT_EQ(errorOf(lua_, "Engine.Input.getKey('nokey')"), "Input.getKey: no key is named 'nokey'");
    EXPECT_EQ(errorOf(lua_, "Engine.Input.getAxis('Jump')"), "Input.getAxis: no input axis is named 'Jump'");
    // Lets the key go, so that it does not stay held after the test.
    Input::current().keyUp(KeyCode::Space);

    // Higher than wide, so the orientation reads as portrait.
    Screen::setSize(360, 640);
    EXPECT_EQ(eval<int>(lua_, "Engine.Screen.width"), 360);
    EXPECT_EQ(eval<int>(lua_, "Engine.Screen.orientation"), static_cast<int>(ScreenOrientation::Portrait));
    run("Engine.Screen.sleepTimeout = Engine.SleepTimeout.NeverSleep");
    // Scripts set the timeout on Screen, but it is the Application object that holds it.
    EXPECT_EQ(Application::instance().sleepTimeout(), Application::kNeverSleep);
    EXPECT_EQ(errorOf(lua_, "Engine.Screen.orientation = 9"), "Screen.orientation: unknown screen orientation 9");
    // Without a window the wish is kept, for a window to follow when there is one.
    EXPECT_FALSE(eval<bool>(lua_, "Engine.Screen.fullScreen"));
    run("Engine.Screen.fullScreen = true");
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_TRUE(eval<bool>(lua_, "Engine.Screen.fullScreen"));
    // Screen and Application are reached without the fixture and keep their values after the test,
    // so the changes made here are undone.
    Screen::setFullScreen(false);
    Screen::setSize(800, 600);
    Application::instance().setSleepTimeout(Application::kSystemSleepSetting);

    EXPECT_EQ(eval<std::string>(lua_, "Engine.DeviceInfo.deviceUniqueIdentifier"), DeviceInfo::deviceUniqueIdentifier());
    EXPECT_EQ(eval<std::string>(lua_, "Engine.DeviceInfo.deviceUniqueIdentifier").size(), 32u);
    EXPECT_GE(eval<int>(lua_, "Engine.DeviceInfo.processorCount"), 1);
    EXPECT_GT(eval<int>(lua_, "Engine.DeviceInfo.systemMemorySize"), 0);
}

TEST_F(EngineBindingsTest, PreferencesAndLogging) {
    // Without an open store, writing is an error and not silently lost. This has to run before
    // setPreferences below.
    EXPECT_EQ(errorOf(lua_, "Engine.Prefs.setInt('a', 1)"), "Prefs.setInt: no preference store is open");
    testsupport::TempDir dir;
    Preferences prefs((dir / "prefs.json").string());
    // The application gets only a pointer to the local store.
    Application::instance().setPreferences(&prefs);
    run(R"(
        Engine.Prefs.setInt("count", 3)
        Engine.Prefs.setString("lang", "fr")
        Engine.Logger.info("prefs", Engine.Prefs.getInt("count"), Engine.Prefs.getString("lang"),
                           Engine.Prefs.getString("missing", "default"), Engine.Prefs.hasKey("count"))
        Engine.Logger.error("bad", nil)
    )");
    // Must happen before prefs goes out of scope, or the application would be left pointing at a
    // destroyed object.
    Application::instance().setPreferences(nullptr);
    EXPECT_EQ(prefs.getInt("count"), 3);
    // The arguments are joined with tabs. The missing key gives the default passed with it, and
    // the boolean prints as true.
    EXPECT_TRUE(log_.contains(LogLevel::Info, "prefs\t3\tfr\tdefault\ttrue"));
    // A nil in last place is still printed, not cut off.
    EXPECT_TRUE(log_.contains(LogLevel::Error, "bad\tnil"));
}

TEST_F(EngineBindingsTest, TextDictionary) {
    // Setting "a" twice replaces its value, and "b" is removed again, so one entry remains,
    // holding "3".
    run(R"(
        d = Collections.TextDictionary.New()
        d:set("a", "1"); d:set("b", "2"); d:set("a", "3")
        d:remove("b")
    )");
    EXPECT_EQ(eval<int>(lua_, "d.count"), 1);
    EXPECT_EQ(eval<std::string>(lua_, "d:get('a')"), "3");
    // Reading a key that is absent gives nil, not an error.
    EXPECT_TRUE(eval<bool>(lua_, "d:get('b') == nil and not d:containsKey('b')"));
    // The object before the colon is not counted, so the table is argument 2.
    EXPECT_NE(errorOf(lua_, "d:set('k', {})").find("argument 2: string expected, got table"), std::string::npos);
}

TEST_F(EngineBindingsTest, TemplatesFromABundle) {
    testsupport::TempDir dir;
    const std::string path = (dir / "screens.bundle").string();
    // "Spinner" and the field names must match what the fixture registered. The nested position
    // and fields show that children are read in full.
    const std::string json = R"({"name": "Panel", "children": [
        {"name": "Wheel", "transform": {"position": [0, 1, 0]},
         "components": [{"type": "Spinner", "fields": {"speed": 2.5, "label": "spin"}}]}]})";
    // The second template is cut off after its opening brace, so it cannot be parsed.
    testsupport::writeZip(path, {{"ui/Panel.template", json}, {"ui/Broken.template", "{"}});

    run("request = Engine.AssetBundle.loadFromFileAsync('" + path + "')");
    // Loading goes on in the background, so the test polls it, for at most 200 waits of 5 ms,
    // about a second. The limit keeps a load that never finishes from hanging the test.
    for (int i = 0; i < 200 && !eval<bool>(lua_, "request.isDone"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Assets are asked for by bare name, without the folder and extension that they have in the
    // archive.
    run(R"(
        local bundle = request.assetBundle
        panel = bundle:loadAsset("Panel"):instantiate()
        broken = bundle:loadAsset("Broken")
    )");
    EXPECT_EQ(eval<std::string>(lua_, "panel.name"), "Panel");
    // Panel has no position of its own, so the wheel's world height equals its local 1.
    EXPECT_FLOAT_EQ(eval<float>(lua_, "panel.transform:find('Wheel').position.y"), 1.0f);
    auto* wheel = engine_.scene().find("Panel/Wheel");
    // ASSERT ends the test here, since the checks below would use a null pointer.
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(wheel->getComponent<Spinner>(), nullptr);
    EXPECT_FLOAT_EQ(wheel->getComponent<Spinner>()->speed, 2.5f);
    EXPECT_EQ(wheel->getComponent<Spinner>()->label, "spin");
    // A template that cannot be read gives nil and a log line that names it. The script runs on
    // without an error.
    EXPECT_TRUE(eval<bool>(lua_, "broken == nil"));
    EXPECT_TRUE(log_.containsSubstring("cannot load \"ui/Broken.template\""));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// What a class offers, listed for scripts: its functions and properties with those of its bases,
// from the class table or from an instance.
TEST_F(EngineBindingsTest, DescribeListsFunctionsAndPropertiesWithTheBasesOnes) {
    // Builds one line from four checks: the class table and an instance give the same name, the
    // functions include addComponent and destroy, the properties include activeSelf and name, and
    // a function is not listed among the properties. The last check should fail, hence the closing
    // false.
    run(R"(
        local d = Engine.describe(Engine.GameObject)
        local fromObject = Engine.describe(Engine.GameObject.New('Probe'))
        local function has(list, name) for _, n in ipairs(list) do if n == name then return true end end return false end
        result = d.name .. ' ' .. tostring(fromObject.name == d.name)
            .. ' ' .. tostring(has(d.functions, 'addComponent') and has(d.functions, 'destroy'))
            .. ' ' .. tostring(has(d.properties, 'activeSelf') and has(d.properties, 'name'))
            .. ' ' .. tostring(has(d.properties, 'addComponent'))
    )");
    EXPECT_EQ(eval<std::string>(lua_, "result"), "Engine.GameObject true true true false");
    // A plain number is neither a class nor an object, and the message names the type it got.
    EXPECT_EQ(errorOf(lua_, "Engine.describe(5)"), "Engine.describe: a class or an object of one expected, got number");
}

}  // namespace
}  // namespace engine
