#pragma once
// Tweens of the common properties of scene and UI objects. Each tween has the object as its
// target: it can be found and killed by it, and dies quietly when the object is destroyed.
#include "engine/tween/TweenManager.h"

#include <string>

namespace engine {
class CanvasGroup;
class Graphic;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace engine::tween {

Tweener tweenPosition(TweenManager& tweens, Transform& transform, Vector3 end, float duration);
Tweener tweenLocalPosition(TweenManager& tweens, Transform& transform, Vector3 end, float duration);
Tweener tweenRotation(TweenManager& tweens, Transform& transform, Vector3 endAngles, float duration,
                      RotateMode mode = RotateMode::Fast);
Tweener tweenLocalRotation(TweenManager& tweens, Transform& transform, Vector3 endAngles, float duration,
                           RotateMode mode = RotateMode::Fast);
Tweener tweenScale(TweenManager& tweens, Transform& transform, Vector3 end, float duration);
Tweener tweenAnchoredPosition(TweenManager& tweens, RectTransform& rect, Vector2 end, float duration);
Tweener tweenSizeDelta(TweenManager& tweens, RectTransform& rect, Vector2 end, float duration);
Tweener tweenColor(TweenManager& tweens, Graphic& graphic, Color end, float duration);
Tweener tweenAlpha(TweenManager& tweens, Graphic& graphic, float end, float duration);
Tweener tweenAlpha(TweenManager& tweens, CanvasGroup& group, float end, float duration);
Tweener tweenValue(TweenManager& tweens, Slider& slider, float end, float duration);
// Types the end text out over the label's current text.
Tweener tweenText(TweenManager& tweens, Text& label, std::string end, float duration);
Tweener tweenNormalizedPosition(TweenManager& tweens, ScrollRect& view, Vector2 end, float duration);

}  // namespace engine::tween
