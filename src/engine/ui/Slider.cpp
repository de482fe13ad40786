/*
 * Routes each change of the value through set(), which clamps, stores, redraws and then notifies,
 * so listeners run once the fill and handle already match. A press or drag becomes a fraction
 * along the track, then a value between the limits. Changing a limit or the direction redraws even
 * when the value stays, because its place on the track may move.
 */
#include "engine/ui/Slider.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::clampValue(float v) const {
    if (std::isnan(v)) v = minValue_;
    // The limits may be given in reverse order, and std::clamp requires lo <= hi.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::set(float v, bool notify) {
    float clamped = clampValue(v);
    // Compares after clamping: at 1 in a range of 0 to 1, setting 5 changes nothing and notifies
    // nobody.
    if (clamped == value_) return;
    value_ = clamped;
    updateVisuals();
    if (notify) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    if (maxValue_ == minValue_) return 0;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    setValue(minValue_ + (maxValue_ - minValue_) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::setMinValue(float v) {
    minValue_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    maxValue_ = v;
    set(value_, true);
    // set() skips the redraw when the value stays, yet its fraction may change: 5 is half of 0 to
    // 10 but a quarter of 0 to 20.
    updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    set(value_, true);
}

void Slider::setDirection(Direction d) {
    direction_ = d;
    updateVisuals();
}

void Slider::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}

void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    auto with = [a](Vector2 v, float x) {
        (a == 0 ? v.x : v.y) = x;
        return v;
    };
    if (RectTransform* fill = fillRect.get()) {
        // Reversed, the fill grows from the far end: at n = 0.25 it spans 0.75 to 1.
        fill->setAnchorMin(with(fill->anchorMin(), reversed() ? 1 - n : 0));
        fill->setAnchorMax(with(fill->anchorMax(), reversed() ? 1 : n));
    }
    if (RectTransform* handle = handleRect.get()) {
        float at = reversed() ? 1 - n : n;
        handle->setAnchorMin(with(handle->anchorMin(), at));
        handle->setAnchorMax(with(handle->anchorMax(), at));
    }
}

void Slider::updateFromPointer(Vector2 screen) {
    // The track is the area the handle (else the fill) moves in.
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.get()) track = h->parentRectTransform();
    if (!track)
        if (RectTransform* f = fillRect.get()) track = f->parentRectTransform();
    if (!track) track = rectTransformOf(gameObject());
    if (!track) return;
    Vector2 local;
    if (!screenPointToLocalPointInRectangle(*track, screen, local)) return;
    Rect r = track->rect();
    float length = axis() == 0 ? r.width : r.height;
    if (length <= 0) return;
    // With xMin -100, width 200 and local x -50, n is 0.25. A pointer past either end gives a
    // fraction outside 0 to 1, which setNormalizedValue clamps.
    float n = ((axis() == 0 ? local.x - r.xMin() : local.y - r.yMin())) / length;
    setNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    updateFromPointer(e.position);
}

void Slider::onDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    updateFromPointer(e.position);
}

}  // namespace engine
