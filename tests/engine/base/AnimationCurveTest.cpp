/*
 * Evaluates curves and gradients at chosen times and compares the results with values worked out
 * by hand. Curves are tried between their keys, outside them under each wrap mode, and without any
 * keys. Gradients keep colour and alpha keys in separate lists, which evaluate joins into one
 * colour.
 */
#include "engine/base/AnimationCurve.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(AnimationCurve, FollowsItsKeysAndWrapsOutsideThem) {
    AnimationCurve line = AnimationCurve::linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(line.evaluate(1), 2);  // Hermite with matching tangents is the straight line
    EXPECT_FLOAT_EQ(line.evaluate(-1), 0);
    EXPECT_FLOAT_EQ(line.evaluate(3), 4);

    AnimationCurve ease = AnimationCurve::easeInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
    EXPECT_LT(ease.evaluate(0.1f), 0.1f);  // starts flat

    struct Case {
        CurveWrapMode mode;
        float time, expected;
    };
    // The line runs from time 0 to 2 and its value is twice the time. Looping, 2.5 becomes 0.5 and
    // -0.5 becomes 1.5; going back and forth, 2.5 turns round to 1.5 and 5 comes to 1.
    const Case cases[] = {{CurveWrapMode::Loop, 2.5f, 1}, {CurveWrapMode::Loop, -0.5f, 3},
                          {CurveWrapMode::PingPong, 2.5f, 3}, {CurveWrapMode::PingPong, 5, 2},
                          {CurveWrapMode::Once, 9, 4}, {CurveWrapMode::ClampForever, -9, 0}};
    for (const Case& c : cases) {
        AnimationCurve curve = line;
        curve.preWrapMode = curve.postWrapMode = c.mode;
        EXPECT_NEAR(curve.evaluate(c.time), c.expected, 1e-4f) << static_cast<int>(c.mode) << " at " << c.time;
    }

    EXPECT_FLOAT_EQ(AnimationCurve().evaluate(1), 0);
    EXPECT_FLOAT_EQ(AnimationCurve::constant(7).evaluate(-3), 7);
    // Keys given out of order are sorted; a repeated time keeps the later key.
    AnimationCurve unordered({{1, 10, 0, 0}, {0, 0, 0, 0}, {1, 20, 0, 0}});
    EXPECT_EQ(unordered.keys().size(), 2u);
    EXPECT_FLOAT_EQ(unordered.evaluate(1), 20);
}

TEST(Gradient, BlendsOrStepsBetweenColourAndAlphaKeys) {
    Gradient g({{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}, {{1, 0}, {0, 1}});
    Color mid = g.evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    EXPECT_EQ(g.evaluate(2), (Color{0, 0, 1, 0}));
    g.mode = Gradient::Mode::Fixed;
    // Fixed mode takes the next key instead of blending, so halfway already gives the last colour
    // and alpha.
    EXPECT_EQ(g.evaluate(0.5f), (Color{0, 0, 1, 0}));
    EXPECT_EQ(Gradient().evaluate(0.3f), Color::white());
}
