#pragma once
// Press feedback for a button: while pressed it shrinks (Scale) or pulses between two colours
// (Flash). A Flash button inside a scroll view hands drags that start on it to that view, so the
// list still scrolls. The feedback tweens run on unscaled time: they go on while the game's time
// scale is 0. It replaces the pointer-event forwarding of EventSender: nothing reaches scripts.
#include "engine/base/Math.h"
#include "engine/tween/Tween.h"
#include "ui/EventSender.h"

#include <cstdint>

namespace engine {
class CanvasGroup;
class Image;
class ScrollRect;
}  // namespace engine

namespace quillmoor {

class ClickEffect : public EventSender {
    QM_COMPONENT(ClickEffect)
public:
    enum class Type : int32_t { None = 0, Scale = 1, Flash = 2 };

    Type type = Type::None;
    float scaleTo = 0.9f;  // uniform scale while pressed
    float scaleDownTime = 0.2f;
    float scaleUpTime = 0.1f;
    engine::Color flashStartColor{1, 1, 1, 1};  // the image's colour at rest
    engine::Color flashEndColor{0.5f, 0.5f, 0.5f, 1};
    engine::ObjectRef<engine::ScrollRect> flashBackgroundView;  // receives drags started on the button
    float flashTime = 1;                                        // seconds of one flash there and back
    // Found on the component's own object when it is created.
    engine::ObjectRef<engine::Image> image;
    engine::ObjectRef<engine::CanvasGroup> canvasGroup;
    engine::tween::Tween tweener;  // the current feedback tween

    void SetType(int32_t value) { type = static_cast<Type>(value); }

    void onPointerDown(engine::PointerEventData& e) override;
    void onPointerUp(engine::PointerEventData& e) override;
    void onBeginDrag(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    void onEndDrag(engine::PointerEventData& e) override;

protected:
    void awake() override;
    void onDestroy() override;

private:
    // Drags go to the scroll view only for Flash buttons outside a parent named "buttons".
    bool handsOverDrags() const;
    // A new feedback tween replaces the last one, which is killed: one left paused would stay
    // in the tween manager for as long as the button lives.
    void replaceTweener(engine::tween::Tween next);
};

}  // namespace quillmoor
