/*
 * Turns linear progress t into eased progress for a curve and converts ease numbers and names.
 * evaluateEase settles both ends and the unset ease first, then picks a formula; the bounce,
 * elastic and flash families go through the helpers above it. The curve's a and b mean different
 * things per family: amplitude and period for elastic, overshoot (a) for back, count and decay for
 * flash. NaN in either selects that family's default.
 */
#include "engine/tween/Ease.h"

#include "engine/base/Math.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace engine::tween {
namespace {

// With this value OutBack peaks about 10% past the end, at roughly t = 0.58.
constexpr float kOvershoot = 1.70158f;
constexpr float kTwoPi = 2 * kPi;

// NaN serves as "not given" because 0 and negative numbers are possible values of a parameter.
float orDefault(float value, float fallback) { return std::isnan(value) ? fallback : value; }

// Four parabolas of equal curvature, 7.5625 being 2.75 squared, so the first reaches 1 at t =
// 1/2.75. Each later one is centred on its own low point (0.75, 0.9375, 0.984375) and meets its
// neighbour at 1: in the second, half a width of 0.5/2.75 gives 0.25 + 0.75. Changing one constant
// alone breaks the joins.
float outBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
// The same curve reversed in both time and value.
float inBounce(float t) { return 1 - outBounce(1 - t); }

// The phase shift of Penner's elastic curve: an amplitude below 1 cannot reach the end value and
// is raised to 1, as his equations do.
float elasticShift(float& amplitude, float period) {
    // The shift makes amplitude * sin(shift * 2pi / period) equal 1, which is what lets the
    // elastic curves meet their start or end value. Amplitude 1 gives period / 4 (0.075 for 0.3);
    // amplitude 2 gives period / 12. The amplitude is changed in the caller too, so callers must
    // use it after this call.
    if (amplitude < 1) {
        amplitude = 1;
        return period / 4;
    }
    return period / kTwoPi * std::asin(1 / amplitude);
}

// The flash curves: a wave that reaches the end value `count` times (count rises, count - 1
// falls back to the start), the last time at t = 1. The envelope weights each flash between the
// full wave (1) and plain linear progress (0), so the curve always ends exactly at 1.
float flash(Ease ease, float t, float countParam, float decayParam) {
    const int count = std::max(1, static_cast<int>(std::lround(orDefault(countParam, 3))));
    const float decay = std::max(0.0f, orDefault(decayParam, ease == Ease::Flash ? 0.0f : 1.0f));
    // Splits progress into 2 * count - 1 equal ramps, even ones rising and odd ones falling. With
    // count 3 there are five: t = 0.3 gives s = 1.5, halfway down ramp 1, so the wave is 0.5.
    const float s = t * static_cast<float>(2 * count - 1);
    const float segment = std::floor(s);
    const float within = s - segment;
    const float wave = static_cast<int>(segment) % 2 == 0 ? within : 1 - within;
    float envelope = 1;
    switch (ease) {
        // Flash has a constant envelope, capped so it can't go negative; the others vary with t.
        // With a positive decay, InFlash drifts towards linear at the end, OutFlash starts out
        // linear, and InOutFlash is linear at the middle.
        case Ease::Flash: envelope = 1 - std::min(decay, 1.0f); break;
        case Ease::InFlash: envelope = std::pow(1 - t, decay); break;
        case Ease::OutFlash: envelope = std::pow(t, decay); break;
        default: envelope = std::pow(std::fabs(2 * t - 1), decay); break;  // InOutFlash
    }
    if (t >= 1) return 1;
    // For Flash with count 3 and decay 0.5, t = 0.4 has wave 0 and gives 0.5 * 0 + 0.5 * 0.4 =
    // 0.2.
    return envelope * wave + (1 - envelope) * t;
}

// Indexed by the enum's number, so the order must follow Ease exactly.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Unset",     "Linear",     "InSine",      "OutSine",      "InOutSine", "InQuad",     "OutQuad",
    "InOutQuad", "InCubic",    "OutCubic",    "InOutCubic",   "InQuart",   "OutQuart",   "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",  "InExpo",       "OutExpo",   "InOutExpo",  "InCirc",
    "OutCirc",   "InOutCirc",  "InElastic",   "OutElastic",   "InOutElastic", "InBack",  "OutBack",
    "InOutBack", "InBounce",   "OutBounce",   "InOutBounce",  "Flash",     "InFlash",    "OutFlash",
    "InOutFlash",
};

}  // namespace

// Checks the range before the cast, so a bad number throws and doesn't become an Ease that no case
// handles.
Ease easeFromNumber(long long number) {
    if (number < 0 || number >= kEaseCount) throw std::invalid_argument("unknown ease " + std::to_string(number));
    return static_cast<Ease>(number);
}

std::string_view easeName(Ease ease) {
    const int n = static_cast<int>(ease);
    return n >= 0 && n < kEaseCount ? kNames[n] : std::string_view("?");
}

float evaluateEase(const EaseCurve& curve, float t) {
    // Exact ends matter because some formulas just come close: InExpo would give 2^-10, about
    // 0.001, at t = 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const Ease ease = curve.ease == Ease::Unset ? kDefaultEase : curve.ease;
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2);
        // The InOut curves double t, run the "in" shape at half height up to 1, then shift t for
        // the "out" shape. Here t = 0.75 becomes 1.5, then 0.5, and gives -0.5 * (0.5 * -1.5 - 1)
        // = 0.875.
        case Ease::InOutQuad:
            t *= 2;
            if (t < 1) return 0.5f * t * t;
            t -= 1;
            return -0.5f * (t * (t - 2) - 1);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: t -= 1; return t * t * t + 1;
        case Ease::InOutCubic:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t + 2);
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: t -= 1; return -(t * t * t * t - 1);
        case Ease::InOutQuart:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t;
            t -= 2;
            return -0.5f * (t * t * t * t - 2);
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: t -= 1; return t * t * t * t * t + 1;
        case Ease::InOutQuint:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t * t * t + 2);
        case Ease::InExpo: return std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            t *= 2;
            if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
            return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
        case Ease::InCirc: return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc: t -= 1; return std::sqrt(1 - t * t);
        case Ease::InOutCirc:
            t *= 2;
            if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
            t -= 2;
            return 0.5f * (std::sqrt(1 - t * t) + 1);
        case Ease::InElastic: {
            float amplitude = orDefault(curve.a, 1), period = orDefault(curve.b, 0.3f);
            const float s = elasticShift(amplitude, period);
            t -= 1;
            return -(amplitude * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period));
        }
        case Ease::OutElastic: {
            float amplitude = orDefault(curve.a, 1), period = orDefault(curve.b, 0.3f);
            const float s = elasticShift(amplitude, period);
            return amplitude * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
        }
        case Ease::InOutElastic: {
            // The default period is longer, 0.45, because t is stretched to run from -1 to 1. Both
            // halves meet at 0.5.
            float amplitude = orDefault(curve.a, 1), period = orDefault(curve.b, 0.3f * 1.5f);
            const float s = elasticShift(amplitude, period);
            t = t * 2 - 1;
            if (t < 0) return -0.5f * amplitude * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
            return amplitude * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1;
        }
        case Ease::InBack: {
            const float s = orDefault(curve.a, kOvershoot);
            // Negative until t reaches s / (s + 1), about 0.63 by default: this is the pull back
            // before the move.
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            const float s = orDefault(curve.a, kOvershoot);
            t -= 1;
            return t * t * ((s + 1) * t + s) + 1;
        }
        case Ease::InOutBack: {
            // Each half has half the height, so s is enlarged; the default becomes about 2.59 and
            // keeps the overshoot near 10%.
            const float s = orDefault(curve.a, kOvershoot) * 1.525f;
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
            t -= 2;
            return 0.5f * (t * t * ((s + 1) * t + s) + 2);
        }
        case Ease::InBounce: return inBounce(t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? inBounce(t * 2) * 0.5f : outBounce(t * 2 - 1) * 0.5f + 0.5f;
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash: return flash(ease, t, curve.a, curve.b);
    }
    // Reached for a value that matches no case, which then behaves as linear.
    return t;
}

}  // namespace engine::tween
