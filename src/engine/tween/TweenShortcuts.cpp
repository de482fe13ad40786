#include "engine/tween/TweenShortcuts.h"

#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::tween {

// The getters and setters hold the object itself: the manager checks the target before every
// read and write, and kills the tween once it is destroyed.
namespace {
template <class T, class O, class G, class S>
Tweener tweenOf(TweenManager& tweens, O& object, G get, S set, T end, float duration) {
    O* o = &object;
    Tweener t = tweens.to<T>([o, get] { return get(*o); }, [o, set](const T& v) { set(*o, v); }, std::move(end),
                             duration);
    t.setTarget(o);
    return t;
}
}  // namespace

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
Tweener tweenColor(TweenManager& tweens, Graphic& graphic, Color end, float duration) {
    return tweenOf<Color>(
        tweens, graphic, [](Graphic& g) { return g.color(); }, [](Graphic& g, Color c) { g.setColor(c); }, end, duration);
}
Tweener tweenAlpha(TweenManager& tweens, Graphic& graphic, float end, float duration) {
    return tweenOf<float>(
        tweens, graphic, [](Graphic& g) { return g.color().a; },
        [](Graphic& g, float a) {
            Color c = g.color();
            c.a = a;
            g.setColor(c);
        },
        end, duration);
}
Tweener tweenAlpha(TweenManager& tweens, CanvasGroup& group, float end, float duration) {
    return tweenOf<float>(
        tweens, group, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float a) { g.alpha = a; }, end,
        duration);
}
Tweener tweenValue(TweenManager& tweens, Slider& slider, float end, float duration) {
    return tweenOf<float>(
        tweens, slider, [](Slider& s) { return s.value(); }, [](Slider& s, float v) { s.setValue(v); }, end, duration);
}
Tweener tweenText(TweenManager& tweens, Text& label, std::string end, float duration) {
    return tweenOf<std::string>(
        tweens, label, [](Text& l) { return l.text(); }, [](Text& l, const std::string& v) { l.setText(v); },
        std::move(end), duration);
}
Tweener tweenNormalizedPosition(TweenManager& tweens, ScrollRect& view, Vector2 end, float duration) {
    return tweenOf<Vector2>(
        tweens, view, [](ScrollRect& v) { return v.normalizedPosition(); },
        [](ScrollRect& v, Vector2 p) { v.setNormalizedPosition(p); }, end, duration);
}

}  // namespace engine::tween
