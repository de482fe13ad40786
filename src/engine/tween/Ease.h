#pragma once
// Easing curves: how a tween's progress in time (0..1) becomes progress in value. The numbers are
// those scripts use; Unset stands for the library's default curve, OutQuad.
#include <cmath>
#include <limits>
#include <string_view>

namespace engine::tween {

enum class Ease : int {
    Unset = 0,
    Linear = 1,
    InSine = 2, OutSine = 3, InOutSine = 4,
    InQuad = 5, OutQuad = 6, InOutQuad = 7,
    InCubic = 8, OutCubic = 9, InOutCubic = 10,
    InQuart = 11, OutQuart = 12, InOutQuart = 13,
    InQuint = 14, OutQuint = 15, InOutQuint = 16,
    InExpo = 17, OutExpo = 18, InOutExpo = 19,
    InCirc = 20, OutCirc = 21, InOutCirc = 22,
    InElastic = 23, OutElastic = 24, InOutElastic = 25,
    InBack = 26, OutBack = 27, InOutBack = 28,
    InBounce = 29, OutBounce = 30, InOutBounce = 31,
    Flash = 32, InFlash = 33, OutFlash = 34, InOutFlash = 35,
};
inline constexpr int kEaseCount = 36;
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The ease of a script's number; std::invalid_argument naming the value for any other number.
Ease easeFromNumber(long long number);
// "OutBounce" for Ease::OutBounce.
std::string_view easeName(Ease ease);

// A curve with its two parameters. Their meaning depends on the family (see docs/tweens.md):
// back: a is the overshoot (1.70158); elastic: a is the amplitude (1) and b the period (0.3, or
// 0.45 for InOutElastic); flash: a is the number of flashes (3) and b the decay (0 for Flash, 1
// for the weighted ones). A parameter left unset (NaN) takes the default in brackets.
struct EaseCurve {
    static constexpr float kDefault = std::numeric_limits<float>::quiet_NaN();
    Ease ease = Ease::Unset;
    float a = kDefault;
    float b = kDefault;
};

// Progress in value for progress in time t (0..1); 0 at t = 0 and 1 at t = 1 for every curve.
float evaluateEase(const EaseCurve& curve, float t);
inline float evaluateEase(Ease ease, float t) { return evaluateEase(EaseCurve{ease}, t); }

}  // namespace engine::tween
