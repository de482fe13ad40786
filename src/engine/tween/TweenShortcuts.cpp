/*
 * Builds tweens that read and write a property of a scene or UI object through small closures.
 * Plain properties go through tweenOf, which interpolates the value itself from what the getter
 * reads to the given end. Shakes, paths and typed text go through progressOf, which tweens a float
 * from 0 to 1 and lets a prepared shape turn it into a value. The rotation tweens call the manager
 * directly, since their end is given as angles while the property is a quaternion. Each function
 * sets the object as the tween's target before returning it.
 */
#include "engine/tween/TweenShortcuts.h"

#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <memory>

namespace engine::tween {

// The getters and setters hold the object itself: the manager checks the target before every
// read and write, and kills the tween once it is destroyed.
namespace {
// T is named by the callers and selects the interpolation; the getter and setter take the object
// as an argument, so they need no captures of their own.
template <class T, class O, class G, class S>
Tweener tweenOf(TweenManager& tweens, O& object, G get, S set, T end, float duration) {
    O* o = &object;
    Tweener t = tweens.to<T>([o, get] { return get(*o); }, [o, set](const T& v) { set(*o, v); }, std::move(end),
                             duration);
    // The closures hold a bare pointer, and the target is what ties them to the object's lifetime.
    // A tween made without this line could reach a destroyed object.
    t.setTarget(o);
    return t;
}
}  // namespace

// The start is whatever the getter reads when the tween starts, not the position at this call, so
// an object moved in between sets off from its new place.
Tweener tweenPosition(TweenManager& tweens, Transform& transform, Vector3 end, float duration) {
    return tweenOf<Vector3>(
        tweens, transform, [](Transform& t) { return t.position(); }, [](Transform& t, Vector3 v) { t.setPosition(v); },
        end, duration);
}
Tweener tweenLocalPosition(TweenManager& tweens, Transform& transform, Vector3 end, float duration) {
    return tweenOf<Vector3>(
        tweens, transform, [](Transform& t) { return t.localPosition(); },
        [](Transform& t, Vector3 v) { t.setLocalPosition(v); }, end, duration);
}
// tweenOf has one type for the end and the property, which does not fit here, so the closures are
// built by hand and the target has to be set by hand too.
Tweener tweenRotation(TweenManager& tweens, Transform& transform, Vector3 endAngles, float duration, RotateMode mode) {
    Transform* t = &transform;
    Tweener tween = tweens.toRotation([t] { return t->rotation(); }, [t](const Quaternion& q) { t->setRotation(q); },
                                      endAngles, duration, mode);
    tween.setTarget(t);
    return tween;
}
Tweener tweenLocalRotation(TweenManager& tweens, Transform& transform, Vector3 endAngles, float duration,
                           RotateMode mode) {
    Transform* t = &transform;
    Tweener tween = tweens.toRotation([t] { return t->localRotation(); },
                                      [t](const Quaternion& q) { t->setLocalRotation(q); }, endAngles, duration, mode);
    tween.setTarget(t);
    return tween;
}
Tweener tweenScale(TweenManager& tweens, Transform& transform, Vector3 end, float duration) {
    return tweenOf<Vector3>(
        tweens, transform, [](Transform& t) { return t.localScale(); }, [](Transform& t, Vector3 v) { t.setLocalScale(v); },
        end, duration);
}
Tweener tweenAnchoredPosition(TweenManager& tweens, RectTransform& rect, Vector2 end, float duration) {
    return tweenOf<Vector2>(
        tweens, rect, [](RectTransform& r) { return r.anchoredPosition(); },
        [](RectTransform& r, Vector2 v) { r.setAnchoredPosition(v); }, end, duration);
}
Tweener tweenSizeDelta(TweenManager& tweens, RectTransform& rect, Vector2 end, float duration) {
    return tweenOf<Vector2>(
        tweens, rect, [](RectTransform& r) { return r.sizeDelta(); }, [](RectTransform& r, Vector2 v) { r.setSizeDelta(v); },
        end, duration);
}
// Writes all four channels at each step, alpha included, so it competes with a tweenAlpha running
// on the same graphic.
Tweener tweenColor(TweenManager& tweens, Graphic& graphic, Color end, float duration) {
    return tweenOf<Color>(
        tweens, graphic, [](Graphic& g) { return g.color(); }, [](Graphic& g, Color c) { g.setColor(c); }, end, duration);
}
Tweener tweenAlpha(TweenManager& tweens, Graphic& graphic, float end, float duration) {
    return tweenOf<float>(
        tweens, graphic, [](Graphic& g) { return g.color().a; },
        [](Graphic& g, float a) {
            // The colour is read afresh at each step and only its alpha replaced, so changes that
            // other code makes to red, green and blue meanwhile are kept.
            Color c = g.color();
            c.a = a;
            g.setColor(c);
        },
        end, duration);
}
// The group's alpha is a plain field, so the closures read and assign it directly.
Tweener tweenAlpha(TweenManager& tweens, CanvasGroup& group, float end, float duration) {
    return tweenOf<float>(
        tweens, group, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float a) { g.alpha = a; }, end,
        duration);
}
Tweener tweenValue(TweenManager& tweens, Slider& slider, float end, float duration) {
    return tweenOf<float>(
        tweens, slider, [](Slider& s) { return s.value(); }, [](Slider& s, float v) { s.setValue(v); }, end, duration);
}
namespace {
// A tween of progress 0 to 1 (eased as any tween), with the object as its target: `begin` sees
// the object when the tween starts, `show` each step. The shapes of shakes, paths and typed texts
// are curves of their own, made once.
template <class O, class Begin, class Show>
Tweener progressOf(TweenManager& tweens, O& object, float duration, Begin begin, Show show) {
    O* o = &object;
    // The getter doubles as the start hook: reading the start value runs `begin`, and the 0 it
    // returns is the progress to start from. `begin` therefore runs again if the start is read
    // again.
    Tweener t = tweens.to<float>([o, begin]() mutable {
        begin(*o);
        return 0.0f;
    },
                                 [o, show](const float& p) mutable { show(*o, p); }, 1.0f, duration);
    t.setTarget(o);
    return t;
}

// A shake of one property: what it held when the shake started, with the curve's offset applied.
template <class V, class Get, class Apply>
Tweener shakeOf(TweenManager& tweens, Transform& transform, const ShakeSettings& settings, Get get, Apply apply) {
    // The start hook writes `rest` and the step closure reads it. They are stored as separate
    // functions, so the state is shared between them and lives until the last of them is gone.
    struct Shake {
        ShakeCurve curve;
        V rest{};
    };
    auto shake = std::make_shared<Shake>();
    // The curve is worked out here, when the tween is made, while `rest` waits for the start.
    shake->curve.prepare(settings);
    Tweener t = progressOf(
        tweens, transform, settings.duration, [shake, get](Transform& t) { shake->rest = get(t); },
        [shake, apply](Transform& t, float p) { apply(t, shake->rest, shake->curve.offsetAt(p)); });
    t.setEase(Ease::Linear);  // the curve is the shake's shape
    return t;
}
}  // namespace

Tweener tweenText(TweenManager& tweens, Text& label, std::string end, float duration, bool richText,
                  ScrambleMode scramble, std::uint32_t seed) {
    struct Typing {
        TextReveal reveal;
        std::string end;
    };
    auto typing = std::make_shared<Typing>(Typing{{}, std::move(end)});
    return progressOf(
        tweens, label, duration,
        [typing, richText, scramble, seed](Text& l) {  // over the text the label has then
            // The end text is kept in Typing, not moved away, so the reveal can be prepared again
            // from the label's text at that time.
            typing->reveal.prepare(l.text(), typing->end, richText, scramble, seed);
        },
        [typing](Text& l, float p) { l.setText(typing->reveal.textAt(p)); });
}

// Each step adds the offset to the stored rest position, not to the current one, so offsets do not
// pile up from step to step.
Tweener shakePosition(TweenManager& tweens, Transform& transform, const ShakeSettings& settings) {
    return shakeOf<Vector3>(
        tweens, transform, settings, [](Transform& t) { return t.position(); },
        [](Transform& t, Vector3 rest, Vector3 offset) { t.setPosition(rest + offset); });
}
// The offset is read as Euler angles in degrees and multiplied on the right, so it turns about the
// axes of the rest orientation. A zero offset leaves exactly that orientation.
Tweener shakeRotation(TweenManager& tweens, Transform& transform, const ShakeSettings& settings) {
    return shakeOf<Quaternion>(
        tweens, transform, settings, [](Transform& t) { return t.localRotation(); },
        [](Transform& t, Quaternion rest, Vector3 offset) { t.setLocalRotation(rest * Quaternion::euler(offset)); });
}
// The offset is added, not multiplied: a rest scale of (2, 2, 2) with an offset of (0.5, 0, 0)
// shows (2.5, 2, 2).
Tweener shakeScale(TweenManager& tweens, Transform& transform, const ShakeSettings& settings) {
    return shakeOf<Vector3>(
        tweens, transform, settings, [](Transform& t) { return t.localScale(); },
        [](Transform& t, Vector3 rest, Vector3 offset) { t.setLocalScale(rest + offset); });
}

Tweener tweenPath(TweenManager& tweens, Transform& transform, TweenPath path, float duration, PathMode mode,
                  float lookAhead) {
    // Held by pointer so that copying the step closure does not copy the points and the length
    // table.
    auto shared = std::make_shared<TweenPath>(std::move(path));
    return progressOf(
        tweens, transform, duration, [](Transform&) {},
        [shared, mode, lookAhead](Transform& t, float p) {
            // The path gives absolute positions, so the first step puts the object on the path
            // wherever it stood, and the start hook has nothing to record. An ease that overshoots
            // stops at the ends, since pointAt clamps: 1.1 gives the same point as 1.
            t.setPosition(shared->pointAt(p));
            // No rotation comes back for Ignore or where there is no direction, and the object
            // then keeps the one it has.
            if (auto rotation = shared->rotationAt(p, lookAhead, mode)) t.setRotation(*rotation);
        });
}

Tweener tweenNormalizedPosition(TweenManager& tweens, ScrollRect& view, Vector2 end, float duration) {
    return tweenOf<Vector2>(
        tweens, view, [](ScrollRect& v) { return v.normalizedPosition(); },
        [](ScrollRect& v, Vector2 p) { v.setNormalizedPosition(p); }, end, duration);
}

}  // namespace engine::tween
