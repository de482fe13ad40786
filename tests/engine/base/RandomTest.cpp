/*
 * Checks the random generator's bounds and that its sequence depends only on the seed.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <set>

using engine::Random;

TEST(Random, IntegerRangeExcludesItsUpperBoundAndReachesEveryValue) {
    // With a fixed seed the draws repeat, so this test cannot fail by chance.
    Random random(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = random.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    // An empty or reversed integer range gives the first bound.
    EXPECT_EQ(random.range(4, 4), 4);
    EXPECT_EQ(random.range(4, 1), 4);
    // The range holds one value, right below the largest int.
    EXPECT_EQ(random.range(2147483646, 2147483647), 2147483646);
}

TEST(Random, FloatRangesStayInsideTheirInclusiveBounds) {
    Random random(7);
    for (int i = 0; i < 2000; ++i) {
        float v = random.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float r = random.range(2.0f, -1.5f);  // reversed bounds
        ASSERT_GE(r, -1.5f);
        ASSERT_LE(r, 2.0f);
    }
    EXPECT_EQ(random.range(0.25f, 0.25f), 0.25f);
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random a(1), b(99);
    b.initState(1);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(a.range(0, 1000000), b.range(0, 1000000));
    // The shared generator follows the same sequence as a local one.
    Random::shared().initState(5);
    Random c(5);
    EXPECT_EQ(Random::shared().value(), c.value());
}
