// Legacy animation for scripts: clips by name, play, cross-fade, blend, queued plays, stop and
// the states' time, weight, speed, wrap mode, layer and blend mode.
#include "engine/anim/Animation.h"
#include "engine/anim/bindings/AnimBindings.h"
#include "engine/lua/ClassBinder.h"
#include "engine/render/bindings/ScriptEnums.h"

#include <optional>

namespace engine {
namespace {

// Empty tags with no values of their own; each gives bindEnumeration a separate C++ type for one
// script enumeration.
struct PlayModeNames {};
struct QueueModeNames {};
struct BlendModeNames {};
struct WrapModeNames {};

// A script that leaves the mode out gets 0, StopSameLayer. The two enumerators passed on are the
// first and last of the range, so a mode added after StopAll needs a change here.
PlayMode playModeOf(std::optional<int> mode) {
    return enumFromScript(mode.value_or(0), PlayMode::StopSameLayer, PlayMode::StopAll, "play mode");
}

// Shared by the wrapMode setters of clips, states and Animation, so the three take the same
// numbers with the same bounds.
AnimationWrapMode wrapModeOf(int mode) {
    return enumFromScript(mode, AnimationWrapMode::Once, AnimationWrapMode::ClampForever, "wrap mode");
}

}  // namespace

// Enumerations cross to scripts as plain integers: getters cast them, and setters and arguments go
// through enumFromScript. Names bound twice, such as play and stop, are overloads told apart by
// their arguments.
void registerAnimation(LuaState& lua) {
    // These numbers are written out, so they must stay equal to the values of the C++ enumerators
    // that playModeOf converts to.
    bindEnumeration<PlayModeNames>(lua, "PlayMode", {{"StopSameLayer", 0}, {"StopAll", 1}});
    bindEnumeration<QueueModeNames>(lua, "QueueMode", {{"CompleteOthers", 0}, {"PlayNow", 1}});
    bindEnumeration<BlendModeNames>(lua, "AnimationBlendMode", {{"Blend", 0}, {"Additive", 1}});
    // The values are cast from the enumerators, so scripts follow if AnimationWrapMode is
    // renumbered; wrapModeOf still expects Once first and ClampForever last.
    bindEnumeration<WrapModeNames>(lua, "WrapMode",
                                   {{"Once", static_cast<int>(AnimationWrapMode::Once)},
                                    {"Loop", static_cast<int>(AnimationWrapMode::Loop)},
                                    {"PingPong", static_cast<int>(AnimationWrapMode::PingPong)},
                                    {"ClampForever", static_cast<int>(AnimationWrapMode::ClampForever)}});

    // length has a getter only. Writing frameRate or wrapMode changes the clip object itself, so
    // everything that shares that clip sees the new value.
    ClassBinder<AnimationClip>(lua, "AnimationClip", "Engine")
        .base<Object>()
        .property("length", &AnimationClip::length)
        .property("frameRate", &AnimationClip::frameRate, &AnimationClip::frameRate)
        .property("wrapMode", [](const AnimationClip& c) { return static_cast<int>(c.wrapMode); },
                  [](AnimationClip& c, int mode) { c.wrapMode = wrapModeOf(mode); });

    // clip and length are read-only. normalizedTime is written through setNormalizedTime, while
    // time, speed and weight use one member for both directions.
    ClassBinder<AnimationState>(lua, "AnimationState", "Engine")
        .base<Object>()
        .property("clip", &AnimationState::clip)
        .property("length", &AnimationState::length)
        .property("time", &AnimationState::time, &AnimationState::time)
        .property("normalizedTime", &AnimationState::normalizedTime, &AnimationState::setNormalizedTime)
        .property("speed", &AnimationState::speed, &AnimationState::speed)
        .property("weight", &AnimationState::weight, &AnimationState::weight)
        .property("enabled", &AnimationState::enabled, &AnimationState::enabled)
        .property("layer", &AnimationState::layer, &AnimationState::layer)
        .property("wrapMode", [](const AnimationState& s) { return static_cast<int>(s.wrapMode); },
                  [](AnimationState& s, int mode) { s.wrapMode = wrapModeOf(mode); })
        .property("blendMode", [](const AnimationState& s) { return static_cast<int>(s.blendMode); },
                  [](AnimationState& s, int mode) {
                      // The getter above returns the same integer this takes, so a script can copy
                      // blendMode from one state to another.
                      s.blendMode = enumFromScript(mode, AnimationBlendMode::Blend, AnimationBlendMode::Additive,
                                                   "animation blend mode");
                  });

    // wrapMode goes through wrapMode() and setWrapMode, while clip is assigned directly: its
    // setter here calls neither addClip nor play.
    ClassBinder<Animation>(lua, "Animation", "Engine")
        .base<Component>()
        .property("clip", [](const Animation& a) { return a.clip; },
                  [](Animation& a, std::shared_ptr<AnimationClip> c) { a.clip = std::move(c); })
        .property("playAutomatically", &Animation::playAutomatically, &Animation::playAutomatically)
        .property("wrapMode", [](const Animation& a) { return static_cast<int>(a.wrapMode()); },
                  [](Animation& a, int mode) { a.setWrapMode(wrapModeOf(mode)); })
        .function("getClipCount", &Animation::clipCount)
        .function("getState", [](Animation& a, std::string_view name) { return a.state(name); }, {"name"})
        .function("addClip",
                  [](Animation& a, std::shared_ptr<AnimationClip> clip, std::string name) { a.addClip(std::move(clip), name); },
                  {"clip", "newName"})
        .function("removeClip", [](Animation& a, std::string_view name) { a.removeClip(name); }, {"clipName"})
        .function("play", [](Animation& a) { return a.play(); })
        .function("play",
                  [](Animation& a, std::string_view name, std::optional<int> mode) { return a.play(name, playModeOf(mode)); },
                  {"animation", "mode"})
        .function("crossFade",
                  [](Animation& a, std::string_view name, std::optional<float> fade, std::optional<int> mode) {
                      // With the optional arguments left out, crossFade("run") becomes
                      // a.crossFade("run", 0.3f, PlayMode::StopSameLayer).
                      a.crossFade(name, fade.value_or(0.3f), playModeOf(mode));
                  },
                  {"animation", "fadeLength", "mode"})
        .function("blend",
                  [](Animation& a, std::string_view name, std::optional<float> weight, std::optional<float> fade) {
                      // blend("run") aims for weight 1 with a fade of 0.3; unlike crossFade it
                      // takes no play mode.
                      a.blend(name, weight.value_or(1), fade.value_or(0.3f));
                  },
                  {"animation", "targetWeight", "fadeLength"})
        .function("playQueued",
                  [](Animation& a, std::string_view name, std::optional<int> queue, std::optional<int> mode) {
                      // Both numbers default to 0, so playQueued("run") means CompleteOthers and
                      // StopSameLayer. Arguments go by position: playQueued("run", 1) sets the
                      // queue mode to PlayNow, not the play mode.
                      return a.playQueued(name,
                                          enumFromScript(queue.value_or(0), QueueMode::CompleteOthers, QueueMode::PlayNow,
                                                         "queue mode"),
                                          playModeOf(mode));
                  },
                  {"animation", "queue", "mode"})
        .function("stop", [](Animation& a) { a.stop(); })
        .function("stop", [](Animation& a, std::string_view name) { a.stop(name); }, {"name"})
        .function("isPlaying", [](const Animation& a) { return a.isPlaying(); })
        .function("isPlaying", [](const Animation& a, std::string_view name) { return a.isPlaying(name); }, {"name"})
        .function("sample", &Animation::sample);
}

}  // namespace engine
