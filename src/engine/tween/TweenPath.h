#pragma once
// A path through points for a tween to follow: straight lines or a Catmull-Rom curve through
// them, open or closed (back to the first point). Progress runs by length, so an object on the
// path moves at constant speed whatever the spacing of the points: preparing the path builds a
// table of lengths, and evaluating it never allocates.
#include "engine/base/Math.h"

#include <optional>
#include <utility>
#include <vector>

namespace engine::tween {

enum class PathType : int { Linear = 0, CatmullRom = 1 };

// How an object on the path turns to look along it.
enum class PathMode : int {
    Ignore = 0,          // it does not turn
    Full3D = 1,          // its forward (+Z) looks along the path, its up stays near the world's up
    TopDown2D = 2,       // it turns about the world's Y axis only (the path seen from above)
    Sidescroller2D = 3,  // it turns about the world's Z axis only, its right (+X) along the path
};

class TweenPath {
public:
    // Samples per curve segment in the length table. Between samples the curve's parameter runs
    // in step with the length, so the speed ripples a little; at 64 samples by about one percent
    // round a sharp turn (the ripple falls with the square of the samples).
    static constexpr int kSamplesPerSegment = 64;
    // The look-ahead used when a smaller one (or none) is asked for.
    static constexpr float kMinLookAhead = 1e-4f;

    TweenPath() = default;
    TweenPath(std::vector<Vector3> points, PathType type, bool closed) { prepare(std::move(points), type, closed); }

    // Points that repeat the one before them (and, on a closed path, a last point that repeats
    // the first) are dropped: they add no length, and a curve would loop round them.
    void prepare(std::vector<Vector3> points, PathType type, bool closed);

    // The point at progress p along the length (clamped to [0, 1]; NaN counts as 0). A path of
    // one point is that point everywhere; an empty one the origin.
    Vector3 pointAt(float progress) const;
    // From the point at p towards the point at p + lookAhead; on a closed path that wraps round,
    // on an open one it runs on along the end's own direction. Zero when the path has no length.
    Vector3 directionAt(float progress, float lookAhead) const;
    // The rotation that looks along the path at p for the mode; nothing for Ignore, or when
    // there is no direction to look along (keep the rotation the object has).
    std::optional<Quaternion> rotationAt(float progress, float lookAhead, PathMode mode) const;

    float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    const std::vector<Vector3>& points() const { return points_; }
    PathType type() const { return type_; }
    bool closed() const { return closed_; }

private:
    size_t segmentCount() const;
    // The point at parameter t in [0, 1] of segment `segment`.
    Vector3 segmentPoint(size_t segment, float t) const;
    Vector3 pointAtDistance(float distance) const;

    std::vector<Vector3> points_;
    PathType type_ = PathType::Linear;
    bool closed_ = false;
    // Length from the start to each sample: samples are the points themselves for lines, and
    // kSamplesPerSegment evenly spaced parameters of each segment for curves; lengths_[0] is 0.
    std::vector<float> lengths_;
    Vector3 endDirection_;  // unit direction of the path at its end
};

// The rotation whose forward (+Z) is `forward` and whose up is as near `up` as it can be.
// Identity for a zero forward.
Quaternion lookRotation(Vector3 forward, Vector3 up = {0, 1, 0});

}  // namespace engine::tween
