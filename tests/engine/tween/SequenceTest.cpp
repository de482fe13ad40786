// Sequences: where appended, prepended, inserted and joined items land, callbacks and intervals,
// nested sequences and loops of whole sequences, checked at their boundaries.
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::tween {
namespace {

class Sequences : public ::testing::Test {
protected:
    // A linear tween of `value` to `end` over `seconds`.
    Tweener move(float& value, float end, float seconds) {
        return tweens.to<float>([&value] { return value; }, [&value](const float& v) { value = v; }, end, seconds)
            .setEase(Ease::Linear);
    }
    void advance(float seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) tweens.update(seconds, seconds);
    }
    TweenManager tweens;
    float a = 0, b = 0;
    std::vector<std::string> calls;
};

TEST_F(Sequences, ItemsLandWhereTheyAreAdded) {
    Sequence s = tweens.sequence();
    s.append(move(a, 10, 1))                           // a: 0..1
        .appendInterval(0.5f)                          // nothing: 1..1.5
        .append(move(a, 0, 1))                         // a: 1.5..2.5, from wherever a is then
        .join(move(b, 4, 0.5f))                        // b: 1.5..2
        .insertCallback(1.25f, [&] { calls.push_back("at 1.25"); })
        .appendCallback([&] { calls.push_back("at the end"); })
        .prepend(move(b, -1, 0.5f));                   // b: 0..0.5, everything else 0.5 later
    EXPECT_EQ(s.duration(), 3);
    advance(0.25f);
    EXPECT_NEAR(b, -0.5f, 1e-5);
    EXPECT_EQ(a, 0);
    advance(0.75f);  // 1.0
    EXPECT_NEAR(a, 5, 1e-5);
    EXPECT_NEAR(b, -1, 1e-5);
    advance(0.5f);   // 1.5: the interval
    EXPECT_NEAR(a, 10, 1e-5);
    EXPECT_TRUE(calls.empty());
    advance(0.5f);   // 2.0, past the callback at 1.75
    EXPECT_EQ(calls, std::vector<std::string>{"at 1.25"});
    EXPECT_NEAR(a, 10, 1e-5);
    EXPECT_NEAR(b, -1, 1e-5);  // b's second move starts now
    advance(0.5f);   // 2.5
    EXPECT_NEAR(a, 5, 1e-5);
    EXPECT_NEAR(b, 4, 1e-5);
    advance(0.5f);   // 3.0: the end
    EXPECT_NEAR(a, 0, 1e-5);
    EXPECT_EQ(calls, (std::vector<std::string>{"at 1.25", "at the end"}));
    EXPECT_FALSE(s.isActive());
}

TEST_F(Sequences, PrependedIntervalsAndCallbacksComeFirst) {
    Sequence s = tweens.sequence();
    s.append(move(a, 10, 1)).prependInterval(0.5f).prependCallback([&] { calls.push_back("first"); });
    EXPECT_EQ(s.duration(), 1.5f);
    advance(0.25f);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_EQ(a, 0);
    advance(0.75f);
    EXPECT_NEAR(a, 5, 1e-5);
}

TEST_F(Sequences, ATweensDelayIsTimeBeforeIt) {
    Sequence s = tweens.sequence();
    Tweener t = move(a, 10, 1);
    t.setDelay(1);
    s.append(t);
    EXPECT_EQ(s.duration(), 2);
    advance(1.5f);
    EXPECT_NEAR(a, 5, 1e-5);
}

TEST_F(Sequences, NestedSequencesAndLoopsOfWholeSequences) {
    Sequence inner = tweens.sequence();
    inner.append(move(b, 2, 1)).appendCallback([&] { calls.push_back("inner end"); });
    Sequence outer = tweens.sequence();
    int steps = 0, completions = 0;
    outer.append(move(a, 10, 1)).append(inner).setLoops(2, LoopType::Restart);
    outer.onStepComplete([&] { ++steps; }).onComplete([&] { ++completions; });
    EXPECT_EQ(outer.duration(false), 2);
    EXPECT_EQ(outer.duration(), 4);
    EXPECT_EQ(tweens.activeCount(), 1);
    advance(1.5f);
    EXPECT_NEAR(a, 10, 1e-5);
    EXPECT_NEAR(b, 1, 1e-5);
    advance(1.0f);  // 2.5: second loop, half of a's move again, b back at its start
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(calls, std::vector<std::string>{"inner end"});
    EXPECT_NEAR(a, 5, 1e-5);
    EXPECT_NEAR(b, 0, 1e-5);
    advance(1.5f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"inner end", "inner end"}));
    EXPECT_NEAR(b, 2, 1e-5);
    EXPECT_FALSE(outer.isActive());
    EXPECT_FALSE(inner.isActive());  // the items go with their sequence
}

TEST_F(Sequences, AYoyoSequencePlaysItsItemsBackwards) {
    Sequence s = tweens.sequence();
    s.append(move(a, 10, 1)).append(move(b, 10, 1)).setLoops(2, LoopType::Yoyo);
    advance(1.5f);
    EXPECT_NEAR(b, 5, 1e-5);
    advance(1.0f);  // 2.5: coming back, b halfway
    EXPECT_NEAR(b, 5, 1e-5);
    EXPECT_NEAR(a, 10, 1e-5);
    advance(1.0f);  // 3.5: b back at its start, a halfway
    EXPECT_NEAR(b, 0, 1e-5);
    EXPECT_NEAR(a, 5, 1e-5);
    advance(1);
    EXPECT_NEAR(a, 0, 1e-5);
}

TEST_F(Sequences, AnEaseOnTheSequenceWarpsItsWholeTimeline) {
    Sequence s = tweens.sequence();
    s.append(move(a, 10, 1)).append(move(b, 10, 1)).setEase(Ease::InQuad);
    advance(1);  // half the time, a quarter of the timeline: half of a's move
    EXPECT_NEAR(a, 5, 1e-4);
    EXPECT_EQ(b, 0);
}

TEST_F(Sequences, WhatCannotGoInAreErrors) {
    Tweener started = move(b, 1, 1);
    advance(0.1f);
    Sequence s = tweens.sequence();
    Tweener endless = move(a, 1, 1);
    endless.setLoops(-1);
    EXPECT_THROW(s.append(endless), std::logic_error);
    EXPECT_THROW(s.append(s), std::logic_error);
    EXPECT_THROW(s.append(started), std::logic_error);
    Tweener dead = move(b, 1, 1);
    dead.kill();
    EXPECT_THROW(s.append(dead), std::logic_error);
    Tweener once = move(b, 1, 1);
    Sequence other = tweens.sequence();
    other.append(once);
    EXPECT_THROW(s.append(once), std::logic_error);
    EXPECT_THROW(once.setLoops(3), std::logic_error);  // its sequence placed it by its length
    // A sequence inside another takes nothing more, so none can come to contain itself.
    Sequence outer = tweens.sequence();
    Sequence inner = tweens.sequence();
    outer.append(inner);
    EXPECT_THROW(inner.append(outer), std::logic_error);
    EXPECT_THROW(inner.appendInterval(1), std::logic_error);
    Sequence running = tweens.sequence();
    running.appendInterval(1);
    advance(0.1f);
    EXPECT_THROW(running.append(move(a, 2, 1)), std::logic_error);
}

TEST_F(Sequences, ControlsActOnTheWholeTimeline) {
    Sequence s = tweens.sequence();
    s.append(move(a, 10, 1)).append(move(b, 10, 1)).setAutoKill(false);
    s.gotoTime(1.5f);
    EXPECT_NEAR(a, 10, 1e-5);
    EXPECT_NEAR(b, 5, 1e-5);
    s.gotoTime(0.5f);
    EXPECT_NEAR(a, 5, 1e-5);
    EXPECT_NEAR(b, 0, 1e-5);
    s.complete();
    EXPECT_NEAR(b, 10, 1e-5);
    s.rewind();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    s.kill();
    EXPECT_EQ(tweens.activeCount(), 0);
}

}  // namespace
}  // namespace engine::tween
