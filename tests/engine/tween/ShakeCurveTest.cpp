/*
 * Checks a shake as a function of progress: settings go into a ShakeCurve, and its offsets are
 * then sampled either finely over the run or exactly at the turning points. The two helpers carry
 * most tests, one filling in settings for a two-second run and the other turning a turning point's
 * index into progress. Together the tests pin down repeatability by seed, rest at both ends,
 * limits on strength and turning angle, fading, snapping and the cap on turning points.
 */
#include "engine/tween/ShakeCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::Vector3;
using engine::tween::ShakeCurve;
using engine::tween::ShakeSettings;

namespace {

// The offset at turning point k (1-based): the run has one equal stretch more than turning points.
Vector3 turningPoint(const ShakeCurve& shake, int k) {
    // With 20 turning points there are 21 stretches, so point 1 lies at 1/21 and point 20 at
    // 20/21, leaving the last stretch for the way back to rest.
    return shake.offsetAt(float(k) / float(shake.turningPoints() + 1));
}

ShakeSettings settings(Vector3 strength, float vibrato, float randomness, bool fadeOut, std::uint32_t seed = 7) {
    ShakeSettings s;
    // The expected counts depend on this: turning points are vibrato times duration, so a vibrato
    // of 10 gives 20.
    s.duration = 2;
    s.strength = strength;
    s.vibrato = vibrato;
    s.randomness = randomness;
    s.fadeOut = fadeOut;
    s.seed = seed;
    return s;
}

}  // namespace

TEST(ShakeCurve, TheSameSeedGivesTheSameShakeAndAnotherSeedAnother) {
    ShakeCurve a(settings({3, 2, 1}, 10, 90, true, 11)), b(settings({3, 2, 1}, 10, 90, true, 11));
    ShakeCurve c(settings({3, 2, 1}, 10, 90, true, 12));
    bool differs = false;
    for (int k = 0; k <= 200; ++k) {
        float p = k / 200.0f;
        ASSERT_EQ(a.offsetAt(p), b.offsetAt(p)) << p;
        // One differing sample is enough, as both curves rest at zero at the ends whatever the
        // seed.
        differs |= !(a.offsetAt(p) == c.offsetAt(p));
    }
    EXPECT_TRUE(differs);
}

TEST(ShakeCurve, RestsAtBothEndsAndOutsideTheRun) {
    ShakeCurve shake(settings({5, 5, 5}, 10, 90, false));
    ASSERT_EQ(shake.turningPoints(), 20);  // 10 a second for 2 seconds
    for (float p : {0.0f, 1.0f, -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(shake.offsetAt(p), Vector3::zero()) << p;
    EXPECT_EQ(shake.offsetAtTime(2), Vector3::zero());
    // offsetAtTime takes seconds, so 1 of the 2 seconds is progress 0.5.
    EXPECT_EQ(shake.offsetAtTime(1), shake.offsetAt(0.5f));
    // Just before the end it is still on its way back, however close.
    EXPECT_GT(shake.offsetAt(0.999f).magnitude(), 0);
    // At 0.999 only 0.001 * 21 = 0.021 of the last stretch remains; 0.03 of the strength leaves a
    // little room above that.
    EXPECT_LT(shake.offsetAt(0.999f).magnitude(), 5 * 0.03f);
}

TEST(ShakeCurve, NoShakeWithoutVibratoStrengthOrDuration) {
    struct Case {
        const char* what;
        Vector3 strength;
        float vibrato;
        float duration;
    } cases[] = {
        {"vibrato 0", {1, 1, 1}, 0, 1},
        {"negative vibrato", {1, 1, 1}, -3, 1},
        {"NaN vibrato", {1, 1, 1}, std::numeric_limits<float>::quiet_NaN(), 1},
        {"strength 0", {0, 0, 0}, 10, 1},
        {"duration 0", {1, 1, 1}, 10, 0},
    };
    for (const auto& c : cases) {
        ShakeSettings s = settings(c.strength, c.vibrato, 90, true);
        // Replaces the two seconds that settings() filled in.
        s.duration = c.duration;
        ShakeCurve shake(s);
        EXPECT_EQ(shake.turningPoints(), 0) << c.what;
        for (float p : {0.1f, 0.5f, 0.9f}) EXPECT_EQ(shake.offsetAt(p), Vector3::zero()) << c.what;
    }
    // A vibrato too slow for one change in the run still shakes once.
    ShakeSettings slow = settings({1, 1, 1}, 0.1f, 90, true);
    // 0.1 a second for 2 seconds is only 0.2 of a change, yet one turning point is kept.
    EXPECT_EQ(ShakeCurve(slow).turningPoints(), 1);
}

TEST(ShakeCurve, StaysWithinTheStrengthOfEachAxisAndLeavesStillAxesAlone) {
    ShakeCurve shake(settings({4, 0, 1}, 15, 180, false));
    for (int k = 0; k <= 1000; ++k) {
        Vector3 o = shake.offsetAt(k / 1000.0f);
        ASSERT_LE(std::fabs(o.x), 4 + 1e-4f);
        // Exact, unlike the other axes: an axis without strength may not pick up even a rounding
        // error.
        ASSERT_EQ(o.y, 0);
        ASSERT_LE(std::fabs(o.z), 1 + 1e-4f);
    }
}

TEST(ShakeCurve, OneAxisSwingsWithItsFullStrengthAndFadesEvenly) {
    for (bool fade : {false, true}) {
        ShakeCurve shake(settings({0, 5, 0}, 5, 0, fade));  // 10 turning points
        int n = shake.turningPoints();
        ASSERT_EQ(n, 10);
        for (int k = 1; k <= n; ++k) {
            Vector3 o = turningPoint(shake, k);
            // The fade falls in equal steps from full strength at the first point to a tenth at
            // the last: 5 at k = 1, 4.5 at k = 2, 0.5 at k = 10.
            float expected = fade ? 5.0f * float(n - k + 1) / float(n) : 5.0f;
            EXPECT_NEAR(std::fabs(o.y), expected, 1e-4f) << "fade " << fade << " point " << k;
            EXPECT_EQ(o.x, 0);
            EXPECT_EQ(o.z, 0);
            // Randomness 0: every turn is a full reversal.
            if (k > 1) {
                EXPECT_LT(o.y * turningPoint(shake, k - 1).y, 0) << k;
            }
        }
    }
}

TEST(ShakeCurve, EachTurnDeviatesFromAReversalByAtMostTheRandomness) {
    for (float randomness : {0.0f, 30.0f, 90.0f, 180.0f, 400.0f}) {
        // Equal strength on the three axes keeps the angles between offsets undistorted, and no
        // fade keeps the late offsets long enough to normalize well.
        ShakeCurve shake(settings({2, 2, 2}, 20, randomness, false, 3));
        // 180 degrees is the widest possible deviation, so a randomness of 400 is held to 180.
        float limit = std::min(randomness, 180.0f);
        float widest = 0;
        for (int k = 2; k <= shake.turningPoints(); ++k) {
            // The angle is measured from -a, the exact reversal, to b. Rounding can push the dot
            // product just past 1, where acos would give NaN, hence the clamp.
            Vector3 a = turningPoint(shake, k - 1).normalized(), b = turningPoint(shake, k).normalized();
            float fromReversal =
                std::acos(std::clamp(Vector3::dot(-a, b), -1.0f, 1.0f)) * engine::kRad2Deg;
            ASSERT_LE(fromReversal, limit + 0.05f) << randomness << " at " << k;
            widest = std::max(widest, fromReversal);
        }
        // The deviation is drawn from the whole range, not stuck at one end of it.
        if (limit > 0) {
            EXPECT_GT(widest, limit * 0.5f) << randomness;
        }
    }
}

TEST(ShakeCurve, SnappingGivesWholeNumbers) {
    ShakeSettings s = settings({7.5f, 3.3f, 0}, 10, 90, true);
    s.snapping = true;
    ShakeCurve shake(s);
    // Guards against a shake that rounds to zero throughout, which would pass the whole-number
    // checks.
    bool moved = false;
    for (int k = 0; k <= 300; ++k) {
        Vector3 o = shake.offsetAt(k / 300.0f);
        ASSERT_EQ(o.x, std::round(o.x));
        ASSERT_EQ(o.y, std::round(o.y));
        moved |= o.x != 0;
    }
    EXPECT_TRUE(moved);
}

TEST(ShakeCurve, AnEndlessVibratoIsCapped) {
    ShakeCurve shake(settings({1, 1, 1}, std::numeric_limits<float>::infinity(), 90, true));
    EXPECT_EQ(shake.turningPoints(), ShakeCurve::kMaxTurningPoints);
    EXPECT_EQ(shake.offsetAt(1), Vector3::zero());
}
