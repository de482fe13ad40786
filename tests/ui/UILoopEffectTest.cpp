// Looping UI effects: each kind's swing there and back for ever, a stop where the loops are, the
// restart from there, the messages that stop and start it, and loops from a template.
#include "engine/base/Log.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "ui/UILoopEffect.h"
#include "ui/UiWidgetTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using engine::GameObject;
using engine::Vector2;
using quillmoor::UILoopEffect;
using Type = UILoopEffect::Config::Type;
using uitest::Screen;

namespace {

// Seconds per frame. Durations are turned into frame counts with it, so 0.45 s is 45 frames.
constexpr float kStep = 0.01f;
// Sampled every 10 ms, a swing's ends are met to within what a frame moves.
constexpr float kNear = 0.05f;

// The smallest and largest value seen. It starts inside out, so the first sample replaces both
// ends; with no samples at all, low stays above high.
struct SwingRange {
    float low = 1e9f, high = -1e9f;
};

// A screen with one looping element on it. The tween manager is built from the screen's engine, so
// `s` has to stay declared before `tweens`; it is then also destroyed after it.
struct Element {
    Screen s;
    engine::tween::TweenManager tweens{s.engine};
    GameObject* go = nullptr;
    UILoopEffect* effect = nullptr;
    // The element at anchored (30, 40), its loops starting as it is activated.
    explicit Element(std::vector<UILoopEffect::Config> configs) {
        go = s.add("Pulse", {30, 40}, {100, 40});
        // Kept inactive until the configs are in place, because activation is what builds the
        // loops. The image is there for the alpha loops to fade.
        go->setActive(false);
        go->addComponent<engine::Image>();
        effect = go->addComponent<UILoopEffect>();
        effect->configs = std::move(configs);
        go->setActive(true);
    }
    void run(float seconds) {
        // The half rounds to the nearest count; without it a quotient just under a whole number,
        // such as 44.9999, would lose a frame.
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) s.frame(kStep);
    }
    // What `value` went through in `seconds`.
    template <class F>
    SwingRange swing(float seconds, F value) {
        SwingRange r;
        // Each sample is taken after its frame, so the value held before the first frame is not
        // part of the range.
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
            s.frame(kStep);
            r.low = std::min(r.low, value());
            r.high = std::max(r.high, value());
        }
        return r;
    }
    Vector2 at() const { return Screen::rect(go)->anchoredPosition(); }
    float scale() const { return go->transform()->localScale().x; }
    float angle() const { return go->transform()->localEulerAngles().z; }
    float alpha() const { return go->getComponent<engine::Image>()->color().a; }
};

// A config reads type, a, b, time. Here b = 10 takes y from 40 down to 30 in 0.5 s, and the way
// back takes as long, so a full cycle lasts 1 s.
TEST(UILoopEffect, MoveYBobsDownAndBackForEver) {
    Element e({{Type::MoveY, 0, 10, 0.5f}});
    EXPECT_EQ(e.at(), (Vector2{30, 40}));
    // Half a cycle goes down, the next half back up.
    SwingRange down = e.swing(0.45f, [&] { return e.at().y; });
    // After 0.45 s the first half is not yet over, so the lower end must still be out of reach.
    EXPECT_GT(down.low, 30 + kNear);
    EXPECT_NEAR(down.high, 40, 1);
    SwingRange cycle = e.swing(1, [&] { return e.at().y; });
    EXPECT_NEAR(cycle.low, 30, kNear);
    EXPECT_NEAR(cycle.high, 40, kNear);
    // Twenty more cycles would show a loop that runs out or drifts away from its ends.
    e.run(20);
    SwingRange later = e.swing(1, [&] { return e.at().y; });
    EXPECT_NEAR(later.low, 30, kNear);
    EXPECT_NEAR(later.high, 40, kNear);
    EXPECT_EQ(e.at().x, 30);
    EXPECT_EQ(e.effect->sequences.size(), 1u);
}

// With a = 20 the element is at 30 + 20 = 50 as soon as it is activated; b = 20 then takes it back
// to 50 - 20 = 30.
TEST(UILoopEffect, MoveXJumpsByAThenSwingsBetweenThereAndWhereItWas) {
    Element e({{Type::MoveX, 20, 20, 0.5f}});
    EXPECT_EQ(e.at(), (Vector2{50, 40}));
    SwingRange cycle = e.swing(2, [&] { return e.at().x; });
    EXPECT_NEAR(cycle.low, 30, kNear);
    EXPECT_NEAR(cycle.high, 50, kNear);
    // Moves are not snapped to whole units.
    bool between = false;
    for (int i = 0; i < 20; ++i) {
        e.run(kStep);
        between = between || e.at().x != std::round(e.at().x);
    }
    EXPECT_TRUE(between);
}

TEST(UILoopEffect, ScaleRotateAndAlphaSwingBetweenAAndB) {
    Element e({{Type::Scale, 1, 1.1f, 1}, {Type::Rotate, 10, 40, 1}, {Type::Alpha, 0.2f, 1, 1}});
    EXPECT_FLOAT_EQ(e.scale(), 1);
    EXPECT_NEAR(e.angle(), 10, 1e-3);
    SwingRange scale, angle, alpha;
    // 3 s cover one and a half cycles of 2 s, so every value meets both its ends. The three are
    // sampled in the same frames, which swing() can't do as it follows a single value.
    for (int i = 0; i < 300; ++i) {
        e.run(kStep);
        scale = {std::min(scale.low, e.scale()), std::max(scale.high, e.scale())};
        angle = {std::min(angle.low, e.angle()), std::max(angle.high, e.angle())};
        alpha = {std::min(alpha.low, e.alpha()), std::max(alpha.high, e.alpha())};
    }
    EXPECT_NEAR(scale.low, 1, 1e-3);
    EXPECT_NEAR(scale.high, 1.1f, 1e-3);
    EXPECT_NEAR(angle.low, 10, 0.1f);
    EXPECT_NEAR(angle.high, 40, 0.1f);
    EXPECT_NEAR(alpha.low, 0.2f, 1e-3);
    EXPECT_NEAR(alpha.high, 1, 1e-3);
    EXPECT_EQ(e.effect->sequences.size(), 3u);
}

// Built by hand rather than with Element, which adds an image: here the text must be the only
// thing to fade.
TEST(UILoopEffect, AlphaFadesTheLabelAsWellAndUnknownBuildsNothing) {
    Screen s;
    engine::tween::TweenManager tweens{s.engine};
    GameObject* go = s.add("Label", {0, 0}, {100, 40});
    go->setActive(false);
    auto* text = go->addComponent<engine::Text>();
    auto* effect = go->addComponent<UILoopEffect>();
    effect->configs = {{Type::Alpha, 0, 1, 0.5f}, {Type::Unknown, 5, 5, 1}};
    go->setActive(true);
    EXPECT_EQ(effect->sequences.size(), 1u);  // no image: the label's loop alone
    float lowest = 1;
    // 100 frames are one full cycle, two halves of 0.5 s, so the alpha passes through 0 on the
    // way.
    for (int i = 0; i < 100; ++i) {
        s.frame(kStep);
        lowest = std::min(lowest, text->color().a);
    }
    EXPECT_NEAR(lowest, 0, 1e-3);
}

TEST(UILoopEffect, StopLeavesTheElementWhereItIsAndStartLoopsFromThere) {
    Element e({{Type::MoveY, 0, 10, 0.5f}});
    // Halfway down, so that the place it stops at is neither end of the swing.
    e.run(0.25f);
    const float stoppedAt = e.at().y;
    ASSERT_LT(stoppedAt, 40);
    e.effect->stop();
    EXPECT_FALSE(e.effect->valid);
    EXPECT_TRUE(e.effect->sequences.empty());
    // Asked of the manager too: an emptied list in the effect alone would not prove that the
    // tweens have ended.
    EXPECT_EQ(e.tweens.activeCount(), 0);
    e.run(1);
    EXPECT_EQ(e.at().y, stoppedAt);

    // Started again, the element rests where it was stopped and swings 10 below that.
    e.effect->startLoops();
    EXPECT_TRUE(e.effect->valid);
    SwingRange cycle = e.swing(2, [&] { return e.at().y; });
    EXPECT_NEAR(cycle.low, stoppedAt - 10, kNear);
    EXPECT_NEAR(cycle.high, stoppedAt, kNear);

    // The object's messages do the same.
    EXPECT_TRUE(e.go->sendMessage("stop", ""));
    EXPECT_EQ(e.tweens.activeCount(), 0);
    EXPECT_TRUE(e.go->sendMessage("start", ""));
    EXPECT_EQ(e.tweens.activeCount(), 1);

    // Its loops go with the component.
    e.s.engine.scene().destroyImmediate(e.effect);
    EXPECT_EQ(e.tweens.activeCount(), 0);
}

TEST(UILoopEffect, NotValidItWaitsForStart) {
    Screen s;
    engine::tween::TweenManager tweens{s.engine};
    GameObject* go = s.add("Idle", {0, 0}, {10, 10});
    go->setActive(false);
    auto* effect = go->addComponent<UILoopEffect>();
    effect->configs = {{Type::Scale, 2, 3, 1}};
    // Cleared before activation, which would otherwise build the loop and set the scale to a = 2
    // instead of leaving it at 1.
    effect->valid = false;
    go->setActive(true);
    EXPECT_TRUE(effect->sequences.empty());
    EXPECT_EQ(go->transform()->localScale().x, 1);
}

TEST(UILoopEffect, LoopsComeFromATemplateAsTypeABAndTime) {
    Screen s;
    // Registered before the template below names UILoopEffect as a component type.
    quillmoor::registerUiWidgetTypes();
    engine::tween::TweenManager tweens{s.engine};
    auto parsed = engine::ObjectTemplate::parse(R"({"name": "Badge",
      "transform": {"type": "RectTransform", "fields": {"sizeDelta": [40, 40]}},
      "components": [{"type": "Image"},
                     {"type": "UILoopEffect", "fields": {"configs": [[3, 1, 1.2, 0.4], [2, 0, 6, 0.4]]}}]})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    GameObject* badge = parsed.value->instantiate(s.engine.scene(), s.canvasObject->transform());
    auto* effect = badge->getComponent<UILoopEffect>();
    ASSERT_TRUE(effect);
    ASSERT_EQ(effect->configs.size(), 2u);
    EXPECT_EQ(effect->configs[0].type, Type::Scale);
    EXPECT_FLOAT_EQ(effect->configs[0].b, 1.2f);
    EXPECT_FLOAT_EQ(effect->configs[1].time, 0.4f);
    EXPECT_EQ(effect->sequences.size(), 2u);

    // One capture serves both refused templates below. In each, parsing succeeds and the component
    // is still created; the bad row shows only in the log and in the empty configs.
    engine::LogCapture log;
    auto bad = engine::ObjectTemplate::parse(R"({"name": "Bad", "transform": {"type": "RectTransform"},
      "components": [{"type": "UILoopEffect", "fields": {"configs": [[9, 0, 1, 1]]}}]})");
    ASSERT_TRUE(bad.ok()) << bad.error;
    GameObject* refused = bad.value->instantiate(s.engine.scene(), s.canvasObject->transform());
    EXPECT_TRUE(refused->getComponent<UILoopEffect>()->configs.empty());
    EXPECT_TRUE(log.containsSubstring("UILoopEffect configs: 9 is no loop type (0 to 5)"));
    // The first row is valid and only the second has a negative time, yet the configs end up
    // empty: one bad row refuses the whole list.
    auto negative = engine::ObjectTemplate::parse(R"({"name": "Backwards", "transform": {"type": "RectTransform"},
      "components": [{"type": "UILoopEffect", "fields": {"configs": [[3, 1, 2, 1], [3, 1, 2, -1]]}}]})");
    ASSERT_TRUE(negative.ok()) << negative.error;
    refused = negative.value->instantiate(s.engine.scene(), s.canvasObject->transform());
    EXPECT_TRUE(refused->getComponent<UILoopEffect>()->configs.empty());
    EXPECT_TRUE(log.containsSubstring("UILoopEffect configs: (3, 1, 2, -1) is no loop"));
}

}  // namespace
