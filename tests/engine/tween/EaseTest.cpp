// Every curve against its closed form at the quarters, and the numbers scripts may pass.
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace engine::tween {
namespace {

// Serves the sine, circular and elastic forms in double precision, so the expected values carry
// far less rounding than the float results they are compared with.
constexpr double kPiD = std::numbers::pi;

// The common closed forms of the curves (written independently of the library's own code).
double bounceOut(double t) {
    // n is d squared (2.75 * 2.75 = 7.5625), so neighbouring pieces meet at 1, and each later
    // parabola is centred on its own low point, whose height is the constant added. For t = 0.5
    // the second piece applies: 0.5 - 1.5 / 2.75 is about -0.04545, its square times n is
    // 0.015625, and the result is 0.765625.
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
    if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}
// The flash wave of docs/tweens.md: `count` rises to the end value, the last one at t = 1.
double flashWave(double t, int count) {
    // A wave of `count` flashes has 2 * count - 1 straight segments, even ones rising and odd ones
    // falling. With three flashes t = 0.25 gives s = 1.25, a quarter of the way down segment 1, so
    // 0.75. At t = 1 s is the odd number 5 with no fraction, which the falling branch turns into
    // 1.
    const double s = t * (2 * count - 1);
    const double segment = std::floor(s);
    return static_cast<int>(segment) % 2 == 0 ? s - segment : 1 - (s - segment);
}
// Envelope 1 leaves the bare wave and envelope 0 leaves linear progress. InFlash at t = 0.25 has
// envelope 0.75, so 0.75 * 0.75 + 0.25 * 0.25 = 0.625.
double weighted(double t, double envelope) { return t >= 1 ? 1 : envelope * flashWave(t, 3) + (1 - envelope) * t; }

struct Form {
    Ease ease;
    std::function<double(double)> f;
};

std::vector<Form> closedForms() {
    // c3 is c1 + 1 so that InBack ends at c3 - c1 = 1 and OutBack starts at 1 - c3 + c1 = 0. c4
    // and c5 turn 10 * t and 20 * t into angles, giving sine periods of 0.3 and 0.225 of the run.
    const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, c4 = 2 * kPiD / 3, c5 = 2 * kPiD / 4.5;
    // Used by two rows: Unset is expected to evaluate as OutQuad.
    auto outQuad = [](double t) { return 1 - (1 - t) * (1 - t); };
    return {
        {Ease::Unset, outQuad},
        {Ease::Linear, [](double t) { return t; }},
        {Ease::InSine, [](double t) { return 1 - std::cos(t * kPiD / 2); }},
        {Ease::OutSine, [](double t) { return std::sin(t * kPiD / 2); }},
        {Ease::InOutSine, [](double t) { return -(std::cos(kPiD * t) - 1) / 2; }},
        {Ease::InQuad, [](double t) { return t * t; }},
        {Ease::OutQuad, outQuad},
        {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
        {Ease::InCubic, [](double t) { return t * t * t; }},
        {Ease::OutCubic, [](double t) { return 1 - std::pow(1 - t, 3); }},
        {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
        {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
        {Ease::OutQuart, [](double t) { return 1 - std::pow(1 - t, 4); }},
        {Ease::InOutQuart, [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
        {Ease::InQuint, [](double t) { return std::pow(t, 5); }},
        {Ease::OutQuint, [](double t) { return 1 - std::pow(1 - t, 5); }},
        {Ease::InOutQuint, [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
        {Ease::InExpo, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
        {Ease::OutExpo, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
        {Ease::InOutExpo, [](double t) {
             // The powers alone miss both ends: at t = 0 the first half would give 2^-10 / 2,
             // about 0.0005, far outside the 1e-5 the test allows.
             if (t == 0 || t == 1) return t;
             return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
         }},
        {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {Ease::OutCirc, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {Ease::InOutCirc, [](double t) {
             return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
         }},
        {Ease::InElastic, [=](double t) {
             if (t == 0 || t == 1) return t;
             return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
         }},
        {Ease::OutElastic, [=](double t) {
             if (t == 0 || t == 1) return t;
             // The shift of 0.75 puts the sine at -90 degrees as t nears 0, so the swing sets out
             // from -1 + 1 = 0.
             return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
         }},
        {Ease::InOutElastic, [=](double t) {
             if (t == 0 || t == 1) return t;
             // The halves join at 0.5: there the power is 1 and the sine is at -90 degrees in
             // both.
             return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                            : std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c5) / 2 + 1;
         }},
        {Ease::InBack, [=](double t) { return c3 * t * t * t - c1 * t * t; }},
        {Ease::OutBack, [=](double t) { return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2); }},
        {Ease::InOutBack, [=](double t) {
             // The overshoot shows at the quarters: t = 0.25 gives 0.0625 * (1 - c2), about -0.1,
             // below the start value.
             return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
         }},
        {Ease::InBounce, [](double t) { return 1 - bounceOut(1 - t); }},
        {Ease::OutBounce, bounceOut},
        {Ease::InOutBounce, [](double t) {
             return t < 0.5 ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
         }},
        {Ease::Flash, [](double t) { return weighted(t, 1); }},
        {Ease::InFlash, [](double t) { return weighted(t, 1 - t); }},
        {Ease::OutFlash, [](double t) { return weighted(t, t); }},
        {Ease::InOutFlash, [](double t) { return weighted(t, std::fabs(2 * t - 1)); }},
    };
}

TEST(Ease, EveryCurveMatchesItsClosedFormAtTheQuarters) {
    const auto forms = closedForms();
    // Ties the table to the enum's count, so an ease that raises kEaseCount needs a row here
    // before the loop runs at all.
    ASSERT_EQ(forms.size(), static_cast<size_t>(kEaseCount));
    for (const Form& form : forms)
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
            EXPECT_NEAR(evaluateEase(form.ease, static_cast<float>(t)), form.f(t), 1e-5)
                << easeName(form.ease) << " at " << t;
}

TEST(Ease, TheFlashCurvesReachTheEndValueOnEveryFlash) {
    // Three flashes: the plain curve is at the end value at 1/5, 3/5 and 1, back at the start at 2/5.
    EXPECT_NEAR(evaluateEase(Ease::Flash, 0.2f), 1, 1e-5);
    EXPECT_NEAR(evaluateEase(Ease::Flash, 0.4f), 0, 1e-5);
    EXPECT_NEAR(evaluateEase(Ease::Flash, 0.6f), 1, 1e-5);
    // Two flashes with no decay; a decay of 1 flattens the plain curve to linear progress.
    EXPECT_NEAR(evaluateEase({Ease::Flash, 2, 0}, 1 / 3.0f), 1, 1e-5);
    // Two flashes make three segments, so 1/3 is the top of the first flash, where the bare wave
    // gives 1.
    EXPECT_NEAR(evaluateEase({Ease::Flash, 2, 1}, 1 / 3.0f), 1 / 3.0f, 1e-5);
    // Weighted to the start, the early flash is higher than the late one, and the other way round.
    EXPECT_NEAR(evaluateEase(Ease::InFlash, 0.2f), 0.84, 1e-5);
    // 0.6 is a peak too, so only the envelope of 1 - t differs: 0.4 * 1 + 0.6 * 0.6 = 0.76,
    // against 0.8 * 1 + 0.2 * 0.2 = 0.84 at the first peak.
    EXPECT_NEAR(evaluateEase(Ease::InFlash, 0.6f), 0.76, 1e-5);
    // Here the envelope is t itself: 0.2 * 1 + 0.8 * 0.2 = 0.36, then 0.6 * 1 + 0.4 * 0.6 = 0.84.
    EXPECT_NEAR(evaluateEase(Ease::OutFlash, 0.2f), 0.36, 1e-5);
    EXPECT_NEAR(evaluateEase(Ease::OutFlash, 0.6f), 0.84, 1e-5);
    // The end is compared exactly, not within a tolerance: a finished flash has to leave the end
    // value itself, whatever its count or decay.
    for (Ease e : {Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash})
        for (float count : {1.0f, 2.0f, 7.0f})
            EXPECT_EQ(evaluateEase({e, count, 0.5f}, 1.0f), 1.0f) << easeName(e) << " x" << count;
}

TEST(Ease, ParametersChangeTheOvershootAndTheElasticShape) {
    // No overshoot makes InBack a cubic; an amplitude of 2 and period 0.5 give Penner's own form.
    EXPECT_NEAR(evaluateEase({Ease::InBack, 0}, 0.5f), 0.125, 1e-6);
    // s is the phase that makes the curve start at 0, since a * sin(-asin(1 / a)) + 1 = 0; it
    // needs an amplitude of at least 1. Here s is 1/24, the sine at t = 0.25 is 0.5, and the
    // expected value is about 1.177.
    const double a = 2, p = 0.5, s = p / (2 * kPiD) * std::asin(1 / a), t = 0.25;
    EXPECT_NEAR(evaluateEase({Ease::OutElastic, 2, 0.5f}, 0.25f),
                a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPiD / p) + 1, 1e-5);
}

TEST(Ease, NumbersOutsideTheTableAreErrorsNamingTheValue) {
    EXPECT_EQ(easeFromNumber(30), Ease::OutBounce);
    EXPECT_EQ(easeFromNumber(0), Ease::Unset);
    EXPECT_EQ(easeFromNumber(35), Ease::InOutFlash);
    // 36 is the first number past InOutFlash, the last ease.
    for (long long bad : {36LL, 37LL, -1LL, 1000LL}) {
        // Caught by hand because the message is checked as well as the type; ADD_FAILURE is
        // reached only if nothing was thrown.
        try {
            easeFromNumber(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "unknown ease " + std::to_string(bad));
        }
    }
}

}  // namespace
}  // namespace engine::tween
