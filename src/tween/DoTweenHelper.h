#pragma once
// One-call tweens of scene and UI objects for the scripts: moves, rotations, scales, sizes,
// fades, colours, text reveals, shakes, free-running numbers and timers. Each operation builds
// tweens on the running tween manager (TweenManager::current()) with the target, end value,
// duration, ease, delay, loops and direction it is given, attaches the script function, and
// returns the tween so that the script can stop it with Kill. The helper holds no state.
//
// Script functions are called without a table first: luafunc(go) with the object the operation
// was given, luafunc(value) and updatefunc(value) with one number, luafunc() with nothing. One
// that raises an error is logged with its traceback and the tween goes on. Ease numbers are
// those of engine::tween::Ease (0 is the library's default); any other number, a loop type
// other than 0, 1 or 2, a missing object or an object without the component an operation
// animates is an error naming it (std::invalid_argument), and nothing is tweened.
//
// The tweens of objects have the animated component as their target: they can be killed by
// it, and die quietly when it is destroyed.
#include "engine/base/Math.h"
#include "engine/lua/LuaRef.h"
#include "engine/tween/Tween.h"

#include <optional>
#include <string>

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace quillmoor {

class DoTweenHelper {
public:
    using GameObject = engine::GameObject;
    using LuaFunction = engine::LuaFunction;
    using Tweener = engine::tween::Tweener;
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;

    // World position; after the completion call the tween is killed if still active.
    Tweener MoveXYZ(GameObject* go, Vector3 endvalue, int etype, float duration, const LuaFunction& luafunc,
                    bool isFrom = false);
    Tweener DelayMoveXYZ(GameObject* go, Vector3 endvalue, int etype, float duration, float delay,
                         const LuaFunction& luafunc, bool isFrom = false);
    Tweener LocalMove(GameObject* go, Vector3 endvalue, int etype, float duration, const LuaFunction& luafunc,
                      bool isFrom = false);
    // loopNum plays back and forth (yoyo); 0 counts as 1, -1 (or below) for ever.
    Tweener LocalMoveLoop(GameObject* go, Vector3 endvalue, int etype, float duration, const LuaFunction& luafunc,
                          int loopNum, bool isFrom = false);
    // World rotation to Euler angles (degrees), the shortest way.
    Tweener RotateLoop(GameObject* go, Vector3 endValue, int eType, float duration, int loopNum,
                       const LuaFunction& luaFunc);
    Tweener Rotate(GameObject* go, Vector3 endValue, int eType, float duration, const LuaFunction& luaFunc);
    // Anchored position of the rect transform.
    Tweener Move(GameObject* go, Vector2 endvalue, int etype, float duration, const LuaFunction& luafunc,
                 bool isFrom = false);
    // A free number from start to end (go is not used), linear, luafunc(value) on every update.
    Tweener LoopTween(GameObject* go, float start, float end, float duration, float delay, int loopNum, int loopType,
                      bool isFrom, const LuaFunction& luafunc);
    // Size delta of the rect transform.
    Tweener Size(GameObject* go, Vector2 endvalue, int etype, float duration, const LuaFunction& luafunc,
                 bool isFrom = false);
    // Local scale.
    Tweener ScaleXYZ(GameObject* go, Vector3 endvalue, int etype, float duration, float delay,
                     const LuaFunction& luafunc);
    Tweener ScaleXYZLoop(GameObject* go, Vector3 endvalue, int etype, float duration, float delay, int loopNum,
                         const LuaFunction& luafunc, int lType);
    // Local scale of the rect transform to (x, y, 0).
    Tweener Scale(GameObject* go, Vector2 endvalue, int etype, float duration, const LuaFunction& luafunc);
    Tweener DOSizeDelta(GameObject* go, Vector2 endValue, int etype, float duration, const LuaFunction& luafunc);
    // Value of the slider.
    Tweener DoValue(GameObject* go, float endValue, float duration, const LuaFunction& luafunc);
    // Types `to` out over the label's text; characters not yet typed show random digits. With
    // rich, markup tags are never typed out.
    Tweener Text(GameObject* go, std::string to, float duration, const LuaFunction& luafunc, bool rich = false);
    // The same with spaces in place of the characters not yet typed, and an ease; nothing (and
    // no callback ever) when go has no text label.
    std::optional<Tweener> ChineseText(GameObject* go, std::string to, float duration, const LuaFunction& luafunc,
                                       bool rich, int ease);
    // A free number from start to final; updatefunc(value) on every update.
    Tweener Number(float start, float final, float duration, const LuaFunction& updatefunc);
    // A timer: luafunc() when it ends (args, the value held, changes nothing).
    Tweener Empty(int args, float duration, const LuaFunction& luafunc);
    // The alpha of the image (else the text label) of go and of every object below it, in child
    // order: set to 1 at once and tweened to 0 (FadeIn: from 0 to 1). Objects with neither are
    // left alone.
    void FadeOut(GameObject* go, float duration);
    // As FadeOut, each fade after `delay`; luafunc(element) when each element's fade ends.
    void FadeOutDelay(GameObject* go, float duration, float delay, const LuaFunction& luafunc);
    void FadeIn(GameObject* go, float duration);
    // Shakes of the position (world) and of the rotation: vibrato 10, randomness 90, fading out,
    // `strength` on every axis (units, or degrees).
    Tweener ShakePos(GameObject* go, float duration, float strength);
    Tweener ShakeRotate(GameObject* go, float duration, float strength);
    // Alpha of the canvas group.
    Tweener FadeGroup(GameObject* go, float to, float duration, float delay, const LuaFunction& luafunc);
    // Colour and alpha of the image, else of the text label.
    Tweener TweenColor(GameObject* go, engine::Color col, float duration, const LuaFunction& luafunc, float delay = 0);
    Tweener TweenColorLoop(GameObject* go, engine::Color col, float duration, int loopNum, const LuaFunction& luafunc,
                           float delay, int lType);
    Tweener Fade(GameObject* go, float to, float duration, const LuaFunction& luafunc, float delay = 0);
    Tweener FadeLoop(GameObject* go, float to, float duration, int loopNum, float delay, const LuaFunction& luafunc);
    // Slides the content: its anchored x to -position when direction is not 0, else its anchored
    // y to +position; luaFunc() at the end when it is set then.
    void ScrollRectSlideTo(engine::RectTransform* rtContent, int direction, float position, float time,
                           const LuaFunction& luaFunc);
    // Has no effect.
    void Pause(GameObject* go);
    // Kills every tween of the process without completing it.
    void KillAll();
    // Kills tw without completing it when it is active; anything else does nothing.
    void Kill(engine::tween::Tween* tw);
};

}  // namespace quillmoor
