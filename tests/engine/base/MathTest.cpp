/*
 * Pins down the conventions of the math types: Euler angles in degrees, matrices applied right to
 * left, and colours rounded to bytes.
 */
#include "engine/base/Math.h"

#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

using namespace engine;

using testsupport::expectNear;

TEST(Math, EulerRotationsTurnAxesTheUsualWay) {
    expectNear(Quaternion::euler({0, 90, 0}) * Vector3{0, 0, 1}, {1, 0, 0});
    expectNear(Quaternion::euler({90, 0, 0}) * Vector3{0, 0, 1}, {0, -1, 0});
    expectNear(Quaternion::euler({0, 0, 90}) * Vector3{1, 0, 0}, {0, 1, 0});
}

TEST(Math, EulerAnglesRoundTrip) {
    // Angles such as 270 and 300 must come back as given, not as -90 or -60.
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{0, 270, 0}, Vector3{300, 45, 5}, Vector3{0, 0, 0}})
        expectNear(Quaternion::euler(e).eulerAngles(), e, 1e-2f);
}

TEST(Math, TrsMatrixMatchesComponentwiseTransform) {
    Quaternion r = Quaternion::euler({0, 90, 0});
    Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, r, {2, 2, 2});
    // Scale comes first, then rotation, then translation: (0,0,1) becomes (0,0,2), (2,0,0) and
    // finally (3,2,3).
    expectNear(m.multiplyPoint({0, 0, 1}), Vector3{1, 2, 3} + r * Vector3{0, 0, 2});
    Matrix4x4 parent = Matrix4x4::trs({10, 0, 0}, Quaternion::identity(), {1, 1, 1});
    expectNear((parent * m).multiplyPoint({0, 0, 0}), {11, 2, 3});
}

TEST(Math, Color32QuantisesAndClamps) {
    // 0.5 × 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(Color32::from({1, 0.5f, -1, 2}), (Color32{255, 128, 0, 255}));
}
