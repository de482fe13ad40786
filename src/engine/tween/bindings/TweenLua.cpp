// The tweening library for scripts. Values keep the shapes scripts know: numbers, text, and the
// value tables (Vector2, Vector3, Vector4, Quaternion, Color, Rect) plus RectOffset as a table of
// left, right, top and bottom. A getter or setter whose script fails is logged with its
// traceback and its tween is killed; a failing callback is logged and the tween goes on.
#include "engine/tween/bindings/TweenLua.h"

#include "engine/base/Random.h"

#include "engine/lua/ClassBinder.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <lua.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

using namespace engine::tween;

// Whatever value a script passed, read where it lies on the stack while the call runs.
struct ScriptArgument {
    // The state whose stack holds the argument. It is borrowed, so a ScriptArgument must not be
    // stored in a tween or callback: the slot belongs to the running call only.
    lua_State* L = nullptr;
    // Position from the bottom of the stack, counted from 1. The default 0 names no slot, so an
    // argument is usable only once check has filled it.
    int index = 0;
};

// Lets a bound function take an argument without a type check by the binder. Since test accepts
// everything, the receiving function has to sort out the types itself, as tweenByEndValue and idOf
// do with lua_type.
template <>
struct LuaValue<ScriptArgument> {
    static constexpr const char* kLabel = "any";
    // A negative index counts from the top and would point elsewhere after the next push, and
    // hasField and hasMetatable both push. It is therefore turned into a position from the bottom:
    // with four values on the stack, -1 becomes 4 + (-1) + 1 = 4.
    static ScriptArgument check(lua_State* L, int i) { return {L, i < 0 ? lua_gettop(L) + i + 1 : i}; }
    static bool test(lua_State*, int) { return true; }
};

// Carries a RectOffset to and from scripts as a table of whole numbers. Having this specialization
// is what allows scriptTween<RectOffset> to convert what the getter returns and what the setter
// receives.
template <>
struct LuaValue<RectOffset> {
    static constexpr const char* kLabel = "RectOffset";
    // One list of names serves push, check and test. Its order has to match the values array in
    // push and the order in which check fills the result, or the sides would be swapped.
    static constexpr const char* kNames[] = {"left", "right", "top", "bottom"};
    static void push(lua_State* L, const RectOffset& v) {
        // Room for four named fields and no array part, so that the table need not grow while it
        // is filled.
        lua_createtable(L, 0, 4);
        const int values[] = {v.left, v.right, v.top, v.bottom};
        for (int i = 0; i < 4; ++i) {
            lua_pushinteger(L, values[i]);
            // The number is on top and the table just below it, hence -2. Setting the field pops
            // the number, which leaves the table on top again for the next round and, after the
            // last one, as the single pushed result.
            lua_setfield(L, -2, kNames[i]);
        }
    }
    // Fields are read as floats and rounded to the nearest whole number, halves away from zero:
    // 2.5 gives 3 and -2.5 gives -3. A script may thus pass computed fractions without their being
    // cut towards zero.
    static RectOffset check(lua_State* L, int i) {
        float values[4];
        if (!engine::detail::readValueTable(L, i, kNames, values, 4, 4)) engine::detail::throwTypeError(L, i, kLabel);
        return {static_cast<int>(std::lround(values[0])), static_cast<int>(std::lround(values[1])),
                static_cast<int>(std::lround(values[2])), static_cast<int>(std::lround(values[3]))};
    }
    // Uses the same reader with the same arguments as check, so the two agree on which tables are
    // accepted.
    static bool test(lua_State* L, int i) {
        float values[4];
        return engine::detail::readValueTable(L, i, kNames, values, 4, 4);
    }
};

namespace {

// Empty tag types. ClassBinder takes a type as its template argument, and these give the function
// table and each table of names one of its own; no object of them is needed.
struct TweenModule {};
struct EaseNames {};
struct LoopTypeNames {};
struct PathModeNames {};
struct PathTypeNames {};
struct RotateModeNames {};
struct ScrambleModeNames {};

// An enumeration value from a script's number, refused when it names none.
template <class E>
E enumFrom(std::optional<int> value, int last, const char* what) {
    // A left-out value counts as 0, so every enumeration used here must have a sensible meaning
    // for 0, such as Fast for the rotate mode.
    const int v = value.value_or(0);
    // The bound last is inclusive, and the values are taken to run from 0 to last without gaps.
    // With last 3, a script's 3 is cast while 4 throws "unknown rotate mode 4". The check comes
    // before the cast because static_cast itself refuses nothing.
    if (v < 0 || v > last) throw std::invalid_argument(std::string("unknown ") + what + " " + std::to_string(v));
    return static_cast<E>(v);
}

// A shake's settings from a script's arguments; left-out ones keep their defaults.
ShakeSettings shakeSettings(float duration, Vector3 strength, std::optional<float> vibrato,
                            std::optional<float> randomness, std::optional<bool> snapping, std::optional<bool> fadeOut) {
    // Starts from the struct's own defaults, which the value_or calls below read back. The
    // defaults are therefore written in ShakeSettings alone and need no second copy here.
    ShakeSettings settings;
    settings.seed = Random::shared().seed();  // every shake of its own
    settings.duration = duration;
    settings.strength = strength;
    settings.vibrato = vibrato.value_or(settings.vibrato);
    settings.randomness = randomness.value_or(settings.randomness);
    settings.snapping = snapping.value_or(settings.snapping);
    settings.fadeOut = fadeOut.value_or(settings.fadeOut);
    return settings;
}


// Moves a freshly made tweener to the heap under shared ownership, the form in which the
// tweener-making functions here hand their result to a script.
std::shared_ptr<Tweener> shared(Tweener t) { return std::make_shared<Tweener>(std::move(t)); }

// Runs before a tween is created, so that a missing function is reported to the script at the call
// that left it out and not later, when the tween would first need it.
void requireFunctions(const LuaFunction& getter, const LuaFunction& setter) {
    if (!getter.isSet()) throw std::invalid_argument("a getter function is required");
    if (!setter.isSet()) throw std::invalid_argument("a setter function is required");
}

// Builds a tween whose value lives in the script. T decides everything: the getter's result is
// converted to T, the setter is called with a T, and the manager interpolates T. The explicit
// forms such as toInt and toColor are this same template with T fixed.
template <class T>
std::shared_ptr<Tweener> scriptTween(const LuaFunction& getter, const LuaFunction& setter, T end, float duration) {
    requireFunctions(getter, setter);
    // Both functions are captured by copy. The parameters are references to the call's own
    // arguments, while the tween goes on calling the functions after this call has returned.
    return shared(TweenManager::running().to<T>([getter] { return getter.call<T>(); }, [setter](const T& v) { setter.call(v); },
                                        std::move(end), duration));
}

// The script's functions exchange quaternions, but the end is given as Euler angles together with
// a mode. That is why rotations go through toRotation and cannot use scriptTween.
std::shared_ptr<Tweener> scriptRotation(const LuaFunction& getter, const LuaFunction& setter, Vector3 endAngles,
                                        float duration, RotateMode mode) {
    requireFunctions(getter, setter);
    return shared(TweenManager::running().toRotation([getter] { return getter.call<Quaternion>(); },
                                             [setter](const Quaternion& q) { setter.call(q); }, endAngles, duration,
                                             mode));
}

// Tells whether a field reads as something other than nil. lua_getfield honours an __index
// metamethod, so a field supplied through a metatable counts as well.
bool hasField(lua_State* L, int index, const char* name) {
    lua_getfield(L, index, name);
    const bool present = !lua_isnil(L, -1);
    // Removes the value, nil included, so that the stack is as it was and tweenByEndValue can
    // probe one name after another.
    lua_pop(L, 1);
    return present;
}

// Compares identity: the value must carry the very metatable kept in the registry under ref, and a
// table that merely has the same fields does not match.
bool hasMetatable(lua_State* L, int index, int ref) {
    // A negative ref stands for no stored metatable. lua_getmetatable pushes nothing when the
    // value has none, so this early return leaves nothing to pop.
    if (ref < 0 || !lua_getmetatable(L, index)) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    // The stored metatable is on top and the value's own is below it. The raw comparison runs no
    // __eq metamethod, and both are popped afterwards.
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

// Tween.to: the kind of tween follows the end value.
std::shared_ptr<Tweener> tweenByEndValue(const LuaFunction& getter, const LuaFunction& setter, ScriptArgument end,
                                         float duration) {
    lua_State* L = end.L;
    const int i = end.index;
    // lua_type reports the actual type without conversion. The text "5" therefore starts a text
    // tween and the number 5 a number tween, although Lua would convert either into the other.
    switch (lua_type(L, i)) {
        // A plain number is tweened as a double. A script that wants whole numbers or another
        // width calls toInt, toLong or one of the other explicit forms.
        case LUA_TNUMBER: return scriptTween<double>(getter, setter, lua_tonumber(L, i), duration);
        case LUA_TSTRING: return scriptTween<std::string>(getter, setter, LuaValue<std::string>::check(L, i), duration);
        case LUA_TTABLE: {
            const auto& refs = LuaState::from(L)->support();
            // Must come before the field tests: a quaternion has x, y, z and w and would otherwise
            // be taken for a Vector4 and blended component by component. Its end is turned into
            // Euler angles, since scriptRotation takes those.
            if (hasMetatable(L, i, refs.quaternion))
                return scriptRotation(getter, setter, LuaValue<Quaternion>::check(L, i).eulerAngles(), duration,
                                      RotateMode::Fast);
            // From here the fields decide, the most telling first. A Vector4 also has z and y, and
            // a Vector3 also has y, so the tests run from w down to y. A table {x=1, y=2, z=3}
            // fails left, r, width and w, then matches z and becomes a Vector3; testing y first
            // would have dropped its z.
            if (hasField(L, i, "left")) return scriptTween<RectOffset>(getter, setter, LuaValue<RectOffset>::check(L, i), duration);
            if (hasField(L, i, "r")) return scriptTween<Color>(getter, setter, LuaValue<Color>::check(L, i), duration);
            if (hasField(L, i, "width")) return scriptTween<Rect>(getter, setter, LuaValue<Rect>::check(L, i), duration);
            if (hasField(L, i, "w")) return scriptTween<Vector4>(getter, setter, LuaValue<Vector4>::check(L, i), duration);
            if (hasField(L, i, "z")) return scriptTween<Vector3>(getter, setter, LuaValue<Vector3>::check(L, i), duration);
            if (hasField(L, i, "y")) return scriptTween<Vector2>(getter, setter, LuaValue<Vector2>::check(L, i), duration);
            // A table with none of these fields, such as {} or {x=1}, leaves the switch and is
            // refused below like a value of the wrong type.
            break;
        }
        default: break;
    }
    // The message says argument 3 because endValue is the third parameter of Tween.to. It ends
    // with the Lua type name, for instance "got boolean" or "got table".
    throw std::invalid_argument(std::string("argument 3: a number, a text or a value table expected, got ") +
                                luaL_typename(L, i));
}

// Turns a script's value into an id. Numbers and texts stay different kinds, so 7 and "7" are not
// the same id. Nil gives the empty id, which setId passes on and byTargetOrId refuses.
TweenId idOf(ScriptArgument id) {
    switch (lua_type(id.L, id.index)) {
        case LUA_TNUMBER: return TweenId{lua_tonumber(id.L, id.index)};
        // Copied into a std::string because the pointer from lua_tostring is good only while Lua
        // keeps the text, and an id outlives the call.
        case LUA_TSTRING: return TweenId{std::string(lua_tostring(id.L, id.index))};
        case LUA_TNIL: return TweenId{};
        default:
            throw std::invalid_argument(std::string("an id is a number or a text, got ") + luaL_typename(id.L, id.index));
    }
}

// The by-target-or-id forms: an engine object is a target, a number or a text an id.
template <class ByTarget, class ById>
int byTargetOrId(ScriptArgument key, ByTarget byTarget, ById byId) {
    // Userdata has to be recognised before idOf is called, since idOf throws for anything but a
    // number, a text or nil. Exactly one of the two functions is called, and its int is the result
    // for the script.
    if (lua_type(key.L, key.index) == LUA_TUSERDATA) return byTarget(LuaValue<Object*>::check(key.L, key.index));
    TweenId id = idOf(key);
    // Index 0 is the empty id that idOf makes from nil. Refusing it turns a call such as kill with
    // an unset variable into an error instead of a request to the manager under an empty id.
    if (id.index() == 0) throw std::invalid_argument("a target or an id is required");
    return byId(id);
}

TweenCallback scriptCallback(LuaFunction f) {
    // Nil from the script becomes an empty callback and not a wrapper around an unset function, so
    // the tween can see that there is nothing to call.
    if (!f.isSet()) return {};
    // The function is moved into the lambda, which holds it for as long as the callback exists. It
    // is called without arguments; onStepComplete needs one and builds its own lambda.
    return [f = std::move(f)] { f.call(); };
}

Tween& requireTween(Tween* t) {
    // A tween argument arrives as a pointer and may be null, while the sequence methods take a
    // reference. This check has to come before the dereference.
    if (!t) throw std::invalid_argument("a tween is required");
    return *t;
}

// The options and callbacks, on the tweener and the sequence alike; each returns the tween itself
// so that calls chain.
template <class H>
void bindOptions(ClassBinder<H>& b) {
    // Bound once for each H instead of once on Tween, because the returned H& keeps the exact
    // type. After setEase a script can still call append on a sequence or setRelative on a
    // tweener.
    b.function("setEase",
               [](H& t, long long ease, std::optional<float> a, std::optional<float> p) -> H& {
                   // The two curve parameters are optional independently of each other; a left-out
                   // one is passed as EaseCurve::kDefault.
                   return t.setEase(easeFromNumber(ease), a.value_or(EaseCurve::kDefault), p.value_or(EaseCurve::kDefault));
               },
               {"ease", "a", "b"})
        .function("setDelay", [](H& t, float seconds) -> H& { return t.setDelay(seconds); }, {"seconds"})
        .function("setLoops",
                  [](H& t, int count, std::optional<int> type) -> H& {
                      const int kind = type.value_or(0);
                      // Only 0 to 2 are cast, the numbers in the LoopType table bound below.
                      // setLoops(3) repeats with type 0, Restart, while setLoops(3, 3) throws
                      // "unknown loop type 3".
                      if (kind < 0 || kind > 2) throw std::invalid_argument("unknown loop type " + std::to_string(kind));
                      return t.setLoops(count, static_cast<LoopType>(kind));
                  },
                  {"count", "loopType"})
        .function("setAutoKill", [](H& t, bool autoKill) -> H& { return t.setAutoKill(autoKill); }, {"autoKill"})
        .function("setUnscaledTime", [](H& t, std::optional<bool> unscaled) -> H& {
            // Calling it without an argument switches unscaled time on; only an explicit false
            // switches it off.
            return t.setUnscaledTime(unscaled.value_or(true));
        }, {"unscaled"})
        .function("setId", [](H& t, ScriptArgument id) -> H& { return t.setId(idOf(id)); }, {"id"})
        .function("setTarget", [](H& t, Object* target) -> H& { return t.setTarget(target); }, {"target"})
        .function("onStart", [](H& t, LuaFunction f) -> H& { return t.onStart(scriptCallback(std::move(f))); }, {"callback"})
        .function("onPlay", [](H& t, LuaFunction f) -> H& { return t.onPlay(scriptCallback(std::move(f))); }, {"callback"})
        .function("onUpdate", [](H& t, LuaFunction f) -> H& { return t.onUpdate(scriptCallback(std::move(f))); }, {"callback"})
        .function("onStepComplete",
                  [](H& t, LuaFunction f) -> H& {
                      // Called with the number of loops completed so far.
                      if (!f.isSet()) return t.onStepComplete({});
                      // The callback runs after this call, when the reference t may be gone, so it
                      // keeps a Tween handle of its own. The count is read from that handle at
                      // each call, not once at registration.
                      Tween self = t;
                      return t.onStepComplete([f = std::move(f), self] { f.call(self.completedLoops()); });
                  },
                  {"callback"})
        .function("onComplete", [](H& t, LuaFunction f) -> H& { return t.onComplete(scriptCallback(std::move(f))); }, {"callback"})
        .function("onKill", [](H& t, LuaFunction f) -> H& { return t.onKill(scriptCallback(std::move(f))); }, {"callback"});
}

// Binds a table of named numbers for scripts. E serves only as the tag that keeps one table apart
// from the next, so every call needs a type of its own.
template <class E>
void bindNames(LuaState& lua, const char* name, std::initializer_list<std::pair<const char*, int>> values) {
    ClassBinder<E> b(lua, name, "Tween");
    for (const auto& [key, value] : values) b.constant(key, value);
}

}  // namespace

// Binds the library itself: the functions that create and steer tweens, then the names of the
// enumerations, then the tween types. Tween is bound before Tweener and Sequence, which both name
// it as their base.
void registerTween(LuaState& lua) {
    ClassBinder<TweenModule>(lua, "Tween")
        .staticFunction("to", &tweenByEndValue, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toFloat", &scriptTween<float>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toDouble", &scriptTween<double>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toInt", &scriptTween<int32_t>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toLong", &scriptTween<int64_t>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toUInt", &scriptTween<uint32_t>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toULong", &scriptTween<uint64_t>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toText", &scriptTween<std::string>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toVector2", &scriptTween<Vector2>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toVector3", &scriptTween<Vector3>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toVector4", &scriptTween<Vector4>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toColor", &scriptTween<Color>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toRect", &scriptTween<Rect>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toRectOffset", &scriptTween<RectOffset>, {"getter", "setter", "endValue", "duration"})
        .staticFunction("toRotation",
                        [](const LuaFunction& getter, const LuaFunction& setter, Vector3 endAngles, float duration,
                           std::optional<int> mode) {
                            const int m = mode.value_or(0);
                            // Rotate modes run from 0 to 3, as in the RotateMode table below. The
                            // check precedes scriptRotation, so an unknown mode is reported before
                            // the functions are looked at and before a tween exists.
                            if (m < 0 || m > 3) throw std::invalid_argument("unknown rotate mode " + std::to_string(m));
                            return scriptRotation(getter, setter, endAngles, duration, static_cast<RotateMode>(m));
                        },
                        {"getter", "setter", "endAngles", "duration", "rotateMode"})
        .staticFunction("timer", [](float duration) { return shared(TweenManager::running().timer(duration)); }, {"duration"})
        .staticFunction("sequence", [] { return std::make_shared<Sequence>(TweenManager::running().sequence()); })
        .staticFunction("kill",
                        [](ScriptArgument key, std::optional<bool> complete) {
                            TweenManager& m = TweenManager::running();
                            // Without the second argument the tweens are killed but not completed
                            // first.
                            const bool c = complete.value_or(false);
                            // The lambdas may capture by reference because byTargetOrId calls one
                            // of them before it returns. Their parameter types select the
                            // manager's overload, for a target or for an id.
                            return byTargetOrId(key, [&](Object* o) { return m.kill(o, c); },
                                                [&](const TweenId& id) { return m.kill(id, c); });
                        },
                        {"targetOrId", "complete"})
        .staticFunction("killAll", [](std::optional<bool> complete) { return TweenManager::running().killAll(complete.value_or(false)); },
                        {"complete"})
        .staticFunction("pause", [](ScriptArgument key) {
            // Pause, play, restart, rewind and complete all follow this pattern: the key is sorted
            // into target or id, and the manager's overload of the same name gives the result.
            TweenManager& m = TweenManager::running();
            return byTargetOrId(key, [&](Object* o) { return m.pause(o); }, [&](const TweenId& id) { return m.pause(id); });
        }, {"targetOrId"})
        .staticFunction("play", [](ScriptArgument key) {
            TweenManager& m = TweenManager::running();
            return byTargetOrId(key, [&](Object* o) { return m.play(o); }, [&](const TweenId& id) { return m.play(id); });
        }, {"targetOrId"})
        .staticFunction("restart", [](ScriptArgument key) {
            TweenManager& m = TweenManager::running();
            return byTargetOrId(key, [&](Object* o) { return m.restart(o); }, [&](const TweenId& id) { return m.restart(id); });
        }, {"targetOrId"})
        .staticFunction("rewind", [](ScriptArgument key) {
            TweenManager& m = TweenManager::running();
            return byTargetOrId(key, [&](Object* o) { return m.rewind(o); }, [&](const TweenId& id) { return m.rewind(id); });
        }, {"targetOrId"})
        .staticFunction("complete", [](ScriptArgument key) {
            TweenManager& m = TweenManager::running();
            return byTargetOrId(key, [&](Object* o) { return m.complete(o); }, [&](const TweenId& id) { return m.complete(id); });
        }, {"targetOrId"});

    // Scripts hand these numbers back through setEase, which passes them to easeFromNumber. The
    // two have to agree, so a number must not be changed here alone.
    bindNames<EaseNames>(lua, "Ease", {
        {"Unset", 0}, {"Linear", 1}, {"InSine", 2}, {"OutSine", 3}, {"InOutSine", 4}, {"InQuad", 5}, {"OutQuad", 6},
        {"InOutQuad", 7}, {"InCubic", 8}, {"OutCubic", 9}, {"InOutCubic", 10}, {"InQuart", 11}, {"OutQuart", 12},
        {"InOutQuart", 13}, {"InQuint", 14}, {"OutQuint", 15}, {"InOutQuint", 16}, {"InExpo", 17}, {"OutExpo", 18},
        {"InOutExpo", 19}, {"InCirc", 20}, {"OutCirc", 21}, {"InOutCirc", 22}, {"InElastic", 23}, {"OutElastic", 24},
        {"InOutElastic", 25}, {"InBack", 26}, {"OutBack", 27}, {"InOutBack", 28}, {"InBounce", 29}, {"OutBounce", 30},
        {"InOutBounce", 31}, {"Flash", 32}, {"InFlash", 33}, {"OutFlash", 34}, {"InOutFlash", 35},
    });
    // The numbers are written out and are cast straight to LoopType in setLoops. A new kind needs
    // an entry here and a higher bound there.
    bindNames<LoopTypeNames>(lua, "LoopType", {{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}});
    // These values come from the enumeration itself, but tweenPath accepts only 0 to 3, so a
    // further mode has to raise that bound too.
    bindNames<PathModeNames>(lua, "PathMode", {
        {"Ignore", static_cast<int>(PathMode::Ignore)}, {"Full3D", static_cast<int>(PathMode::Full3D)},
        {"TopDown2D", static_cast<int>(PathMode::TopDown2D)}, {"Sidescroller2D", static_cast<int>(PathMode::Sidescroller2D)},
    });
    // tweenPath checks the path type against an upper bound of 1, which has to grow along with
    // this table.
    bindNames<PathTypeNames>(lua, "PathType", {
        {"Linear", static_cast<int>(PathType::Linear)}, {"CatmullRom", static_cast<int>(PathType::CatmullRom)},
    });
    // The upper bound 3 for these modes stands in toRotation, tweenRotation and
    // tweenLocalRotation; all three have to follow when a mode is added.
    bindNames<RotateModeNames>(lua, "RotateMode",
                               {{"Fast", 0}, {"FastBeyond360", 1}, {"WorldAxisAdd", 2}, {"LocalAxisAdd", 3}});
    bindNames<ScrambleModeNames>(lua, "ScrambleMode", {
        {"None", static_cast<int>(ScrambleMode::None)}, {"Digits", static_cast<int>(ScrambleMode::Digits)},
        {"Letters", static_cast<int>(ScrambleMode::Letters)}, {"Spaces", static_cast<int>(ScrambleMode::Spaces)},
    });

    // The controls common to tweeners and sequences. Left-out flags mean: elapsed and duration
    // count the loops, restart includes the delay, gotoTime does not start playing, and kill does
    // not complete. The restart, gotoTime and kill wrappers return nothing, so a chain of calls
    // ends with them.
    ClassBinder<Tween>(lua, "Tween", "Tween")
        .function("isActive", &Tween::isActive)
        .function("isPlaying", &Tween::isPlaying)
        .function("isComplete", &Tween::isComplete)
        .function("elapsed", [](Tween& t, std::optional<bool> loops) { return t.elapsed(loops.value_or(true)); }, {"includeLoops"})
        .function("duration", [](Tween& t, std::optional<bool> loops) { return t.duration(loops.value_or(true)); }, {"includeLoops"})
        .function("completedLoops", &Tween::completedLoops)
        .function("play", &Tween::play)
        .function("pause", &Tween::pause)
        .function("togglePause", &Tween::togglePause)
        .function("restart", [](Tween& t, std::optional<bool> delay) { t.restart(delay.value_or(true)); }, {"includeDelay"})
        .function("rewind", &Tween::rewind)
        .function("complete", &Tween::complete)
        .function("gotoTime", [](Tween& t, float seconds, std::optional<bool> play) { t.gotoTime(seconds, play.value_or(false)); },
                  {"seconds", "andPlay"})
        .function("kill", [](Tween& t, std::optional<bool> complete) { t.kill(complete.value_or(false)); }, {"complete"});

    // Kept in a variable because bindOptions takes the binder by reference, and more functions are
    // added to the same binder after it.
    ClassBinder<Tweener> tweener(lua, "Tweener", "Tween");
    tweener.base<Tween>();
    bindOptions(tweener);
    // Left-out flags differ here: setRelative() and setSnapping() switch their option on, while
    // from() takes its value as not relative.
    tweener.function("setRelative", [](Tweener& t, std::optional<bool> r) -> Tweener& { return t.setRelative(r.value_or(true)); }, {"relative"})
        .function("setSnapping", [](Tweener& t, std::optional<bool> s) -> Tweener& { return t.setSnapping(s.value_or(true)); }, {"snapping"})
        .function("from", [](Tweener& t, std::optional<bool> r) -> Tweener& { return t.from(r.value_or(false)); }, {"relative"});

    // Set up in the same order as the tweener: base first, then the shared options, then what only
    // a sequence can do. These functions also return the sequence, so building steps and options
    // can be mixed in one chain.
    ClassBinder<Sequence> sequence(lua, "Sequence", "Tween");
    sequence.base<Tween>();
    bindOptions(sequence);
    sequence.function("append", [](Sequence& s, Tween* t) -> Sequence& { return s.append(requireTween(t)); }, {"tween"})
        .function("prepend", [](Sequence& s, Tween* t) -> Sequence& { return s.prepend(requireTween(t)); }, {"tween"})
        .function("insert", [](Sequence& s, float at, Tween* t) -> Sequence& { return s.insert(at, requireTween(t)); },
                  {"atSeconds", "tween"})
        .function("join", [](Sequence& s, Tween* t) -> Sequence& { return s.join(requireTween(t)); }, {"tween"})
        .function("appendCallback", [](Sequence& s, LuaFunction f) -> Sequence& {
            // Nil passes through scriptCallback as an empty callback, whereas a nil tween given to
            // append, prepend, insert or join is an error.
            return s.appendCallback(scriptCallback(std::move(f)));
        }, {"callback"})
        .function("prependCallback", [](Sequence& s, LuaFunction f) -> Sequence& {
            return s.prependCallback(scriptCallback(std::move(f)));
        }, {"callback"})
        .function("insertCallback", [](Sequence& s, float at, LuaFunction f) -> Sequence& {
            return s.insertCallback(at, scriptCallback(std::move(f)));
        }, {"atSeconds", "callback"})
        .function("appendInterval", [](Sequence& s, float seconds) -> Sequence& { return s.appendInterval(seconds); }, {"seconds"})
        .function("prependInterval", [](Sequence& s, float seconds) -> Sequence& { return s.prependInterval(seconds); }, {"seconds"});
}

// Adds tween methods to engine and UI classes. Each wrapper looks up the running manager when the
// script calls it, not at registration, so scripts never pass a manager, and each returns its
// tweener through shared so that options can be chained on.
void registerTweenShortcuts(LuaState& lua) {
    ClassBinder<Transform>(lua, "Transform", "Engine")
        .function("tweenPosition", [](Transform& t, Vector3 end, float d) { return shared(tweenPosition(TweenManager::running(), t, end, d)); },
                  {"endValue", "duration"})
        .function("tweenLocalPosition",
                  [](Transform& t, Vector3 end, float d) { return shared(tweenLocalPosition(TweenManager::running(), t, end, d)); },
                  {"endValue", "duration"})
        .function("tweenRotation",
                  [](Transform& t, Vector3 end, float d, std::optional<int> mode) {
                      // A left-out mode becomes 0, Fast. The mode is checked while the arguments
                      // are evaluated, so an unknown one throws before tweenRotation runs and no
                      // tween is left behind.
                      return shared(tweenRotation(TweenManager::running(), t, end, d, enumFrom<RotateMode>(mode, 3, "rotate mode")));
                  },
                  {"endAngles", "duration", "rotateMode"})
        .function("tweenLocalRotation",
                  [](Transform& t, Vector3 end, float d, std::optional<int> mode) {
                      return shared(tweenLocalRotation(TweenManager::running(), t, end, d, enumFrom<RotateMode>(mode, 3, "rotate mode")));
                  },
                  {"endAngles", "duration", "rotateMode"})
        .function("tweenScale", [](Transform& t, Vector3 end, float d) { return shared(tweenScale(TweenManager::running(), t, end, d)); },
                  {"endValue", "duration"})
        .function("shakePosition",
                  [](Transform& t, float d, Vector3 strength, std::optional<float> vibrato, std::optional<float> randomness,
                     std::optional<bool> snapping, std::optional<bool> fadeOut) {
                      // The three shakes differ only in the function called. The settings are
                      // built anew for every call, which is also when the seed is drawn, and
                      // strength is a vector so that each axis can shake by its own amount.
                      return shared(shakePosition(TweenManager::running(), t,
                                                  shakeSettings(d, strength, vibrato, randomness, snapping, fadeOut)));
                  },
                  {"duration", "strength", "vibrato", "randomness", "snapping", "fadeOut"})
        .function("shakeRotation",
                  [](Transform& t, float d, Vector3 strength, std::optional<float> vibrato, std::optional<float> randomness,
                     std::optional<bool> snapping, std::optional<bool> fadeOut) {
                      return shared(shakeRotation(TweenManager::running(), t,
                                                  shakeSettings(d, strength, vibrato, randomness, snapping, fadeOut)));
                  },
                  {"duration", "strength", "vibrato", "randomness", "snapping", "fadeOut"})
        .function("shakeScale",
                  [](Transform& t, float d, Vector3 strength, std::optional<float> vibrato, std::optional<float> randomness,
                     std::optional<bool> snapping, std::optional<bool> fadeOut) {
                      return shared(shakeScale(TweenManager::running(), t,
                                               shakeSettings(d, strength, vibrato, randomness, snapping, fadeOut)));
                  },
                  {"duration", "strength", "vibrato", "randomness", "snapping", "fadeOut"})
        .function("tweenPath",
                  [](Transform& t, std::vector<Vector3> points, float d, std::optional<int> type, std::optional<int> mode,
                     std::optional<bool> closed) {
                      // Tested first, because the points are moved into the path on the next line
                      // and an empty list gives nothing to move along.
                      if (points.empty()) throw std::invalid_argument("a path needs at least one point");
                      // The points were received by value, so they can be moved instead of copied.
                      // A path is open unless the script passes true for closed.
                      TweenPath path(std::move(points), enumFrom<PathType>(type, 1, "path type"), closed.value_or(false));
                      // The mode is checked after the path has been built but before tweenPath is
                      // entered, so a bad mode discards the path and starts nothing.
                      return shared(tweenPath(TweenManager::running(), t, std::move(path), d,
                                              enumFrom<PathMode>(mode, 3, "path mode")));
                  },
                  {"points", "duration", "pathType", "pathMode", "closed"});
    ClassBinder<RectTransform>(lua, "RectTransform", "Engine.UI")
        .function("tweenAnchoredPosition",
                  [](RectTransform& r, Vector2 end, float d) { return shared(tweenAnchoredPosition(TweenManager::running(), r, end, d)); },
                  {"endValue", "duration"})
        .function("tweenSizeDelta",
                  [](RectTransform& r, Vector2 end, float d) { return shared(tweenSizeDelta(TweenManager::running(), r, end, d)); },
                  {"endValue", "duration"});
    // Graphic and CanvasGroup both offer tweenAlpha to scripts; the C++ overload is chosen by the
    // type of the first object, and the two bindings stay separate.
    ClassBinder<Graphic>(lua, "Graphic", "Engine.UI")
        .function("tweenColor", [](Graphic& g, Color end, float d) { return shared(tweenColor(TweenManager::running(), g, end, d)); },
                  {"endValue", "duration"})
        .function("tweenAlpha", [](Graphic& g, float end, float d) { return shared(tweenAlpha(TweenManager::running(), g, end, d)); },
                  {"endValue", "duration"});
    ClassBinder<CanvasGroup>(lua, "CanvasGroup", "Engine.UI")
        .function("tweenAlpha", [](CanvasGroup& g, float end, float d) { return shared(tweenAlpha(TweenManager::running(), g, end, d)); },
                  {"endValue", "duration"});
    ClassBinder<Slider>(lua, "Slider", "Engine.UI")
        .function("tweenValue", [](Slider& s, float end, float d) { return shared(tweenValue(TweenManager::running(), s, end, d)); },
                  {"endValue", "duration"});
    ClassBinder<Text>(lua, "Text", "Engine.UI")
        .function("tweenText",
                  [](Text& t, std::string end, float d, std::optional<bool> richText, std::optional<int> scramble) {
                      // Rich text counts as on unless the script passes false, and a left-out
                      // scramble mode becomes 0. A seed is taken from the shared random source at
                      // each call, whether or not a scramble mode was given.
                      return shared(tweenText(TweenManager::running(), t, std::move(end), d, richText.value_or(true),
                                              enumFrom<ScrambleMode>(scramble, 3, "scramble mode"),
                                              Random::shared().seed()));
                  },
                  {"endValue", "duration", "richText", "scrambleMode"});
    // The end value is a Vector2, so both scroll axes are given in one call; a script that moves
    // only one passes the present value for the other.
    ClassBinder<ScrollRect>(lua, "ScrollRect", "Engine.UI")
        .function("tweenNormalizedPosition",
                  [](ScrollRect& s, Vector2 end, float d) { return shared(tweenNormalizedPosition(TweenManager::running(), s, end, d)); },
                  {"endValue", "duration"});
}

}  // namespace engine
