#include "engine/tween/ShakeCurve.h"

#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {
namespace {

// Only the axes with a strength move; directions are drawn inside them, so that a shake along
// one axis swings with its full strength instead of the share a random 3-D direction would give.
Vector3 keepAxes(Vector3 v, Vector3 active) { return Vector3::scale(v, active); }

Vector3 randomVector(Random& random, Vector3 active) {
    return keepAxes({random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)}, active);
}

// A unit vector inside the active axes; rejection keeps it away from zero length.
Vector3 randomDirection(Random& random, Vector3 active) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        Vector3 v = randomVector(random, active);
        if (v.sqrMagnitude() > 0.01f) return v.normalized();
    }
    return keepAxes(Vector3::one(), active).normalized();
}

// The previous direction turned around, then tilted by `degrees` towards a random side.
Vector3 nextDirection(Random& random, Vector3 previous, float degrees, Vector3 active) {
    Vector3 back = -previous;
    float tilt = random.range(0.0f, degrees) * kDeg2Rad;
    Vector3 side;
    for (int attempt = 0; attempt < 32 && side.sqrMagnitude() < 1e-4f; ++attempt) {
        // With one active axis there is no side inside the active axes: tilt out of them, and
        // what stays of the direction after dropping the other axes decides whether it turns.
        Vector3 r = attempt < 16 ? randomVector(random, active) : randomVector(random, Vector3::one());
        side = r - back * Vector3::dot(r, back);
    }
    Vector3 turned = keepAxes(back * std::cos(tilt) + side.normalized() * std::sin(tilt), active);
    return turned.sqrMagnitude() > 1e-6f ? turned.normalized() : back;
}

}  // namespace

void ShakeCurve::prepare(const ShakeSettings& settings) {
    settings_ = settings;
    settings_.randomness = std::isfinite(settings.randomness) ? std::clamp(settings.randomness, 0.0f, 180.0f) : 0.0f;
    points_.clear();

    Vector3 active{settings.strength.x != 0 ? 1.0f : 0.0f, settings.strength.y != 0 ? 1.0f : 0.0f,
                   settings.strength.z != 0 ? 1.0f : 0.0f};
    double changes = static_cast<double>(settings.vibrato) * static_cast<double>(settings.duration);
    if (!(changes > 0) || active == Vector3::zero()) return;  // also NaN
    int count = static_cast<int>(std::clamp(std::round(changes), 1.0, double(kMaxTurningPoints)));

    Random random(settings.seed);
    points_.reserve(count);
    Vector3 direction = randomDirection(random, active);
    for (int k = 0; k < count; ++k) {
        if (k > 0) direction = nextDirection(random, direction, settings_.randomness, active);
        float amplitude = settings.fadeOut ? float(count - k) / float(count) : 1.0f;
        points_.push_back(Vector3::scale(direction, settings.strength) * amplitude);
    }
}

Vector3 ShakeCurve::offsetAt(float progress) const {
    if (!(progress > 0) || progress >= 1 || points_.empty()) return {};
    // Rest, the turning points, rest: one equal stretch of the run between each two of them.
    size_t stretches = points_.size() + 1;
    double x = double(progress) * double(stretches);
    size_t k = std::min(static_cast<size_t>(x), stretches - 1);
    float within = static_cast<float>(x - double(k));
    Vector3 from = k == 0 ? Vector3{} : points_[k - 1];
    Vector3 to = k == points_.size() ? Vector3{} : points_[k];
    Vector3 offset = Vector3::lerp(from, to, within);
    if (settings_.snapping) offset = {std::round(offset.x), std::round(offset.y), std::round(offset.z)};
    return offset;
}

Vector3 ShakeCurve::offsetAtTime(float seconds) const {
    if (!(settings_.duration > 0)) return {};
    return offsetAt(seconds / settings_.duration);
}

}  // namespace engine::tween
