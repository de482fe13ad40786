/*
 * Turns pointer events into tweens on the button's own image colour or transform, with the current
 * type choosing the branch in each handler. Press starts a tween and release replaces or kills it,
 * so one handle, tweener, is shared by all of them. The drag handlers first ask handsOverDrags,
 * then end the press feedback and pass the event on to the scroll view.
 */
#include "ui/ClickEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"

#include <stdexcept>

namespace quillmoor {

void ClickEffect::awake() {
    image = engine::ObjectRef<engine::Image>(gameObject()->getComponent<engine::Image>());
    canvasGroup = engine::ObjectRef<engine::CanvasGroup>(gameObject()->getComponent<engine::CanvasGroup>());
}

void ClickEffect::onDestroy() {
    // The tween works on this object's image or transform, so it must end with the component.
    tweener.kill();
    EventSender::onDestroy();
}

void ClickEffect::replaceTweener(engine::tween::Tween next) {
    tweener.kill();
    tweener = next;
}

void ClickEffect::onPointerDown(engine::PointerEventData&) {
    switch (type) {
        case Type::Flash:
            if (engine::Image* i = image.get()) {
                // Each press starts from the rest colour, not from one left halfway by an earlier
                // pulse.
                i->setColor(flashStartColor);
                // One loop is a single leg, so flashTime is halved: 1 second gives 0.5 there and
                // 0.5 back, repeated until the tween is killed.
                replaceTweener(engine::tween::tweenColor(engine::tween::TweenManager::running(), *i, flashEndColor, flashTime * 0.5f)
                                   .setLoops(-1, engine::tween::LoopType::Yoyo)
                                   .setUnscaledTime(true));
            }
            break;
        case Type::Scale:
            replaceTweener(engine::tween::tweenScale(engine::tween::TweenManager::running(), *gameObject()->transform(), {scaleTo, scaleTo, scaleTo},
                                                     scaleDownTime)
                               .setUnscaledTime(true));
            break;
        case Type::None: break;
    }
}

void ClickEffect::onPointerUp(engine::PointerEventData&) {
    switch (type) {
        case Type::Scale:
            // The target is scale 1 on each axis, whatever the scale was before the press.
            replaceTweener(engine::tween::tweenScale(engine::tween::TweenManager::running(), *gameObject()->transform(), {1, 1, 1}, scaleUpTime)
                               .setUnscaledTime(true));
            break;
        case Type::Flash:
            tweener.kill();
            // Killing the pulse leaves the colour wherever it was, so it is put back by hand.
            if (engine::Image* i = image.get()) i->setColor(flashStartColor);
            if (engine::CanvasGroup* g = canvasGroup.get()) g->blocksRaycasts = true;
            break;
        case Type::None: break;
    }
}

bool ClickEffect::handsOverDrags() const {
    if (type != Type::Flash) return false;
    engine::Transform* parent = gameObject()->transform()->parent();
    // Just the direct parent's name counts; an object without a parent hands its drags over.
    return !(parent && parent->gameObject()->name() == "buttons");
}

void ClickEffect::onBeginDrag(engine::PointerEventData& e) {
    if (!handsOverDrags()) return;
    // Must come before blocksRaycasts is cleared: for Flash, onPointerUp sets it to true. It stays
    // false until the next onPointerUp.
    onPointerUp(e);
    if (engine::CanvasGroup* g = canvasGroup.get()) g->blocksRaycasts = false;
    if (engine::ScrollRect* view = flashBackgroundView.get()) view->onBeginDrag(e);
}

void ClickEffect::onDrag(engine::PointerEventData& e) {
    if (!handsOverDrags()) return;
    if (engine::ScrollRect* view = flashBackgroundView.get()) view->onDrag(e);
}

void ClickEffect::onEndDrag(engine::PointerEventData& e) {
    if (!handsOverDrags()) return;
    if (engine::ScrollRect* view = flashBackgroundView.get()) view->onEndDrag(e);
}

}  // namespace quillmoor
