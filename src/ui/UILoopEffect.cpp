/*
 * Turns configs into endless two-tween sequences on the element. Both awake() and the message
 * "start" lead to startLoops(), which puts the element in its starting pose where the type has one
 * and passes tween pairs to loop(), which keeps the sequences. stop() kills only the sequences
 * kept there. The valid flag ties them together: stop() clears it, and awake() starts nothing
 * while it is clear.
 */
#include "ui/UILoopEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace quillmoor {
namespace {

using engine::tween::Tween;
using engine::tween::TweenManager;

// A tween of one coordinate of the anchored position, leaving the other to whoever moves it.
Tween anchoredTo(TweenManager& tweens, engine::RectTransform& rt, int axis, float end, float time) {
    engine::RectTransform* r = &rt;
    auto t = tweens.to<float>([r, axis] { return axis == 0 ? r->anchoredPosition().x : r->anchoredPosition().y; },
                              [r, axis](const float& v) {
                                  // The position is read afresh at each step and only one
                                  // coordinate is replaced, so a MoveX and a MoveY loop can run on
                                  // the same element together.
                                  engine::Vector2 p = r->anchoredPosition();
                                  (axis == 0 ? p.x : p.y) = v;
                                  r->setAnchoredPosition(p);
                              },
                              end, time);
    t.setTarget(r);
    return t;
}

}  // namespace

void UILoopEffect::awake() {
    if (valid) startLoops();
}

void UILoopEffect::onDestroy() {
    // The move tweens hold a raw pointer to the rect transform, so they are killed before the
    // component goes away.
    stop();
    EventSender::onDestroy();
}

// The argument is ignored, and any name other than these two gives false.
bool UILoopEffect::receiveMessage(std::string_view method, std::string_view) {
    if (method == "start") {
        startLoops();
        return true;
    }
    if (method == "stop") {
        stop();
        return true;
    }
    return false;
}

void UILoopEffect::loop(Tween first, Tween second) {
    engine::tween::Sequence s = TweenManager::running().sequence();
    s.append(first).append(second);
    s.setLoops(-1, engine::tween::LoopType::Restart);
    sequences.push_back(s);
}

void UILoopEffect::startLoops() {
    valid = true;
    engine::RectTransform* rt = rectTransformOf(gameObject());
    sequences.clear();
    if (!rt) return;
    TweenManager& tweens = TweenManager::running();
    using Type = Config::Type;
    for (const Config& c : configs) {
        switch (c.type) {
            case Type::MoveX:
            case Type::MoveY: {
                const int axis = c.type == Type::MoveX ? 0 : 1;
                // The value a shifts the element from where it is now, and b is how far it then
                // travels back: at x = 100 with a = 10 and b = 30 it jumps to 110, then loops 110,
                // 80, 110.
                engine::Vector2 p = rt->anchoredPosition();
                (axis == 0 ? p.x : p.y) += c.a;
                rt->setAnchoredPosition(p);
                const float rest = axis == 0 ? p.x : p.y;
                loop(anchoredTo(tweens, *rt, axis, rest - c.b, c.time), anchoredTo(tweens, *rt, axis, rest, c.time));
                break;
            }
            case Type::Scale:
                // Setting a at once makes the first half run from a to b; the second ends on a
                // again, so the restart shows no jump.
                rt->setLocalScale({c.a, c.a, c.a});
                loop(engine::tween::tweenScale(tweens, *rt, {c.b, c.b, c.b}, c.time),
                     engine::tween::tweenScale(tweens, *rt, {c.a, c.a, c.a}, c.time));
                break;
            case Type::Rotate:
                rt->setLocalEulerAngles({0, 0, c.a});
                loop(engine::tween::tweenLocalRotation(tweens, *rt, {0, 0, c.b}, c.time),
                     engine::tween::tweenLocalRotation(tweens, *rt, {0, 0, c.a}, c.time));
                break;
            case Type::Alpha:
                // The image and the label of the element fade alike, each in a loop of its own.
                if (auto* image = gameObject()->getComponent<engine::Image>())
                    loop(engine::tween::tweenAlpha(tweens, *image, c.a, c.time),
                         engine::tween::tweenAlpha(tweens, *image, c.b, c.time));
                if (auto* text = gameObject()->getComponent<engine::Text>())
                    loop(engine::tween::tweenAlpha(tweens, *text, c.a, c.time),
                         engine::tween::tweenAlpha(tweens, *text, c.b, c.time));
                break;
            case Type::Unknown: break;
        }
    }
}

void UILoopEffect::stop() {
    for (engine::tween::Sequence& s : sequences) s.kill(false);
    sequences.clear();
    valid = false;
}

}  // namespace quillmoor
