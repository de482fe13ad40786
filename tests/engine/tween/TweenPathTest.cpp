#include "engine/tween/TweenPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::Quaternion;
using engine::Vector3;
using engine::tween::lookRotation;
using engine::tween::PathMode;
using engine::tween::PathType;
using engine::tween::TweenPath;

namespace {

void expectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

const std::vector<Vector3> kSquare{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};

}  // namespace

TEST(TweenPath, LinearPathsRunAtConstantSpeed) {
    // Pieces of length 1 and 3: a quarter of the way is the corner.
    TweenPath open({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, PathType::Linear, false);
    TweenPath closed(kSquare, PathType::Linear, true);
    struct Case {
        const TweenPath* path;
        float p;
        Vector3 expected;
    } cases[] = {
        {&open, 0, {0, 0, 0}},    {&open, 0.125f, {0.5f, 0, 0}}, {&open, 0.25f, {1, 0, 0}},
        {&open, 0.5f, {1, 1, 0}}, {&open, 1, {1, 3, 0}},         {&open, -2, {0, 0, 0}},
        {&open, 7, {1, 3, 0}},    {&open, std::numeric_limits<float>::quiet_NaN(), {0, 0, 0}},
        {&closed, 0.375f, {1, 0, 0.5f}}, {&closed, 0.875f, {0, 0, 0.5f}}, {&closed, 1, {0, 0, 0}},
    };
    EXPECT_FLOAT_EQ(open.length(), 4);
    EXPECT_FLOAT_EQ(closed.length(), 4);
    for (const auto& c : cases) expectNear(c.path->pointAt(c.p), c.expected, 1e-5f, "p " + std::to_string(c.p));
    EXPECT_EQ(open.pointAt(1), Vector3(1, 3, 0));  // exactly
}

TEST(TweenPath, DegeneratePaths) {
    for (PathType type : {PathType::Linear, PathType::CatmullRom}) {
        TweenPath none({}, type, false);
        EXPECT_EQ(none.pointAt(0.5f), Vector3::zero());
        EXPECT_EQ(none.directionAt(0.5f, 0.1f), Vector3::zero());

        TweenPath one({{2, 3, 4}}, type, true);
        EXPECT_EQ(one.length(), 0);
        EXPECT_EQ(one.pointAt(0.3f), Vector3(2, 3, 4));
        EXPECT_FALSE(one.rotationAt(0.3f, 0.1f, PathMode::Full3D));

        // Repeated points add nothing; on a curve they would otherwise make it loop.
        TweenPath repeated({{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}, type, false);
        EXPECT_EQ(repeated.points().size(), 2u);
        expectNear(repeated.pointAt(0.5f), {1, 0, 0}, 1e-4f);
        for (int k = 0; k <= 50; ++k) EXPECT_NEAR(repeated.pointAt(k / 50.0f).y, 0, 1e-6f);

        TweenPath same({{1, 1, 1}, {1, 1, 1}}, type, false);
        EXPECT_EQ(same.pointAt(0.7f), Vector3(1, 1, 1));
        EXPECT_FALSE(same.rotationAt(0.7f, 0.1f, PathMode::TopDown2D));

        // A closed path that repeats its first point at the end is the same loop.
        std::vector<Vector3> repeatedStart = kSquare;
        repeatedStart.push_back(kSquare.front());
        TweenPath loop(repeatedStart, type, true), plain(kSquare, type, true);
        EXPECT_EQ(loop.points().size(), 4u);
        EXPECT_FLOAT_EQ(loop.length(), plain.length());
    }
}

TEST(TweenPath, TwoPointCurveIsTheStraightLine) {
    TweenPath curve({{0, 0, 0}, {4, 2, 0}}, PathType::CatmullRom, false);
    TweenPath line({{0, 0, 0}, {4, 2, 0}}, PathType::Linear, false);
    EXPECT_NEAR(curve.length(), line.length(), 1e-4f);
    for (int k = 0; k <= 20; ++k) expectNear(curve.pointAt(k / 20.0f), line.pointAt(k / 20.0f), 1e-4f);
}

TEST(TweenPath, CurvesPassThroughTheirPointsAtConstantSpeed) {
    TweenPath loop(kSquare, PathType::CatmullRom, true);
    // By symmetry each corner is a quarter of the way round.
    for (int k = 0; k < 4; ++k) expectNear(loop.pointAt(k / 4.0f), kSquare[k], 1e-4f, "corner " + std::to_string(k));
    EXPECT_EQ(loop.pointAt(1), kSquare[0]);
    // Round the corners, bulging out of the square but not as far as their circle.
    EXPECT_GT(loop.length(), 4.0f);
    EXPECT_LT(loop.length(), engine::kPi * std::sqrt(2.0f));

    // Unevenly spaced points, with a sharp turn: equal steps of progress still cover equal lengths.
    TweenPath uneven({{0, 0, 0}, {0.2f, 1, 0}, {5, 1, 0}, {6, -3, 2}}, PathType::CatmullRom, false);
    constexpr int kSteps = 400;
    float shortest = 1e9f, longest = 0;
    for (int k = 0; k < kSteps; ++k) {
        float step = Vector3::distance(uneven.pointAt(float(k) / kSteps), uneven.pointAt(float(k + 1) / kSteps));
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
    }
    EXPECT_LT(longest / shortest, 1.025f);
    EXPECT_NEAR(longest * kSteps, uneven.length(), uneven.length() * 0.02f);
}

TEST(TweenPath, LookAheadWrapsOnLoopsAndRunsOnPastTheEnd) {
    TweenPath closed(kSquare, PathType::Linear, true);
    // From 0.2 before the start to 0.2 after it, round the corner.
    expectNear(closed.directionAt(0.95f, 0.1f), {0.2f, 0, -0.2f}, 1e-4f);

    TweenPath open({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, PathType::Linear, false);
    expectNear(open.directionAt(0.25f, 0.5f), {0.5f, 0, 0.5f}, 1e-4f);
    // At and near the end the direction is the last piece's, not nothing.
    expectNear(open.directionAt(1, 0.1f), {0, 0, 0.2f}, 1e-4f);
    expectNear(open.directionAt(0.95f, 0.1f), {0, 0, 0.2f}, 1e-4f);
    // No look-ahead still looks along the path.
    Vector3 tiny = open.directionAt(0.2f, 0);
    expectNear(tiny.normalized(), {1, 0, 0}, 1e-3f);
}

TEST(TweenPath, EachModeLooksAlongThePathInItsOwnWay) {
    // Rising to the right: up the X-Y diagonal.
    TweenPath path({{0, 0, 0}, {1, 1, 0}}, PathType::Linear, false);
    Vector3 along = Vector3(1, 1, 0).normalized();
    EXPECT_FALSE(path.rotationAt(0.5f, 0.1f, PathMode::Ignore));

    Quaternion full = *path.rotationAt(0.5f, 0.1f, PathMode::Full3D);
    expectNear(full * Vector3(0, 0, 1), along, 1e-5f, "full forward");
    EXPECT_GT((full * Vector3(0, 1, 0)).y, 0);  // stays upright
    EXPECT_NEAR((full * Vector3(1, 0, 0)).y, 0, 1e-5f);  // no roll

    Quaternion top = *path.rotationAt(0.5f, 0.1f, PathMode::TopDown2D);
    expectNear(top * Vector3(0, 0, 1), {1, 0, 0}, 1e-5f, "top-down forward");
    expectNear(top * Vector3(0, 1, 0), {0, 1, 0}, 1e-5f, "top-down up");

    Quaternion side = *path.rotationAt(0.5f, 0.1f, PathMode::Sidescroller2D);
    expectNear(side * Vector3(1, 0, 0), along, 1e-5f, "side-scroller right");
    expectNear(side * Vector3(0, 0, 1), {0, 0, 1}, 1e-5f, "side-scroller depth");

    // Straight up: nothing to see from above, yet a full rotation still exists.
    TweenPath lift({{0, 0, 0}, {0, 3, 0}}, PathType::Linear, false);
    EXPECT_FALSE(lift.rotationAt(0.5f, 0.1f, PathMode::TopDown2D));
    expectNear(*lift.rotationAt(0.5f, 0.1f, PathMode::Full3D) * Vector3(0, 0, 1), {0, 1, 0}, 1e-5f);
}

TEST(TweenPath, LookRotationTurnsForwardOntoTheDirection) {
    for (Vector3 forward : {Vector3{0, 0, 1}, Vector3{0, 0, -1}, Vector3{1, 0, 0}, Vector3{-1, 0, 0},
                            Vector3{0, -1, 0}, Vector3{1, 2, 3}, Vector3{-3, -1, -0.5f}}) {
        Quaternion q = lookRotation(forward);
        EXPECT_NEAR(Quaternion::dot(q, q), 1, 1e-5f);
        expectNear(q * Vector3(0, 0, 1), forward.normalized(), 1e-5f);
    }
    EXPECT_EQ(lookRotation({0, 0, 0}), Quaternion::identity());
}
