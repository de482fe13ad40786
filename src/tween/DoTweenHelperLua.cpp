// What scripts see of DoTweenHelper: DoTweenHelper.New() and its operations, called with ':',
// in their parameter orders. Tweens come back as the tweening library's tween objects (nil where
// an operation makes none); a trailing isFrom, rich or delay left out counts as false or 0.
#include "tween/DoTweenHelperLua.h"
#include "engine/lua/ClassBinder.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "tween/DoTweenHelper.h"

#include <memory>
#include <optional>
#include <string>

namespace quillmoor {

namespace {
using engine::Color;
using engine::GameObject;
using engine::LuaFunction;
using engine::Vector2;
using engine::Vector3;
using engine::tween::Tweener;
using H = DoTweenHelper;
using Handle = std::shared_ptr<Tweener>;

// Boxes a tween for the script; the tween-returning bindings below all go through it. A Handle can
// also be empty, which is how ChineseText reports that it made no tween.
Handle handle(Tweener t) { return std::make_shared<Tweener>(std::move(t)); }
}  // namespace

// Needs no helper of its own, since scripts make theirs with New. The helper holds no state, so
// several of them act alike, and KillAll called on one also ends tweens started through another.
void registerDoTweenHelper(engine::LuaState& lua) {
    // Operations that return a tween are bound through lambdas, which box the result with
    // handle(); those that return nothing are bound as plain member pointers. A member pointer
    // does not carry C++ default arguments, so the lambdas take such parameters as std::optional
    // and fill in the default themselves. The names in braces follow the lambda's parameters in
    // order, without the helper, and must change together with them.
    engine::ClassBinder<H>(lua, "DoTweenHelper")
        .constructor<>()
        .function("MoveXYZ",
                  [](H& h, GameObject* go, Vector3 v, int e, float d, const LuaFunction& f, std::optional<bool> from) {
                      // A call such as h:MoveXYZ(go, v, 1, 0.5, f) stops before isFrom, so from is
                      // empty and false is passed on. LocalMove, Move and Size work the same way.
                      return handle(h.MoveXYZ(go, v, e, d, f, from.value_or(false)));
                  },
                  {"go", "endvalue", "etype", "duration", "luafunc", "isFrom"})
        .function("DelayMoveXYZ",
                  [](H& h, GameObject* go, Vector3 v, int e, float d, float delay, const LuaFunction& f,
                     std::optional<bool> from) {
                      // The duration comes before the delay. Both are floats, so swapping them
                      // would still compile and only show as wrong timing.
                      return handle(h.DelayMoveXYZ(go, v, e, d, delay, f, from.value_or(false)));
                  },
                  {"go", "endvalue", "etype", "duration", "delay", "luafunc", "isFrom"})
        .function("LocalMove",
                  [](H& h, GameObject* go, Vector3 v, int e, float d, const LuaFunction& f, std::optional<bool> from) {
                      return handle(h.LocalMove(go, v, e, d, f, from.value_or(false)));
                  },
                  {"go", "endvalue", "etype", "duration", "luafunc", "isFrom"})
        .function("LocalMoveLoop",
                  [](H& h, GameObject* go, Vector3 v, int e, float d, const LuaFunction& f, int loops,
                     std::optional<bool> from) {
                      // The function comes before the loop count here, whereas RotateLoop takes
                      // the count first. The count has no default, so a script must give it even
                      // when it leaves out isFrom.
                      return handle(h.LocalMoveLoop(go, v, e, d, f, loops, from.value_or(false)));
                  },
                  {"go", "endvalue", "etype", "duration", "luafunc", "loopNum", "isFrom"})
        .function("RotateLoop",
                  [](H& h, GameObject* go, Vector3 v, int e, float d, int loops, const LuaFunction& f) {
                      return handle(h.RotateLoop(go, v, e, d, loops, f));
                  },
                  {"go", "endValue", "eType", "duration", "loopNum", "luaFunc"})
        .function("Rotate",
                  [](H& h, GameObject* go, Vector3 v, int e, float d, const LuaFunction& f) {
                      return handle(h.Rotate(go, v, e, d, f));
                  },
                  {"go", "endValue", "eType", "duration", "luaFunc"})
        .function("Move",
                  [](H& h, GameObject* go, Vector2 v, int e, float d, const LuaFunction& f, std::optional<bool> from) {
                      return handle(h.Move(go, v, e, d, f, from.value_or(false)));
                  },
                  {"go", "endvalue", "etype", "duration", "luafunc", "isFrom"})
        .function("LoopTween",
                  [](H& h, GameObject* go, float start, float end, float d, float delay, int loops, int type,
                     std::optional<bool> from, const LuaFunction& f) {
                      // isFrom sits before the function, so a script has to pass nil or a boolean
                      // in its place. With (go, 0, 100, 2, 0.5, 3, 1, nil, f) the number runs from
                      // 0 to 100 with duration 2, delay 0.5, 3 loops and loop type 1, and isFrom
                      // becomes false.
                      return handle(h.LoopTween(go, start, end, d, delay, loops, type, from.value_or(false), f));
                  },
                  {"go", "start", "end", "duration", "delay", "loopNum", "loopType", "isFrom", "luafunc"})
        .function("Size",
                  [](H& h, GameObject* go, Vector2 v, int e, float d, const LuaFunction& f, std::optional<bool> from) {
                      return handle(h.Size(go, v, e, d, f, from.value_or(false)));
                  },
                  {"go", "endvalue", "etype", "duration", "luafunc", "isFrom"})
        .function("ScaleXYZ",
                  [](H& h, GameObject* go, Vector3 v, int e, float d, float delay, const LuaFunction& f) {
                      // The delay has no default because the function follows it; a script that
                      // wants none passes 0.
                      return handle(h.ScaleXYZ(go, v, e, d, delay, f));
                  },
                  {"go", "endvalue", "etype", "duration", "delay", "luafunc"})
        .function("ScaleXYZLoop",
                  [](H& h, GameObject* go, Vector3 v, int e, float d, float delay, int loops, const LuaFunction& f,
                     int type) { return handle(h.ScaleXYZLoop(go, v, e, d, delay, loops, f, type)); },
                  {"go", "endvalue", "etype", "duration", "delay", "loopNum", "luafunc", "lType"})
        .function("Scale",
                  [](H& h, GameObject* go, Vector2 v, int e, float d, const LuaFunction& f) {
                      return handle(h.Scale(go, v, e, d, f));
                  },
                  {"go", "endvalue", "etype", "duration", "luafunc"})
        .function("DOSizeDelta",
                  [](H& h, GameObject* go, Vector2 v, int e, float d, const LuaFunction& f) {
                      return handle(h.DOSizeDelta(go, v, e, d, f));
                  },
                  {"go", "endValue", "etype", "duration", "luafunc"})
        .function(
            "DoValue",
            [](H& h, GameObject* go, float v, float d, const LuaFunction& f) { return handle(h.DoValue(go, v, d, f)); },
            {"go", "endValue", "duration", "luafunc"})
        .function("Text",
                  [](H& h, GameObject* go, std::string to, float d, const LuaFunction& f, std::optional<bool> rich) {
                      return handle(h.Text(go, std::move(to), d, f, rich.value_or(false)));
                  },
                  {"go", "to", "duration", "luafunc", "rich"})
        .function(
            "ChineseText",
            [](H& h, GameObject* go, std::string to, float d, const LuaFunction& f, bool rich, int ease) -> Handle {
                // Both rich and ease must be given here, unlike rich in Text, because ease comes
                // last and has no default.
                std::optional<Tweener> t = h.ChineseText(go, std::move(to), d, f, rich, ease);
                // The test must come first, as dereferencing an empty optional is undefined. A
                // script that gets nil must not wait for its callback.
                return t ? handle(*t) : nullptr;
            },
            {"go", "to", "duration", "luafunc", "rich", "ease"})
        .function("Number",
                  [](H& h, float start, float final, float d, const LuaFunction& f) {
                      // f is called with the value on every update, not once at the end. No object
                      // is involved, so no object's destruction ends this tween: the script kills
                      // it or lets it run out.
                      return handle(h.Number(start, final, d, f));
                  },
                  {"start", "final", "duration", "updatefunc"})
        .function("Empty", [](H& h, int args, float d, const LuaFunction& f) { return handle(h.Empty(args, d, f)); },
                  {"args", "duration", "luafunc"})
        .function("FadeOut", &H::FadeOut, {"go", "duration"})
        .function("FadeOutDelay", &H::FadeOutDelay, {"go", "duration", "delay", "luafunc"})
        .function("FadeIn", &H::FadeIn, {"go", "duration"})
        .function("ShakePos", [](H& h, GameObject* go, float d, float s) { return handle(h.ShakePos(go, d, s)); },
                  {"go", "duration", "strength"})
        .function("ShakeRotate", [](H& h, GameObject* go, float d, float s) { return handle(h.ShakeRotate(go, d, s)); },
                  {"go", "duration", "strength"})
        .function("FadeGroup",
                  [](H& h, GameObject* go, float to, float d, float delay, const LuaFunction& f) {
                      // Three floats stand in a row: end alpha, duration, delay. With (go, 0, 0.5,
                      // 1, f) the group waits 1, then fades to 0 over 0.5.
                      return handle(h.FadeGroup(go, to, d, delay, f));
                  },
                  {"go", "to", "duration", "delay", "luafunc"})
        .function("TweenColor",
                  [](H& h, GameObject* go, Color c, float d, const LuaFunction& f, std::optional<float> delay) {
                      // The 0 repeats the default declared in DoTweenHelper.h; the two must be
                      // kept equal.
                      return handle(h.TweenColor(go, c, d, f, delay.value_or(0)));
                  },
                  {"go", "col", "duration", "luafunc", "delay"})
        .function("TweenColorLoop",
                  [](H& h, GameObject* go, Color c, float d, int loops, const LuaFunction& f, float delay, int type) {
                      // The function stands between the loop count and the delay, while FadeLoop
                      // takes the delay before the function.
                      return handle(h.TweenColorLoop(go, c, d, loops, f, delay, type));
                  },
                  {"go", "col", "duration", "loopNum", "luafunc", "delay", "lType"})
        .function("Fade",
                  [](H& h, GameObject* go, float to, float d, const LuaFunction& f, std::optional<float> delay) {
                      return handle(h.Fade(go, to, d, f, delay.value_or(0)));
                  },
                  {"go", "to", "duration", "luafunc", "delay"})
        .function("FadeLoop",
                  [](H& h, GameObject* go, float to, float d, int loops, float delay, const LuaFunction& f) {
                      // No loop type is passed, so a script cannot choose one here; TweenColorLoop
                      // takes one as its last argument.
                      return handle(h.FadeLoop(go, to, d, loops, delay, f));
                  },
                  {"go", "to", "duration", "loopNum", "delay", "luafunc"})
        .function("ScrollRectSlideTo", &H::ScrollRectSlideTo, {"rtContent", "direction", "position", "time", "luaFunc"})
        .function("Pause", &H::Pause, {"go"})
        .function("KillAll", &H::KillAll)
        .function("Kill", &H::Kill, {"tw"});
}

}  // namespace quillmoor
