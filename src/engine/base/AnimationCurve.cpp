/*
 * Evaluates keyframed curves and color gradients over time. Both keep their keys sorted by time,
 * which the lookups rely on, so each way of setting keys here sorts them again. A curve first
 * wraps the time into its key range, then finds the two keys around it and joins them with a cubic
 * shaped by their tangents. A gradient samples color and alpha from separate key lists and puts
 * the results together.
 */
#include "engine/base/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The sort must be stable, since the order of equal times decides which key survives: (0, 1), (1,
// 5), (1, 7) leaves (0, 1), (1, 7). Times that differ also keep evaluate() from dividing by zero.
void sortKeys(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // The later of two keys at the same time wins.
    std::vector<Keyframe> unique;
    unique.reserve(keys.size());
    for (const Keyframe& k : keys) {
        if (!unique.empty() && unique.back().time == k.time) unique.back() = k;
        else unique.push_back(k);
    }
    keys.swap(unique);
}

// Maps a time outside [start, end] into it by the wrap mode.
float wrapTime(float t, float start, float end, CurveWrapMode mode) {
    float length = end - start;
    if (length <= 0) return start;
    switch (mode) {
    // Rounding down rather than toward zero also brings in times before the start: for 1 to 3,
    // time 0 gives floor(-0.5) = -1 and lands on 2.
    case CurveWrapMode::Loop: return start + (t - start - std::floor((t - start) / length) * length);
    case CurveWrapMode::PingPong: {
        // One round trip is twice the length: for 0 to 2, time 3 folds back to 4 - 3 = 1. The
        // absolute value mirrors times before the start.
        float u = std::fmod(std::fabs(t - start), 2 * length);
        return start + (u > length ? 2 * length - u : u);
    }
    case CurveWrapMode::Once:
    case CurveWrapMode::ClampForever: return std::clamp(t, start, end);
    }
    return std::clamp(t, start, end);
}

// Unlike sortKeys, this keeps keys that share a time, in their given order; two such keys make a
// hard edge in a gradient.
template <class Key>
void sortByTime(std::vector<Key>& keys) {
    for (Key& k : keys) k.time = std::clamp(k.time, 0.0f, 1.0f);
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Interpolates a key list of (time, value) at t: Blend linearly, Fixed stepwise.
template <class Key, class Get, class V>
V sampleKeys(const std::vector<Key>& keys, float t, Gradient::Mode mode, Get get, V fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        // Fixed takes the key that ends the interval, not the one that begins it: with keys at 0
        // and 0.5, time 0.2 gives the key at 0.5.
        if (mode == Gradient::Mode::Fixed) return get(keys[i]);
        float span = keys[i].time - keys[i - 1].time;
        float u = span > 0 ? (t - keys[i - 1].time) / span : 1;
        return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * u;
    }
    return get(keys.back());
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { sortKeys(keys_); }

AnimationCurve AnimationCurve::constant(float value) { return AnimationCurve({{0, value, 0, 0}}); }

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the slope the cubic becomes a straight line. Equal times get
    // slope 0, and sorting then leaves only the second key.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

// Flat tangents at both ends: going from 0 to 1, a quarter of the way gives about 0.156 and
// halfway 0.5.
AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    sortKeys(keys_);
}

std::vector<Vector4> AnimationCurve::keysAsVectors() const {
    std::vector<Vector4> out;
    out.reserve(keys_.size());
    for (const Keyframe& k : keys_) out.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return out;
}

// One non-finite number refuses the whole list; a NaN time would break the ordering the sort
// needs. Infinite tangents are refused here too.
std::optional<AnimationCurve> AnimationCurve::fromVectors(const std::vector<Vector4>& keys) {
    std::vector<Keyframe> out;
    out.reserve(keys.size());
    for (const Vector4& k : keys) {
        if (!std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.z) || !std::isfinite(k.w))
            return std::nullopt;
        out.push_back({k.x, k.y, k.z, k.w});
    }
    return AnimationCurve(std::move(out));
}

void AnimationCurve::addKey(Keyframe key) {
    keys_.push_back(key);
    sortKeys(keys_);
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1) return keys_.front().value;
    float start = keys_.front().time, end = keys_.back().time;
    float t = time;
    // Only times strictly outside are wrapped, so a looping curve still gives its last key's value
    // exactly at the end.
    if (t < start) t = wrapTime(t, start, end, preWrapMode);
    else if (t > end) t = wrapTime(t, start, end, postWrapMode);
    // Finds the first key strictly later than t, so a time exactly on a key starts the interval at
    // that key.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    if (next == keys_.begin()) return keys_.front().value;
    if (next == keys_.end()) return keys_.back().value;
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float dt = b.time - a.time;
    float u = (t - a.time) / dt;
    // Infinite tangents make a step, as a stepped key does.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float u2 = u * u, u3 = u2 * u;
    // Hermite weights; tangents are value per unit of time, hence the factor dt. At u = 0.5 they
    // are 0.5, 0.125, 0.5 and -0.125.
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas)
    : colors_(std::move(colors)), alphas_(std::move(alphas)) {
    sortByTime(colors_);
    sortByTime(alphas_);
}

// Samples at even steps, as many as the longer key list has, so unevenly placed keys are not kept
// at their own times.
std::vector<Color> Gradient::evenColors() const {
    const size_t n = std::max(colors_.size(), alphas_.size());
    std::vector<Color> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(evaluate(n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0));
    return out;
}

// Spreads the colors evenly over 0 to 1, three of them at 0, 0.5 and 1; a single one sits at 0.
Gradient Gradient::fromEvenColors(const std::vector<Color>& colors) {
    std::vector<GradientColorKey> c;
    std::vector<GradientAlphaKey> a;
    const size_t n = colors.size();
    for (size_t i = 0; i < n; ++i) {
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0;
        c.push_back({colors[i], t});
        a.push_back({colors[i].a, t});
    }
    return Gradient(std::move(c), std::move(a));
}

Gradient Gradient::constant(Color c) { return Gradient({{c, 0}}, {{c.a, 0}}); }

Gradient Gradient::twoColors(Color start, Color end) {
    return Gradient({{start, 0}, {end, 1}}, {{start.a, 0}, {end.a, 1}});
}

Color Gradient::evaluate(float time) const {
    float t = std::clamp(time, 0.0f, 1.0f);
    // The alpha inside a color key is overwritten by the alpha list's result. Empty lists fall
    // back to white and to full opacity.
    Color c = sampleKeys(colors_, t, mode, [](const GradientColorKey& k) { return k.color; }, Color::white());
    c.a = sampleKeys(alphas_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; }, 1.0f);
    return c;
}

}  // namespace engine
