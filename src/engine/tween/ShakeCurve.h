#pragma once
// The offset of a shake over its run, to be added to a position, to Euler angles (degrees) or to
// a scale. The shake starts and ends at zero offset and in between moves in straight lines from
// turning point to turning point, spending the same time on each stretch. The direction of each
// turning point is the previous one reversed, then tilted a random angle of at most `randomness`
// degrees (0: back and forth along one line; 180: anywhere), scaled per axis by `strength`. The turning points are drawn once, when the shake is prepared, from its seed: the
// same settings and seed give the same shake, and evaluating it never allocates.
#include "engine/base/Math.h"

#include <cstdint>
#include <vector>

namespace engine::tween {

struct ShakeSettings {
    float duration = 1;         // seconds
    Vector3 strength{1, 1, 1};  // largest offset on each axis; an axis of strength 0 stays still
    float vibrato = 10;         // turning points per second; 0 (or less) makes no shake
    float randomness = 90;      // degrees, 0..180 (values outside are clamped)
    bool snapping = false;      // offsets rounded to whole numbers
    bool fadeOut = true;        // the turning points shrink evenly towards the end
    std::uint32_t seed = 0;
};

class ShakeCurve {
public:
    // A bound on the table drawn at the start: a turn every frame at 60 frames a second for
    // nearly three minutes.
    static constexpr int kMaxTurningPoints = 10000;

    ShakeCurve() = default;
    explicit ShakeCurve(const ShakeSettings& settings) { prepare(settings); }

    // Draws the turning points; the only step that allocates.
    void prepare(const ShakeSettings& settings);

    // The offset at progress p (clamped to [0, 1]; NaN counts as 0). Exactly zero at 0 and 1.
    Vector3 offsetAt(float progress) const;
    // The offset at time t seconds into the shake (a duration of 0 or less: already over).
    Vector3 offsetAtTime(float seconds) const;

    int turningPoints() const { return static_cast<int>(points_.size()); }
    const ShakeSettings& settings() const { return settings_; }

private:
    ShakeSettings settings_;
    std::vector<Vector3> points_;  // the turning points, already scaled by strength and fade
};

}  // namespace engine::tween
