#pragma once
// Comparing drawn pixels in tests, channel by channel within a tolerance: rasterisers may round
// blending and filtering by a step or a few.
#include "engine/base/Math.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

// Red, green and blue (and alpha when `withAlpha`) each within `tolerance`.
inline ::testing::AssertionResult colorNear(engine::Color32 actual, engine::Color32 expected, int tolerance,
                                            bool withAlpha) {
    const int channels = withAlpha ? 4 : 3;
    for (int ch = 0; ch < channels; ++ch)
        if (std::abs((&actual.r)[ch] - (&expected.r)[ch]) > tolerance) {
            auto failure = ::testing::AssertionFailure();
            failure << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b);
            if (withAlpha) failure << ", " << int(actual.a);
            failure << ") is not within " << tolerance << " of (" << int(expected.r) << ", " << int(expected.g)
                    << ", " << int(expected.b);
            if (withAlpha) failure << ", " << int(expected.a);
            return failure << ")";
        }
    return ::testing::AssertionSuccess();
}

// The colour of a lit or blended scene pixel: red, green and blue within a few steps.
inline ::testing::AssertionResult rgbNear(engine::Color32 actual, engine::Color32 expected, int tolerance = 3) {
    return colorNear(actual, expected, tolerance, false);
}

// A pixel of plain drawing: every channel, alpha too, within one step.
inline ::testing::AssertionResult rgbaNear(engine::Color32 actual, engine::Color32 expected, int tolerance = 1) {
    return colorNear(actual, expected, tolerance, true);
}

}  // namespace testsupport
