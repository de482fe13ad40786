// Tweens of values: every value type, the options, loops at their boundaries, callbacks and the
// controls.
#include "engine/base/Log.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace engine::tween {
namespace {

// Drives a TweenManager by hand, without an engine: time passes only when a test calls update, so
// expected values follow from the seconds handed in. The tweens of floatTo share the member x, so
// an older one must have ended before the next starts, or both write it.
class Tweens : public ::testing::Test {
protected:
    // No start is passed in: the getter reads x when the tween begins, so a test can still change
    // x after this call. Linear replaces the default ease, which makes the value start + (end -
    // start) * time / duration.
    Tweener floatTo(float end, float duration) {
        return tweens.to<float>([this] { return x; }, [this](const float& v) { x = v; }, end, duration)
            .setEase(Ease::Linear);
    }
    void advance(float seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) tweens.update(seconds, seconds);
    }

    TweenManager tweens;
    float x = 0;
};

// A linear tween of one value type from `start` to `end` over 1 s, read at half time and at the end.
template <class T>
void checkHalfway(TweenManager& tweens, T start, T end, T half) {
    // The tween refers to this local, so it must be gone before the function returns; the
    // isActive() check shows that it ended by itself at 1 s. Halves of a second are exact in
    // binary, which allows EXPECT_EQ.
    T value = start;
    auto t = tweens.to<T>([&] { return value; }, [&](const T& v) { value = v; }, end, 1.0f);
    t.setEase(Ease::Linear);
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(value, half);
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(value, end);
    EXPECT_FALSE(t.isActive());
}

// The int64_t case starts at 2^53 + 1 and its middle is 2^53 + 3. A double can hold neither, so
// interpolating through one would give a wrong last digit. In the text case the accented letter
// takes two bytes, so counting bytes would resume the start text at the wrong place.
TEST_F(Tweens, EveryValueTypeGoesFromItsStartToItsEnd) {
    checkHalfway<float>(tweens, 2, 4, 3);
    checkHalfway<double>(tweens, -1, 1, 0);
    checkHalfway<int32_t>(tweens, 0, 11, 6);  // 5.5 rounds away from zero
    // 64-bit values keep every bit, and unsigned ones may go down.
    checkHalfway<int64_t>(tweens, 9007199254740993LL, 9007199254740997LL, 9007199254740995LL);
    checkHalfway<uint32_t>(tweens, 10, 0, 5);
    checkHalfway<uint64_t>(tweens, std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max() - 4,
                           std::numeric_limits<uint64_t>::max() - 2);
    checkHalfway<Vector2>(tweens, {0, 0}, {2, -4}, {1, -2});
    checkHalfway<Vector3>(tweens, {0, 0, 0}, {2, 4, 6}, {1, 2, 3});
    checkHalfway<Vector4>(tweens, {0, 0, 0, 0}, {2, 4, 6, 8}, {1, 2, 3, 4});
    checkHalfway<Color>(tweens, {0, 0, 0, 0}, {1, 0.5f, 0, 1}, {0.5f, 0.25f, 0, 0.5f});
    checkHalfway<Rect>(tweens, {0, 0, 10, 10}, {10, 20, 30, 40}, {5, 10, 20, 25});
    checkHalfway<RectOffset>(tweens, {0, 0, 0, 0}, {10, 20, -30, 40}, {5, 10, -15, 20});
    // Text is typed out by code point: half of four characters of the end text, then the rest of
    // the start text.
    checkHalfway<std::string>(tweens, "abcd", "\xC3\xA9t\xC3\xA9!", "\xC3\xA9tcd");
}

TEST_F(Tweens, RotationsFollowTheirRotateMode) {
    Quaternion q = Quaternion::identity();
    // Resets q, then starts the tween. The starting rotation is read on the first update and not
    // here, so a caller may still turn q in between, as the axis-add cases do.
    auto rotate = [&](Vector3 end, RotateMode mode) {
        q = Quaternion::identity();
        tweens.toRotation([&] { return q; }, [&](const Quaternion& v) { q = v; }, end, 1.0f, mode)
            .setEase(Ease::Linear);
    };
    auto yawAt = [&](float seconds) {
        tweens.update(seconds, seconds);
        return q.eulerAngles().y;
    };
    // The shortest way to 270 degrees is -90: a quarter of the way is 337.5.
    rotate({0, 270, 0}, RotateMode::Fast);
    EXPECT_NEAR(yawAt(0.25f), 337.5f, 1e-2);
    tweens.killAll();
    // Beyond 360, two whole turns: at a quarter, half a turn.
    rotate({0, 720, 0}, RotateMode::FastBeyond360);
    EXPECT_NEAR(yawAt(0.25f), 180, 1e-2);
    EXPECT_NEAR(yawAt(0.5f), 180, 1e-2);  // three quarters: 540
    tweens.killAll();
    // Added about the world and about the object's own axes, from a start turned 90 about z.
    for (RotateMode mode : {RotateMode::WorldAxisAdd, RotateMode::LocalAxisAdd}) {
        rotate({0, 90, 0}, mode);
        q = Quaternion::euler({0, 0, 90});
        tweens.update(1, 1);
        // A quaternion product applies its right-hand factor first, so a turn about the world axes
        // goes to the left of the start and one about the object's own axes to the right.
        const Quaternion expected = mode == RotateMode::WorldAxisAdd
                                        ? Quaternion::euler({0, 90, 0}) * Quaternion::euler({0, 0, 90})
                                        : Quaternion::euler({0, 0, 90}) * Quaternion::euler({0, 90, 0});
        // q and -q are the same rotation, so a dot product of -1 is as good as 1.
        EXPECT_NEAR(std::fabs(Quaternion::dot(q, expected)), 1, 1e-5) << static_cast<int>(mode);
    }
}

// Loop kind x loop count x "from", read a quarter into every loop and after the last one. The
// tween goes 0 -> 10 (or, "from", 10 -> 0) in 1 s, linearly.
struct LoopCase {
    LoopType type;
    int count;
    bool from;
    // One value for each loop played. Its size also sets how many steps the test takes, so a count
    // of 0 still needs one entry.
    std::vector<float> quarterIntoEachLoop;
    float atTheEnd;
};

TEST_F(Tweens, LoopsAtEveryBoundary) {
    const std::vector<LoopCase> cases = {
        {LoopType::Restart, 1, false, {2.5f}, 10},
        {LoopType::Restart, 0, false, {2.5f}, 10},  // 0 plays once
        {LoopType::Restart, 3, false, {2.5f, 2.5f, 2.5f}, 10},
        {LoopType::Yoyo, 2, false, {2.5f, 7.5f}, 0},
        {LoopType::Yoyo, 3, false, {2.5f, 7.5f, 2.5f}, 10},
        {LoopType::Incremental, 3, false, {2.5f, 12.5f, 22.5f}, 30},
        {LoopType::Restart, 2, true, {7.5f, 7.5f}, 0},
        {LoopType::Yoyo, 2, true, {7.5f, 2.5f}, 10},
        {LoopType::Incremental, 2, true, {7.5f, -2.5f}, -10},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loop type " << static_cast<int>(c.type) << " x" << c.count
                                          << (c.from ? " from" : ""));
        x = 0;
        int steps = 0, completions = 0;
        Tweener t = floatTo(10, 1);
        t.setLoops(c.count, c.type).onStepComplete([&] { ++steps; }).onComplete([&] { ++completions; });
        if (c.from) {
            // Swaps the ends: x becomes 10 without an update, and the tween runs back to the 0
            // that x held. Incremental then adds -10 per loop, giving 7.5, -2.5 and finally -10.
            t.from();
            EXPECT_EQ(x, 10);  // at once
        }
        for (size_t loop = 0; loop < c.quarterIntoEachLoop.size(); ++loop) {
            // Stops at 0.25, 1.25 and 2.25 s. Each step after the first crosses exactly one loop
            // boundary, which is why steps equals the loop index below.
            advance(loop == 0 ? 0.25f : 1.0f);
            EXPECT_NEAR(x, c.quarterIntoEachLoop[loop], 1e-4) << "loop " << loop;
            EXPECT_EQ(steps, static_cast<int>(loop));
        }
        advance(1.0f);
        EXPECT_NEAR(x, c.atTheEnd, 1e-4);
        EXPECT_EQ(steps, std::max(c.count, 1));
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(t.isActive());
    }
}

TEST_F(Tweens, EndlessLoopsNeverComplete) {
    int completions = 0, steps = 0;
    Tweener t = floatTo(10, 1);
    t.setLoops(-1, LoopType::Yoyo).onComplete([&] { ++completions; }).onStepComplete([&] { ++steps; });
    // 41 half seconds make 20.5 loops: 20 are finished, and the next one, running forward again
    // because 20 is even, is half way at 5.
    advance(0.5f, 41);
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(steps, 20);
    EXPECT_NEAR(x, 5, 1e-3);
    EXPECT_TRUE(std::isinf(t.duration()));
    t.complete();  // does nothing for endless loops
    EXPECT_TRUE(t.isActive());
}

TEST_F(Tweens, DelayRelativeSnappingAndTheDefaultEase) {
    x = 1;
    Tweener t = floatTo(10, 1);
    t.setDelay(0.5f);
    // The end becomes start + 10. The start is read after the delay, so it is the 2 set below and
    // not the 1 above, and the tween ends at 12.
    t.setRelative();
    advance(0.25f);
    EXPECT_EQ(x, 1);  // still waiting
    x = 2;             // the start is read when the delay is over
    advance(0.5f);    // 0.25 s into the tween
    EXPECT_NEAR(x, 4.5f, 1e-5);
    advance(1);
    EXPECT_NEAR(x, 12, 1e-5);

    x = 0;
    Tweener snapped = floatTo(10, 1);
    snapped.setSnapping();
    advance(0.33f);
    EXPECT_EQ(x, 3);
    tweens.killAll();

    x = 0;
    // Calls the manager directly because floatTo would set Linear. The default ease gives 1 - (1 -
    // 0.5)^2 = 0.75 at half time.
    tweens.to<float>([this] { return x; }, [this](const float& v) { x = v; }, 1, 1);  // OutQuad
    advance(0.5f);
    EXPECT_NEAR(x, 0.75f, 1e-6);
}

// A delay is waited again after a restart (unless left out) and after a rewind, counts as
// lengthened while it is being waited, and ends with a jump in time or to the end.
TEST_F(Tweens, DelaysAfterRestartsRewindsAndJumps) {
    Tweener t = floatTo(10, 1);
    t.setDelay(0.5f).setAutoKill(false);
    advance(0.75f);
    EXPECT_NEAR(x, 2.5f, 1e-5);
    t.restart();
    advance(0.25f);
    EXPECT_EQ(x, 0);  // waiting again
    advance(0.5f);
    EXPECT_NEAR(x, 2.5f, 1e-5);
    t.restart(false);
    advance(0.25f);
    EXPECT_NEAR(x, 2.5f, 1e-5);
    // Rewinding also pauses, so play() is needed before time moves the tween again.
    t.rewind();
    t.play();
    advance(0.25f);
    EXPECT_EQ(x, 0);
    // The time excludes the delay, so 0.5 s is half way. The second argument keeps the tween
    // playing; without it, as in Controls, the jump pauses.
    t.gotoTime(0.5f, true);
    EXPECT_NEAR(x, 5, 1e-5);
    advance(0.25f);
    EXPECT_NEAR(x, 7.5f, 1e-5);
    t.kill();

    x = 0;
    Tweener longer = floatTo(10, 1);
    longer.setDelay(0.5f);
    advance(0.25f);
    // Sets the whole delay, not an extra one: 0.25 s have been waited, so 0.75 s remain and the
    // tween is at 0.25 s after 1.25 s in all.
    longer.setDelay(1);
    advance(0.5f);
    EXPECT_EQ(x, 0);
    advance(0.5f);
    EXPECT_NEAR(x, 2.5f, 1e-5);
    longer.kill();

    Tweener completed = floatTo(20, 1);
    completed.setDelay(1);
    advance(0.25f);
    completed.complete();
    EXPECT_EQ(x, 20);
    EXPECT_FALSE(completed.isActive());
}

TEST_F(Tweens, BadTimesAreErrors) {
    EXPECT_THROW(floatTo(1, -1), std::invalid_argument);
    EXPECT_THROW(floatTo(1, std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    Tweener t = floatTo(1, 1);
    EXPECT_THROW(t.setDelay(-2), std::invalid_argument);
    // Only t remains: a rejected duration leaves no half-made tween behind, and a rejected delay
    // does not remove its tween.
    EXPECT_EQ(tweens.activeCount(), 1);
}

TEST_F(Tweens, CallbacksComeInOrder) {
    std::vector<std::string> calls;
    Tweener t = floatTo(1, 1);
    t.setLoops(2);
    t.onStart([&] { calls.push_back("start"); })
        .onPlay([&] { calls.push_back("play"); })
        .onUpdate([&] { calls.push_back("update"); })
        .onStepComplete([&] { calls.push_back("step"); })
        .onComplete([&] { calls.push_back("complete"); })
        .onKill([&] { calls.push_back("kill"); });
    // Each frame finishes exactly one loop, so update and step come as a pair twice. Kill comes
    // last, since a completed tween is removed unless setAutoKill(false) was called.
    advance(1, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"play", "start", "update", "step", "update", "step", "complete", "kill"}));
}

TEST_F(Tweens, Controls) {
    Tweener t = floatTo(10, 2);
    // Keeps the tween after complete(), which would otherwise remove it before the checks that
    // follow.
    t.setAutoKill(false);
    advance(0.5f);
    EXPECT_NEAR(t.elapsed(), 0.5f, 1e-6);
    EXPECT_EQ(t.duration(), 2);
    int plays = 0;
    t.onPlay([&] { ++plays; });
    t.pause();
    EXPECT_FALSE(t.isPlaying());
    advance(1);
    EXPECT_NEAR(x, 2.5f, 1e-5);
    t.play();
    EXPECT_EQ(plays, 1);  // resumed
    advance(0.5f);
    EXPECT_NEAR(x, 5, 1e-5);
    t.gotoTime(1.5f);
    EXPECT_NEAR(x, 7.5f, 1e-5);
    EXPECT_FALSE(t.isPlaying());
    t.restart();
    EXPECT_EQ(x, 0);
    EXPECT_TRUE(t.isPlaying());
    t.setDelay(1);  // too late: the delay has run
    advance(0.5f);
    EXPECT_NEAR(x, 2.5f, 1e-5);
    advance(0.5f);
    t.rewind();
    EXPECT_EQ(x, 0);
    EXPECT_FALSE(t.isPlaying());
    int completions = 0;
    t.onComplete([&] { ++completions; });
    t.complete();
    EXPECT_EQ(x, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t.isActive());  // no automatic removal
    EXPECT_TRUE(t.isComplete());
    t.kill();
    EXPECT_FALSE(t.isActive());

    int killedCompletions = 0;
    Tweener u = floatTo(20, 1);
    u.onComplete([&] { ++killedCompletions; });
    advance(0.5f);
    // Passing true completes the tween before removing it, so x reaches 20 and onComplete runs;
    // the plain kill of w does neither.
    u.kill(true);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(killedCompletions, 1);
    Tweener w = floatTo(30, 1);
    w.onComplete([&] { ++killedCompletions; });
    w.kill();
    EXPECT_EQ(killedCompletions, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(Tweens, FoundByTargetAndById) {
    float a = 0, b = 0;
    // The lambdas capture v by reference and so refer to a or b itself, which outlives this call.
    auto tweenOf = [&](float& v) {
        return tweens.to<float>([&v] { return v; }, [&v](const float& n) { v = n; }, 1, 1);
    };
    tweenOf(a).setId(TweenId{std::string("door")});
    tweenOf(b).setId(TweenId{7.0});
    tweenOf(b).setId(TweenId{7.0});
    EXPECT_EQ(tweens.pause(TweenId{7.0}), 2);
    advance(0.5f);
    EXPECT_EQ(b, 0);
    EXPECT_GT(a, 0);
    EXPECT_EQ(tweens.kill(TweenId{std::string("7")}), 0);  // a text is not the number
    EXPECT_EQ(tweens.complete(TweenId{std::string("door")}), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(tweens.kill(TweenId{7.0}), 2);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(Tweens, ScaledTweensStandStillAtTimeScaleZeroAndUnscaledOnesGoOn) {
    float scaled = 0;
    tweens.to<float>([&] { return scaled; }, [&](const float& v) { scaled = v; }, 1, 1).setEase(Ease::Linear);
    Tweener unscaled = floatTo(1, 1);
    unscaled.setUnscaledTime(true);
    // Scaled seconds come first, unscaled ones second: this is a frame at time scale 0.
    tweens.update(0, 0.25f);
    tweens.update(0, 0.25f);
    EXPECT_EQ(scaled, 0);
    EXPECT_NEAR(x, 0.5f, 1e-6);
}

TEST_F(Tweens, AFailingGetterOrSetterIsLoggedAndKillsItsTween) {
    LogCapture log;
    int kills = 0;
    // The getter throws on the first update, where the start is read, not inside to(). onKill
    // still runs for a tween removed this way.
    tweens.to<float>([]() -> float { throw std::runtime_error("no value here"); }, [](const float&) {}, 1, 1)
        .onKill([&] { ++kills; });
    Tweener bad = tweens.to<float>([] { return 0.0f; }, [](const float&) { throw std::runtime_error("read-only"); }, 1, 1);
    Tweener good = floatTo(1, 1);
    advance(0.5f);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(bad.isActive());
    EXPECT_TRUE(good.isActive());
    EXPECT_TRUE(log.containsSubstring("no value here"));
    EXPECT_TRUE(log.containsSubstring("read-only"));
    // A failing callback is logged and the tween goes on.
    good.onUpdate([] { throw std::runtime_error("callback trouble"); });
    advance(0.25f);
    EXPECT_TRUE(log.containsSubstring("callback trouble"));
    EXPECT_NEAR(x, 0.75f, 1e-6);
}

TEST_F(Tweens, AHandleStaysInertAfterItsSlotServedAThousandTweens) {
    int completions = 0;
    Tweener first = floatTo(1, 0.1f);
    first.onComplete([&] { ++completions; });
    advance(0.2f);
    EXPECT_FALSE(first.isActive());
    // Ends tweens by kill() and by running out in turn, so both ways must hand the record back for
    // reuse.
    for (int i = 0; i < 1000; ++i) {
        Tweener again = floatTo(static_cast<float>(i), 1);
        if (i % 2 == 0) again.kill();
        else advance(2);
    }
    EXPECT_LE(tweens.pooledRecords(), 2u);
    // With so few records, this tween may sit in the one that first used. Calls through the old
    // handle must still leave it alone and must not complete anything twice.
    Tweener current = floatTo(5, 1);
    first.kill(true);
    first.complete();
    first.pause();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(current.isActive());
    EXPECT_TRUE(current.isPlaying());
    EXPECT_FALSE(first == current);
}

}  // namespace
}  // namespace engine::tween
