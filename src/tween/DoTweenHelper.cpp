/*
 * Builds tweens for scripts on scene objects, UI graphics, labels, sliders and plain numbers. The
 * usual path is to check the object and find its component, convert the script's ease or loop
 * number, create the tween in the running manager, set ease, delay, loops and direction, and hook
 * the script's completion function. The checks come before the creation, because the manager runs
 * a tween once it is made and an exception after that would leave it running without a handle for
 * the caller. No state is kept here between calls: what a tween needs later is captured in its
 * callbacks.
 */
#include "tween/DoTweenHelper.h"

#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace quillmoor {

using engine::Color;
using engine::GameObject;
using engine::LuaFunction;
using engine::ObjectRef;
using engine::Transform;
using engine::tween::Ease;
using engine::tween::LoopType;
using engine::tween::Tween;
using engine::tween::Tweener;
using engine::tween::TweenManager;

namespace {


// A destroyed object is refused just as null is, since a script can hold on to an object longer
// than the scene does.
GameObject& objectOf(GameObject* go) {
    if (engine::isNullOrDestroyed(go)) throw std::invalid_argument("a scene object is required");
    return *go;
}

// The type looked up is C; kind only words the error. imageElseText relies on this when it asks
// for a Text but reports "Image or Text".
template <class C>
C& componentOf(GameObject& go, const char* kind) {
    C* c = go.getComponent<C>();
    if (!c) throw std::invalid_argument("'" + go.name() + "' has no " + kind);
    return *c;
}

// For the tweens that work on UI layout: an object without a RectTransform is refused here, before
// a tween exists.
engine::RectTransform& rectOf(GameObject& go) {
    engine::RectTransform* r = engine::rectTransformOf(&go);
    if (!r) throw std::invalid_argument("'" + go.name() + "' has no RectTransform");
    return *r;
}

// The image of go, else its text label.
engine::Graphic& imageElseText(GameObject& go) {
    // With both components present the image is chosen and the label stays as it is.
    if (auto* image = go.getComponent<engine::Image>()) return *image;
    return componentOf<engine::Text>(go, "Image or Text");
}

Ease easeOf(int number) { return engine::tween::easeFromNumber(number); }

// The range is checked before the cast: 0, 1 and 2 pass, while -1 or 3 raises instead of turning
// into an enumerator value outside that range.
LoopType loopTypeOf(int number) {
    if (number < 0 || number > 2) throw std::invalid_argument("unknown loop type " + std::to_string(number));
    return static_cast<LoopType>(number);
}

// The completion call: luafunc(go), then, with thenKill, a kill of the tween if it is still
// active. The captures are the call's record; they live as long as the tween holds them.
void callOnComplete(Tweener& tween, const LuaFunction& luafunc, GameObject* go, bool thenKill) {
    // Without a function nothing is hooked, so thenKill has no effect either.
    if (!luafunc.isSet()) return;
    // The object is held through an ObjectRef and looked up at completion, because it may be
    // destroyed while the tween is still running.
    tween.onComplete([luafunc, object = ObjectRef<GameObject>(go), self = Tween(tween), thenKill]() mutable {
        luafunc.call(object.get());
        // Asked after the script call, as the script may already have killed this tween itself.
        if (thenKill && self.isActive()) self.kill();
    });
}

// A free number whose every value goes to a script function. The value reaches the script from
// the update callback, not from the setter: a failing script is then a failing callback (logged,
// the tween goes on) instead of a failing setter (which kills the tween).
struct NumberRecord {
    LuaFunction luafunc;
    // The latest value set by the tween. numberTween fills it with the start value, so a first
    // update without a set would still pass a meaningful number.
    float value = 0;
};

// The setter and the update callback share one record, which lives as long as either of them. With
// linear ease from 0 to 10 over 2 seconds, the setter stores 2.5 at 0.5 seconds and the update
// callback hands that 2.5 to the script.
Tweener numberTween(float start, float end, float duration, const LuaFunction& luafunc) {
    // Without a function the tween still takes its full duration; its values are simply dropped,
    // and the caller gets a handle as usual.
    if (!luafunc.isSet()) return engine::tween::TweenManager::running().to<float>([start] { return start; }, [](const float&) {}, end, duration);
    auto record = std::make_shared<NumberRecord>(NumberRecord{luafunc, start});
    Tweener t =
        engine::tween::TweenManager::running().to<float>([start] { return start; }, [record](const float& v) { record->value = v; }, end, duration);
    t.onUpdate([record] { record->luafunc.call(record->value); });
    return t;
}

// A shake of go's position or rotation about where it is when the tween starts.
Tweener shakeTween(GameObject& go, float duration, float strength, bool rotation) {
    // Callers choose only the duration, the strength and what is shaken. The other settings are
    // fixed here, the same for position and rotation.
    engine::tween::ShakeSettings settings;
    settings.duration = duration;
    // One strength for all three axes.
    settings.strength = {strength, strength, strength};
    settings.vibrato = 10;
    settings.randomness = 90;
    settings.snapping = false;
    settings.fadeOut = true;
    settings.seed = engine::Random::shared().seed();
    engine::Transform& transform = *go.transform();
    auto& tweens = engine::tween::TweenManager::running();
    return rotation ? engine::tween::shakeRotation(tweens, transform, settings)
                    : engine::tween::shakePosition(tweens, transform, settings);
}

// Step 1 of the fades over a hierarchy, on one object, then on every child in child order.
void fadeTree(GameObject& go, float from, float to, float duration, std::optional<float> delay,
              const LuaFunction* luafunc) {
    // The image comes before the label, as in imageElseText, but an object with neither is no
    // error here: it is skipped and its children are still visited.
    engine::Graphic* graphic = go.getComponent<engine::Image>();
    if (!graphic) graphic = go.getComponent<engine::Text>();
    if (graphic) {
        Color c = graphic->color();
        // The starting alpha is written at once, not when the tween begins, so a graphic waiting
        // out a delay already shows it. The other colour channels keep their values.
        c.a = from;
        graphic->setColor(c);
        Tweener t = engine::tween::tweenAlpha(engine::tween::TweenManager::running(), *graphic, to, duration);
        if (delay) t.setDelay(*delay);
        // Each graphic gets its own completion call: a hierarchy with three graphics calls the
        // function three times, each time with the object that carries the graphic.
        if (luafunc) callOnComplete(t, *luafunc, &go, true);
    }
    // Children get the same delay and duration as their parent, so the whole hierarchy fades
    // together and not level by level. A destroyed child may still be in the list and is passed
    // over.
    for (Transform* child : go.transform()->children())
        if (!child->isDestroyed()) fadeTree(*child->gameObject(), from, to, duration, delay, luafunc);
}

}  // namespace

// Moves in world space, whereas LocalMove works relative to the parent.
Tweener DoTweenHelper::MoveXYZ(GameObject* go, Vector3 endvalue, int etype, float duration, const LuaFunction& luafunc,
                               bool isFrom) {
    GameObject& o = objectOf(go);
    const Ease ease = easeOf(etype);
    Tweener t = engine::tween::tweenPosition(engine::tween::TweenManager::running(), *o.transform(), endvalue, duration);
    t.setEase(ease);
    // Reverses the direction: for an object at x 2 and an end value of x 10, the tween runs from
    // 10 to 2 instead of from 2 to 10.
    if (isFrom) t.from();
    callOnComplete(t, luafunc, go, true);
    return t;
}

Tweener DoTweenHelper::DelayMoveXYZ(GameObject* go, Vector3 endvalue, int etype, float duration, float delay,
                                    const LuaFunction& luafunc, bool isFrom) {
    GameObject& o = objectOf(go);
    const Ease ease = easeOf(etype);
    Tweener t = engine::tween::tweenPosition(engine::tween::TweenManager::running(), *o.transform(), endvalue, duration);
    t.setEase(ease).setDelay(delay);
    if (isFrom) t.from();
    // Unlike in MoveXYZ, the completion hook does not kill the tween; what happens to it after the
    // script call is left to the library.
    callOnComplete(t, luafunc, go, false);
    return t;
}

// The end value is in the parent's space, so a parent that moves meanwhile carries the object
// along.
Tweener DoTweenHelper::LocalMove(GameObject* go, Vector3 endvalue, int etype, float duration,
                                 const LuaFunction& luafunc, bool isFrom) {
    GameObject& o = objectOf(go);
    const Ease ease = easeOf(etype);
    Tweener t = engine::tween::tweenLocalPosition(engine::tween::TweenManager::running(), *o.transform(), endvalue, duration);
    t.setEase(ease);
    if (isFrom) t.from();
    callOnComplete(t, luafunc, go, true);
    return t;
}

Tweener DoTweenHelper::LocalMoveLoop(GameObject* go, Vector3 endvalue, int etype, float duration,
                                     const LuaFunction& luafunc, int loopNum, bool isFrom) {
    GameObject& o = objectOf(go);
    const Ease ease = easeOf(etype);
    Tweener t = engine::tween::tweenLocalPosition(engine::tween::TweenManager::running(), *o.transform(), endvalue, duration);
    // Yoyo runs every second loop backwards: from x 0 to x 5 with loopNum 2, the object reaches 5
    // and comes back to 0 before the tween completes.
    t.setEase(ease).setLoops(loopNum, LoopType::Yoyo);
    if (isFrom) t.from();
    callOnComplete(t, luafunc, go, true);
    return t;
}

Tweener DoTweenHelper::RotateLoop(GameObject* go, Vector3 endValue, int eType, float duration, int loopNum,
                                  const LuaFunction& luaFunc) {
    GameObject& o = objectOf(go);
    const Ease ease = easeOf(eType);
    Tweener t = engine::tween::tweenRotation(engine::tween::TweenManager::running(), *o.transform(), endValue, duration);
    // Automatic killing is requested on this tween itself, so it does not depend on a default, and
    // the completion hook below has no need to kill.
    t.setEase(ease).setLoops(loopNum, LoopType::Yoyo).setAutoKill(true);
    callOnComplete(t, luaFunc, go, false);
    return t;
}

Tweener DoTweenHelper::Rotate(GameObject* go, Vector3 endValue, int eType, float duration, const LuaFunction& luaFunc) {
    GameObject& o = objectOf(go);
    const Ease ease = easeOf(eType);
    Tweener t = engine::tween::tweenRotation(engine::tween::TweenManager::running(), *o.transform(), endValue, duration);
    t.setEase(ease).setAutoKill(true);
    // The hook kills as well, on top of automatic killing; its isActive test covers a tween that
    // is already gone.
    callOnComplete(t, luaFunc, go, true);
    return t;
}

// Moves the anchored position, a UI layout coordinate, which is why the object needs a
// RectTransform and the end value has two components.
Tweener DoTweenHelper::Move(GameObject* go, Vector2 endvalue, int etype, float duration, const LuaFunction& luafunc,
                            bool isFrom) {
    engine::RectTransform& rect = rectOf(objectOf(go));
    const Ease ease = easeOf(etype);
    Tweener t = engine::tween::tweenAnchoredPosition(engine::tween::TweenManager::running(), rect, endvalue, duration);
    t.setEase(ease);
    if (isFrom) t.from();
    callOnComplete(t, luafunc, go, false);
    return t;
}

// The object argument is not read, so the tween is tied to no object. The function receives each
// value as the tween runs; it is not a completion call.
Tweener DoTweenHelper::LoopTween(GameObject*, float start, float end, float duration, float delay, int loopNum,
                                 int loopType, bool isFrom, const LuaFunction& luafunc) {
    const LoopType type = loopTypeOf(loopType);
    Tweener t = numberTween(start, end, duration, luafunc);
    // Linear ease keeps the values evenly spaced: from 0 to 10 over 2 seconds, the script gets 5
    // after 1 second of a loop, not counting the delay.
    t.setEase(Ease::Linear).setLoops(loopNum, type).setDelay(delay);
    if (isFrom) t.from();
    return t;
}

// The same size tween as DOSizeDelta, with the choice of running it from the end value.
Tweener DoTweenHelper::Size(GameObject* go, Vector2 endvalue, int etype, float duration, const LuaFunction& luafunc,
                            bool isFrom) {
    engine::RectTransform& rect = rectOf(objectOf(go));
    const Ease ease = easeOf(etype);
    Tweener t = engine::tween::tweenSizeDelta(engine::tween::TweenManager::running(), rect, endvalue, duration);
    t.setEase(ease);
    if (isFrom) t.from();
    callOnComplete(t, luafunc, go, false);
    return t;
}

Tweener DoTweenHelper::ScaleXYZ(GameObject* go, Vector3 endvalue, int etype, float duration, float delay,
                                const LuaFunction& luafunc) {
    GameObject& o = objectOf(go);
    const Ease ease = easeOf(etype);
    Tweener t = engine::tween::tweenScale(engine::tween::TweenManager::running(), *o.transform(), endvalue, duration);
    t.setEase(ease).setDelay(delay);
    callOnComplete(t, luafunc, go, true);
    return t;
}

Tweener DoTweenHelper::ScaleXYZLoop(GameObject* go, Vector3 endvalue, int etype, float duration, float delay,
                                    int loopNum, const LuaFunction& luafunc, int lType) {
    GameObject& o = objectOf(go);
    const Ease ease = easeOf(etype);
    // Converted before the tween is made, so an unknown loop type raises with nothing left
    // running.
    const LoopType type = loopTypeOf(lType);
    Tweener t = engine::tween::tweenScale(engine::tween::TweenManager::running(), *o.transform(), endvalue, duration);
    t.setEase(ease).setDelay(delay).setLoops(loopNum, type);
    callOnComplete(t, luafunc, go, true);
    return t;
}

Tweener DoTweenHelper::Scale(GameObject* go, Vector2 endvalue, int etype, float duration, const LuaFunction& luafunc) {
    engine::RectTransform& rect = rectOf(objectOf(go));
    const Ease ease = easeOf(etype);
    // The scale tween takes three components, so an end value of (2, 3) becomes (2, 3, 0) and z
    // heads for 0. ScaleXYZ is the one to use where z has to end at another value.
    Tweener t = engine::tween::tweenScale(engine::tween::TweenManager::running(), rect, {endvalue.x, endvalue.y, 0}, duration);
    t.setEase(ease);
    callOnComplete(t, luafunc, go, false);
    return t;
}

Tweener DoTweenHelper::DOSizeDelta(GameObject* go, Vector2 endValue, int etype, float duration,
                                   const LuaFunction& luafunc) {
    engine::RectTransform& rect = rectOf(objectOf(go));
    const Ease ease = easeOf(etype);
    Tweener t = engine::tween::tweenSizeDelta(engine::tween::TweenManager::running(), rect, endValue, duration);
    t.setEase(ease);
    callOnComplete(t, luafunc, go, false);
    return t;
}

// Takes no ease number, so the library's default ease applies.
Tweener DoTweenHelper::DoValue(GameObject* go, float endValue, float duration, const LuaFunction& luafunc) {
    auto& slider = componentOf<engine::Slider>(objectOf(go), "Slider");
    Tweener t = engine::tween::tweenValue(engine::tween::TweenManager::running(), slider, endValue, duration);
    callOnComplete(t, luafunc, go, false);
    return t;
}

Tweener DoTweenHelper::Text(GameObject* go, std::string to, float duration, const LuaFunction& luafunc, bool rich) {
    auto& label = componentOf<engine::Text>(objectOf(go), "Text");
    // Digits stand in for the part of the text not yet typed out, whereas ChineseText uses spaces.
    Tweener t = engine::tween::tweenText(engine::tween::TweenManager::running(), label, std::move(to), duration, rich,
                                         engine::tween::ScrambleMode::Digits, engine::Random::shared().seed());
    callOnComplete(t, luafunc, go, true);
    return t;
}

// A rich-text label is a text label: the one label of go is what types out.
std::optional<Tweener> DoTweenHelper::ChineseText(GameObject* go, std::string to, float duration,
                                                  const LuaFunction& luafunc, bool rich, int ease) {
    GameObject& o = objectOf(go);
    const Ease e = easeOf(ease);
    auto* label = o.getComponent<engine::Text>();
    // A missing label is no error here, unlike in Text: the caller gets no tween, and the function
    // is not called.
    if (!label) return std::nullopt;
    Tweener t = engine::tween::tweenText(engine::tween::TweenManager::running(), *label, std::move(to), duration, rich,
                                         engine::tween::ScrambleMode::Spaces, engine::Random::shared().seed());
    t.setEase(e);
    callOnComplete(t, luafunc, go, true);
    return t;
}

// The function gets every value on the way, not a call at the end. No ease is set, so the steps
// follow the library's default, in contrast to LoopTween.
Tweener DoTweenHelper::Number(float start, float final, float duration, const LuaFunction& updatefunc) {
    return numberTween(start, final, duration, updatefunc);
}

// A plain wait: the first argument is ignored and no value is tweened. It has its own completion
// hook because the function is called without arguments here, while callOnComplete would pass an
// object.
Tweener DoTweenHelper::Empty(int, float duration, const LuaFunction& luafunc) {
    Tweener t = engine::tween::TweenManager::running().timer(duration);
    if (luafunc.isSet())
        t.onComplete([luafunc, self = Tween(t)]() mutable {
            luafunc.call();
            if (self.isActive()) self.kill();
        });
    return t;
}

// Returns no handle, since a hierarchy may yield many tweens or none.
void DoTweenHelper::FadeOut(GameObject* go, float duration) { fadeTree(objectOf(go), 1, 0, duration, {}, nullptr); }

void DoTweenHelper::FadeOutDelay(GameObject* go, float duration, float delay, const LuaFunction& luafunc) {
    // A null pointer tells fadeTree to hook nothing. The pointer is used only during this call, as
    // each hook keeps its own copy of the function.
    fadeTree(objectOf(go), 1, 0, duration, delay, luafunc.isSet() ? &luafunc : nullptr);
}

// Graphics turn transparent at once and rise to full alpha whatever they had before: one that
// stood at 0.5 ends at 1.
void DoTweenHelper::FadeIn(GameObject* go, float duration) { fadeTree(objectOf(go), 0, 1, duration, {}, nullptr); }

Tweener DoTweenHelper::ShakePos(GameObject* go, float duration, float strength) {
    return shakeTween(objectOf(go), duration, strength, false);
}

Tweener DoTweenHelper::ShakeRotate(GameObject* go, float duration, float strength) {
    return shakeTween(objectOf(go), duration, strength, true);
}

// One tween on the group's alpha covers what lies under it, where fadeTree makes one per graphic,
// so the function runs once.
Tweener DoTweenHelper::FadeGroup(GameObject* go, float to, float duration, float delay, const LuaFunction& luafunc) {
    auto& group = componentOf<engine::CanvasGroup>(objectOf(go), "CanvasGroup");
    Tweener t = engine::tween::tweenAlpha(engine::tween::TweenManager::running(), group, to, duration);
    t.setDelay(delay);
    callOnComplete(t, luafunc, go, true);
    return t;
}

Tweener DoTweenHelper::TweenColor(GameObject* go, Color col, float duration, const LuaFunction& luafunc, float delay) {
    Tweener t = engine::tween::tweenColor(engine::tween::TweenManager::running(), imageElseText(objectOf(go)), col, duration);
    t.setDelay(delay);
    callOnComplete(t, luafunc, go, true);
    return t;
}

Tweener DoTweenHelper::TweenColorLoop(GameObject* go, Color col, float duration, int loopNum,
                                      const LuaFunction& luafunc, float delay, int lType) {
    // Both lookups that can throw, for the graphic and for the loop type, are finished before the
    // tween is created.
    engine::Graphic& graphic = imageElseText(objectOf(go));
    const LoopType type = loopTypeOf(lType);
    Tweener t = engine::tween::tweenColor(engine::tween::TweenManager::running(), graphic, col, duration);
    t.setDelay(delay).setLoops(loopNum, type);
    callOnComplete(t, luafunc, go, false);
    return t;
}

// Fades this object's graphic alone, starting from the alpha it has; FadeOut and FadeIn set the
// starting alpha first and include the children.
Tweener DoTweenHelper::Fade(GameObject* go, float to, float duration, const LuaFunction& luafunc, float delay) {
    Tweener t = engine::tween::tweenAlpha(engine::tween::TweenManager::running(), imageElseText(objectOf(go)), to, duration);
    t.setDelay(delay);
    callOnComplete(t, luafunc, go, true);
    return t;
}

Tweener DoTweenHelper::FadeLoop(GameObject* go, float to, float duration, int loopNum, float delay,
                                const LuaFunction& luafunc) {
    Tweener t = engine::tween::tweenAlpha(engine::tween::TweenManager::running(), imageElseText(objectOf(go)), to, duration);
    // Back and forth: from alpha 1 to 0.2 with loopNum 2, the graphic ends at 1 again.
    t.setDelay(delay).setLoops(loopNum, LoopType::Yoyo);
    callOnComplete(t, luafunc, go, true);
    return t;
}

void DoTweenHelper::ScrollRectSlideTo(engine::RectTransform* rtContent, int direction, float position, float time,
                                      const LuaFunction& luaFunc) {
    if (engine::isNullOrDestroyed(rtContent)) throw std::invalid_argument("a content RectTransform is required");
    engine::RectTransform* r = rtContent;
    // Any nonzero direction slides along x, zero along y. The sign is turned for x only: position
    // 300 leads to x -300, or to y 300.
    const int axis = direction != 0 ? 0 : 1;
    const float end = direction != 0 ? -position : position;
    Tweener t = engine::tween::TweenManager::running().to<float>([r, axis] { return axis == 0 ? r->anchoredPosition().x : r->anchoredPosition().y; },
                                   [r, axis](const float& v) {
                                       // The position is read afresh at each step and one
                                       // coordinate replaced, so changes made to the other axis
                                       // during the slide are kept.
                                       Vector2 p = r->anchoredPosition();
                                       (axis == 0 ? p.x : p.y) = v;
                                       r->setAnchoredPosition(p);
                                   },
                                   end, time);
    // The tween was built from bare accessors, so the content it belongs to has to be named
    // separately.
    t.setTarget(r);
    // The hook is set in either case and tests for a function only at completion; the call passes
    // no arguments.
    t.onComplete([luaFunc] {
        if (luaFunc.isSet()) luaFunc.call();
    });
}

void DoTweenHelper::Pause(GameObject*) {}

// Reaches every tween of the running manager, including the ones BridgeToLua creates there, not
// just those made by this class.
void DoTweenHelper::KillAll() { engine::tween::TweenManager::running().killAll(false); }

void DoTweenHelper::Kill(Tween* tw) {
    // Null and tweens that are no longer active are ignored, so a script may kill the same handle
    // twice.
    if (tw && tw->isActive()) tw->kill(false);
}

}  // namespace quillmoor
