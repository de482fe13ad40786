// The player's input and the screen, for scripts: Engine.Input, Engine.KeyCode, Engine.TouchPhase,
// Engine.Touch, Engine.Screen, Engine.ScreenOrientation and Engine.SleepTimeout.
#include "engine/base/Application.h"
#include "engine/base/Screen.h"
#include "engine/input/Input.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

#include <stdexcept>
#include <string>

namespace engine {

namespace {

// A key as scripts name it: a KeyCode number or a key's name ("space", "a", "LeftShift").
struct KeyArgument {
    // Read only when byName is false; otherwise name holds the key. The default of -1 is replaced
    // in LuaValue's check for any argument that is not a string.
    int code = -1;
    std::string name;
    bool byName = false;
};

// Turns what the script passed into a KeyCode, or throws with the offending name or number in the
// message. The key functions of Engine.Input go through here, so a misspelt key raises an error
// instead of reading as a key that is never pressed.
KeyCode keyOf(const KeyArgument& key) {
    if (key.byName) {
        if (auto code = keyCodeFromName(key.name)) return *code;
        throw std::invalid_argument("no key is named '" + key.name + "'");
    }
    // Any integer can be cast to KeyCode, so the test for a real key is whether keyCodeName has a
    // name for it.
    if (keyCodeName(static_cast<KeyCode>(key.code)).empty())
        throw std::invalid_argument("no key has the code " + std::to_string(key.code));
    return static_cast<KeyCode>(key.code);
}

// Asked for at each call, so no bound function holds on to an Input object.
Input& input() { return Input::current(); }

// Shared by getAxis and getAxisRaw, with raw choosing between them. An empty result means the axis
// is unknown and becomes an error, which keeps it apart from an axis resting at 0.
float axis(const std::string& name, bool raw) {
    auto v = raw ? input().getAxisRaw(name) : input().getAxis(name);
    if (!v) throw std::invalid_argument("no input axis is named '" + name + "'");
    return *v;
}

// Empty types that serve only as ClassBinder's template argument, for tables that hold nothing but
// constants. No object of them is made here.
struct KeyCodeNames {};
struct TouchPhaseNames {};
struct ScreenOrientationNames {};
struct SleepTimeoutNames {};

}  // namespace

// Lets bound functions take a KeyArgument as a parameter. The specialization has to stand before
// registerInput, whose lambdas use it.
template <>
struct LuaValue<KeyArgument> {
    static constexpr const char* kLabel = "KeyCode or key name";
    static KeyArgument check(lua_State* L, int i) {
        KeyArgument key;
        // Compares the exact type because lua_isstring is also true for numbers. A number is thus
        // taken as a code and a string as a name, even one made of digits: "32" is looked up as a
        // key called 32, not as code 32.
        if (lua_type(L, i) == LUA_TSTRING) {
            key.byName = true;
            key.name = lua_tostring(L, i);
        } else {
            // Raises a Lua argument error when the value is neither a string nor a number.
            key.code = static_cast<int>(luaL_checkinteger(L, i));
        }
        return key;
    }
    // Looks at the type only and raises nothing. Whether such a key exists is decided later, in
    // keyOf.
    static bool test(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER || lua_type(L, i) == LUA_TSTRING; }
};

void registerInput(LuaState& lua) {
    {
        // The enclosing block ends this named binder before the next one is made, just as the
        // unnamed binders below end with their own statement.
        ClassBinder<KeyCodeNames> codes(lua, "KeyCode", "Engine");
        int count = 0;
        const KeyCode* all = allKeyCodes(count);
        // The constants take their names from keyCodeName, the function keyOf checks numbers with,
        // so a code listed under a non-empty name is one that keyOf accepts.
        for (int i = 0; i < count; ++i) codes.constant(keyCodeName(all[i]), static_cast<int>(all[i]));
    }
    ClassBinder<TouchPhaseNames>(lua, "TouchPhase", "Engine")
        .constant("Began", static_cast<int>(TouchPhase::Began))
        .constant("Moved", static_cast<int>(TouchPhase::Moved))
        .constant("Stationary", static_cast<int>(TouchPhase::Stationary))
        .constant("Ended", static_cast<int>(TouchPhase::Ended))
        .constant("Canceled", static_cast<int>(TouchPhase::Canceled));

    // The phase is handed over as a plain integer, so scripts can compare it with the TouchPhase
    // constants, which are cast from the same enum.
    ClassBinder<Touch>(lua, "Touch", "Engine")
        .property("fingerId", &Touch::fingerId)
        .property("position", &Touch::position)
        .property("rawPosition", &Touch::rawPosition)
        .property("deltaPosition", &Touch::deltaPosition)
        .property("deltaTime", &Touch::deltaTime)
        .property("tapCount", &Touch::tapCount)
        .property("phase", [](Touch& t) { return static_cast<int>(t.phase); });

    ClassBinder<Input>(lua, "Input", "Engine")
        .staticFunction("getKey", [](KeyArgument key) { return input().getKey(keyOf(key)); }, {"key"})
        .staticFunction("getKeyDown", [](KeyArgument key) { return input().getKeyDown(keyOf(key)); }, {"key"})
        .staticFunction("getKeyUp", [](KeyArgument key) { return input().getKeyUp(keyOf(key)); }, {"key"})
        .staticFunction("getMouseButton", [](int button) { return input().getMouseButton(button); }, {"button"})
        .staticFunction("getMouseButtonDown", [](int button) { return input().getMouseButtonDown(button); }, {"button"})
        .staticFunction("getMouseButtonUp", [](int button) { return input().getMouseButtonUp(button); }, {"button"})
        .staticFunction("getAxis", [](const std::string& name) { return axis(name, false); }, {"axisName"})
        .staticFunction("getAxisRaw", [](const std::string& name) { return axis(name, true); }, {"axisName"})
        // Nil past touchCount.
        .staticFunction("getTouch", [](int index) { return input().getTouch(index); }, {"index"})
        .staticProperty("touchCount", [] { return input().touchCount(); })
        .staticProperty("touchSupported", [] { return input().touchSupported(); })
        .staticProperty("multiTouchEnabled", [] { return input().multiTouchEnabled(); },
                        [](bool on) { input().setMultiTouchEnabled(on); })
        .staticProperty("simulateMouseWithTouches", [] { return input().simulateMouseWithTouches(); },
                        [](bool on) { input().setSimulateMouseWithTouches(on); })
        .staticProperty("anyKey", [] { return input().anyKey(); })
        .staticProperty("anyKeyDown", [] { return input().anyKeyDown(); })
        .staticProperty("mousePosition", [] {
            // Widened to three components with z at 0: a pointer at (120, 45) reads as (120, 45,
            // 0).
            Vector2 p = input().mousePosition();
            return Vector3{p.x, p.y, 0};
        })
        .staticProperty("mouseScrollDelta", [] { return input().mouseScrollDelta(); })
        .staticProperty("inputString", [] { return input().inputString(); })
        .staticProperty("acceleration", [] { return input().acceleration(); });

    ClassBinder<ScreenOrientationNames>(lua, "ScreenOrientation", "Engine")
        .constant("Portrait", static_cast<int>(ScreenOrientation::Portrait))
        .constant("PortraitUpsideDown", static_cast<int>(ScreenOrientation::PortraitUpsideDown))
        .constant("LandscapeLeft", static_cast<int>(ScreenOrientation::LandscapeLeft))
        .constant("LandscapeRight", static_cast<int>(ScreenOrientation::LandscapeRight))
        .constant("AutoRotation", static_cast<int>(ScreenOrientation::AutoRotation));

    // The same two values as kNeverSleep and kSystemSleepSetting in Engine.Application, so either
    // table's constants work with either sleepTimeout property.
    ClassBinder<SleepTimeoutNames>(lua, "SleepTimeout", "Engine")
        .constant("NeverSleep", Application::kNeverSleep)
        .constant("SystemSetting", Application::kSystemSleepSetting);

    ClassBinder<Screen>(lua, "Screen", "Engine")
        .staticProperty("width", [] { return Screen::width(); })
        .staticProperty("height", [] { return Screen::height(); })
        .staticProperty("dpi", [] { return Screen::dpi(); })
        .staticProperty("orientation", [] { return static_cast<int>(Screen::currentOrientation()); },
                        [](int o) {
                            // Checked before the cast, which would accept any integer. 1 and 5
                            // pass, while 0 and 6 throw and leave the orientation unchanged.
                            if (o < 1 || o > 5) throw std::invalid_argument("unknown screen orientation " + std::to_string(o));
                            Screen::setOrientation(static_cast<ScreenOrientation>(o));
                        })
        .staticProperty("safeArea", [] { return Screen::safeArea(); })
        .staticProperty("fullScreen", [] { return Screen::fullScreen(); }, [](bool on) { Screen::setFullScreen(on); })
        // The same setting as Engine.Application.sleepTimeout.
        .staticProperty("sleepTimeout", [] { return Application::instance().sleepTimeout(); },
                        [](int timeout) { Application::instance().setSleepTimeout(timeout); });
}

}  // namespace engine
