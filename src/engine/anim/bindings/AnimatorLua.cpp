// Animators for scripts: parameters and states by name or by their hashed id, play and
// cross-fade, the current and next state's information and the current clips per layer.
#include "engine/anim/Animator.h"
#include "engine/anim/bindings/AnimBindings.h"
#include "engine/lua/ClassBinder.h"
#include "engine/render/bindings/ScriptEnums.h"

#include <optional>
#include <string>

namespace engine {

// A state or parameter as scripts name it: a string, or the number stringToHash gave for it.
struct AnimatorKey {
    // Owns its text, so the key does not depend on the Lua string staying alive.
    std::string name;
    int hash = 0;
    // Says which of the two fields counts; 0 is a possible hash, so hash alone could not tell.
    bool byName = false;
};

// Lets bound functions take an AnimatorKey as an ordinary parameter, so each one serves both names
// and ids without a second overload.
template <>
struct LuaValue<AnimatorKey> {
    static constexpr const char* kLabel = "string|integer";
    static AnimatorKey check(lua_State* L, int i) {
        // lua_type tells a real number from a string that looks like one: 12 is taken as an id,
        // while "12" stays a name. The cast suits ids from stringToHash, which are ints and often
        // negative.
        if (lua_type(L, i) == LUA_TNUMBER) return {{}, static_cast<int>(lua_tointeger(L, i)), false};
        return {std::string(LuaValue<std::string_view>::check(L, i)), 0, true};
    }
    static bool test(lua_State* L, int i) { return LuaValue<std::string_view>::test(L, i); }
};

namespace {

// Empty tag that gives bindEnumeration a type for this enumeration.
struct UpdateModeNames {};

// The information scripts keep: a copy of the name, not a view into the controller.
struct StateInfoValue {
    // Kept next to the name so that isName can compare hashes without the controller.
    int nameHash = 0;
    std::string name;
    float normalizedTime = 0, length = 0, speed = 1;
};

// Must run while the controller still lives, as info.name is a view into it. The callers below
// pass in the result of currentStateInfo or nextStateInfo directly, so the copy is made before the
// script runs on.
StateInfoValue copyOf(const AnimatorStateInfo& info) {
    return {info.nameHash, std::string(info.name), info.normalizedTime, info.length, info.speed};
}

}  // namespace

// For each call that takes a key, the lambda picks the name or the id overload of Animator by
// byName; the lookup itself stays in Animator.
void registerAnimators(LuaState& lua) {
    bindEnumeration<UpdateModeNames>(lua, "AnimatorUpdateMode",
                                     {{"Normal", static_cast<int>(AnimatorUpdateMode::Normal)},
                                      {"UnscaledTime", static_cast<int>(AnimatorUpdateMode::UnscaledTime)},
                                      {"AnimatePhysics", static_cast<int>(AnimatorUpdateMode::AnimatePhysics)}});

    // Getters only, so a script cannot alter the copy. It is a snapshot: a later reading needs a
    // new getCurrentAnimatorStateInfo call.
    ClassBinder<StateInfoValue>(lua, "AnimatorStateInfo", "Engine")
        .property("name", &StateInfoValue::name)
        .property("nameHash", &StateInfoValue::nameHash)
        .property("normalizedTime", &StateInfoValue::normalizedTime)
        .property("length", &StateInfoValue::length)
        .property("speed", &StateInfoValue::speed)
        .function("isName", [](StateInfoValue& info, std::string_view name) { return stringToHash(name) == info.nameHash; },
                  {"name"});

    // The clip is held by shared_ptr, so an info that a script keeps also keeps its clip alive
    // after the animator moves on.
    ClassBinder<AnimatorClipInfo>(lua, "AnimatorClipInfo", "Engine")
        .property("clip", &AnimatorClipInfo::clip)
        .property("weight", &AnimatorClipInfo::weight);

    // runtimeAnimatorController is a string here: reading gives the controller's bundle name, and
    // assigning one goes to setControllerName. The layer argument of the query functions is
    // required, while play and crossFade may omit theirs.
    ClassBinder<Animator>(lua, "Animator", "Engine")
        .base<Component>()
        .staticFunction("stringToHash", [](std::string_view name) { return stringToHash(name); }, {"name"})
        .property("speed", &Animator::speed, &Animator::speed)
        .property("updateMode", [](const Animator& a) { return static_cast<int>(a.updateMode); },
                  [](Animator& a, int mode) {
                      // Normal and AnimatePhysics are passed as the first and last mode; one added
                      // beyond them needs a new bound here.
                      a.updateMode = enumFromScript(mode, AnimatorUpdateMode::Normal, AnimatorUpdateMode::AnimatePhysics,
                                                    "animator update mode");
                  })
        .property("layerCount", &Animator::layerCount)
        .property("runtimeAnimatorController", [](const Animator& a) { return a.controllerName(); },
                  [](Animator& a, std::string name) { a.setControllerName(std::move(name)); })
        .function("setFloat",
                  [](Animator& a, const AnimatorKey& k, float v) { k.byName ? a.setFloat(k.name, v) : a.setFloat(k.hash, v); },
                  {"name", "value"})
        .function("getFloat", [](Animator& a, const AnimatorKey& k) { return k.byName ? a.getFloat(k.name) : a.getFloat(k.hash); },
                  {"name"})
        .function("setInteger",
                  [](Animator& a, const AnimatorKey& k, int v) { k.byName ? a.setInteger(k.name, v) : a.setInteger(k.hash, v); },
                  {"name", "value"})
        .function("getInteger",
                  [](Animator& a, const AnimatorKey& k) { return k.byName ? a.getInteger(k.name) : a.getInteger(k.hash); },
                  {"name"})
        .function("setBool",
                  [](Animator& a, const AnimatorKey& k, bool v) { k.byName ? a.setBool(k.name, v) : a.setBool(k.hash, v); },
                  {"name", "value"})
        .function("getBool", [](Animator& a, const AnimatorKey& k) { return k.byName ? a.getBool(k.name) : a.getBool(k.hash); },
                  {"name"})
        .function("setTrigger", [](Animator& a, const AnimatorKey& k) { k.byName ? a.setTrigger(k.name) : a.setTrigger(k.hash); },
                  {"name"})
        .function("resetTrigger",
                  [](Animator& a, const AnimatorKey& k) { k.byName ? a.resetTrigger(k.name) : a.resetTrigger(k.hash); },
                  {"name"})
        .function("play",
                  [](Animator& a, const AnimatorKey& k, std::optional<int> layer, std::optional<float> time) {
                      // play("Run") becomes a.play("Run", -1, 0): the first layer that has the
                      // state, from its start.
                      k.byName ? a.play(k.name, layer.value_or(-1), time.value_or(0))
                               : a.play(k.hash, layer.value_or(-1), time.value_or(0));
                  },
                  {"stateName", "layer", "normalizedTime"})
        .function("crossFade",
                  [](Animator& a, const AnimatorKey& k, float duration, std::optional<int> layer, std::optional<float> time) {
                      // duration has no default, unlike the fade of Animation's crossFade.
                      // crossFade("Run", 0.2) uses layer -1 and starts Run at normalized time 0.
                      k.byName ? a.crossFade(k.name, duration, layer.value_or(-1), time.value_or(0))
                               : a.crossFade(k.hash, duration, layer.value_or(-1), time.value_or(0));
                  },
                  {"stateName", "duration", "layer", "normalizedTime"})
        .function("getCurrentAnimatorStateInfo", [](Animator& a, int layer) { return copyOf(a.currentStateInfo(layer)); },
                  {"layerIndex"})
        .function("getNextAnimatorStateInfo", [](Animator& a, int layer) { return copyOf(a.nextStateInfo(layer)); },
                  {"layerIndex"})
        .function("getCurrentAnimatorClipInfo", &Animator::currentClipInfo, {"layerIndex"})
        .function("isInTransition", &Animator::isInTransition, {"layerIndex"})
        .function("getLayerWeight", &Animator::layerWeight, {"layerIndex"})
        .function("setLayerWeight", &Animator::setLayerWeight, {"layerIndex", "weight"});
}

}  // namespace engine
