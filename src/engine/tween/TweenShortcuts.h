#pragma once
// Tweens of the common properties of scene and UI objects. Each tween has the object as its
// target: it can be found and killed by it, and dies quietly when the object is destroyed.
#include "engine/tween/ShakeCurve.h"
#include "engine/tween/TextReveal.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPath.h"

#include <cstdint>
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
// Types the end text out over the label's text when the tween starts: by character (code
// point), markup tags whole with rich text on, the characters not yet typed shown as the scramble
// set's (drawn from `seed`).
Tweener tweenText(TweenManager& tweens, Text& label, std::string end, float duration, bool richText = true,
                  ScrambleMode scramble = ScrambleMode::None, std::uint32_t seed = 0);

// Shakes about where the object stands when the shake starts (rotations turn about its
// orientation then), back there at the end; the shake lasts settings.duration and plays linearly
// (an ease set on it bends its progress).
Tweener shakePosition(TweenManager& tweens, Transform& transform, const ShakeSettings& settings);
Tweener shakeRotation(TweenManager& tweens, Transform& transform, const ShakeSettings& settings);  // local, degrees
Tweener shakeScale(TweenManager& tweens, Transform& transform, const ShakeSettings& settings);
// Moves along the path at constant speed (world position), turning to look along it unless
// `mode` is Ignore (the direction is taken lookAhead of the path's progress further on).
Tweener tweenPath(TweenManager& tweens, Transform& transform, TweenPath path, float duration,
                  PathMode mode = PathMode::Ignore, float lookAhead = 0.01f);
Tweener tweenNormalizedPosition(TweenManager& tweens, ScrollRect& view, Vector2 end, float duration);

}  // namespace engine::tween
