/*
 * Turns a list of points into a table of running lengths and finds the place on it that a progress
 * stands for. prepare fills points_, lengths_ and endDirection_ together, and the evaluating
 * methods only read them. pointAt turns progress into a distance, pointAtDistance finds the
 * segment and parameter for that distance, and segmentPoint evaluates the line or curve there.
 * directionAt subtracts two such points, and rotationAt makes a rotation of the difference.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {
namespace {

float clampProgress(float p) { return p > 0 ? std::min(p, 1.0f) : 0.0f; }  // NaN to 0

// Uniform Catmull-Rom between p1 and p2.
Vector3 catmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    // Gives p1 at t = 0 and p2 at t = 1. The tangent at p1 is (p2 - p0) / 2, which the segment
    // before it shares, so segments join without a corner.
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

}  // namespace

Quaternion lookRotation(Vector3 forward, Vector3 up) {
    Vector3 z = forward.normalized();
    if (z == Vector3::zero()) return Quaternion::identity();
    Vector3 x = Vector3::cross(up, z);
    if (x.sqrMagnitude() < 1e-10f) {
        // Looking along the up direction itself: any right side will do, as long as it is fixed.
        x = Vector3::cross(std::fabs(z.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}, z);
    }
    x = x.normalized();
    Vector3 y = Vector3::cross(z, x);
    // The rotation matrix has columns x, y, z; m(row, column) below.
    float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    // The branches choose a quaternion component well away from zero to divide by. Forward (0, 0,
    // -1) gives m00 = -1, m11 = 1 and m22 = -1, so the trace is -1, the m11 branch has s = 4, and
    // q is (0, 1, 0, 0), a half turn about Y.
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s};
    }
    return q.normalized();
}

void TweenPath::prepare(std::vector<Vector3> points, PathType type, bool closed) {
    type_ = type;
    closed_ = closed;
    points_ = std::move(points);
    // Only neighbours are compared, so a path may return to an earlier point. A closed A, A, B, A
    // becomes A, B, A here and A, B on the next line, which leaves two segments.
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
    if (closed_ && points_.size() > 1 && points_.back() == points_.front()) points_.pop_back();

    lengths_.clear();
    endDirection_ = {};
    size_t segments = segmentCount();
    // The table stays empty here, so length() is 0 and pointAt answers without searching it.
    if (segments == 0) return;
    int samples = type_ == PathType::Linear ? 1 : kSamplesPerSegment;
    lengths_.reserve(segments * samples + 1);
    lengths_.push_back(0);
    Vector3 previous = points_.front();
    for (size_t s = 0; s < segments; ++s)
        for (int k = 1; k <= samples; ++k) {
            Vector3 p = segmentPoint(s, float(k) / float(samples));
            lengths_.push_back(lengths_.back() + Vector3::distance(previous, p));
            previous = p;
        }

    size_t last = segments - 1;
    // With lines samples is 1 and this spans the whole last segment; with curves it spans the last
    // 1/64 of the parameter.
    endDirection_ = (segmentPoint(last, 1) - segmentPoint(last, 1 - 1.0f / float(samples))).normalized();
    if (endDirection_ == Vector3::zero()) endDirection_ = (points_[(last + 1) % points_.size()] - points_[last]).normalized();
}

size_t TweenPath::segmentCount() const {
    if (points_.size() < 2) return 0;
    return closed_ ? points_.size() : points_.size() - 1;
}

Vector3 TweenPath::segmentPoint(size_t segment, float t) const {
    size_t n = points_.size();
    Vector3 p1 = points_[segment], p2 = points_[(segment + 1) % n];
    if (type_ == PathType::Linear) return Vector3::lerp(p1, p2, t);
    // An open path's ends run on in a straight line: the missing neighbours are mirrored.
    Vector3 p0 = segment > 0 ? points_[segment - 1] : closed_ ? points_[n - 1] : p1 * 2 - p2;
    Vector3 p3 = closed_ || segment + 2 < n ? points_[(segment + 2) % n] : p2 * 2 - p1;
    return catmullRom(p0, p1, p2, p3, t);
}

Vector3 TweenPath::pointAtDistance(float distance) const {
    // The last sample whose length is at most the distance; segments of zero length are skipped.
    auto above = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    // Callers must have a filled table, which holds at least two entries. With lengths 0, 3, 7 a
    // distance of 5 gives i = 1 and within = 0.5. At 7 nothing lies above, and the upper clamp
    // keeps i at 1 so that i + 1 stays in the table.
    size_t i = std::clamp<size_t>(size_t(above - lengths_.begin()), 1, lengths_.size() - 1) - 1;
    float span = lengths_[i + 1] - lengths_[i];
    float within = span > 0 ? std::clamp((distance - lengths_[i]) / span, 0.0f, 1.0f) : 0.0f;
    if (type_ == PathType::Linear) return segmentPoint(i, within);
    // Sample 130 lies in segment 2 at parameter 2/64, plus the part of a sample in `within`.
    size_t segment = i / kSamplesPerSegment;
    float t = (float(i % kSamplesPerSegment) + within) / float(kSamplesPerSegment);
    return segmentPoint(segment, t);
}

Vector3 TweenPath::pointAt(float progress) const {
    if (points_.empty()) return {};
    if (lengths_.empty()) return points_.front();
    float p = clampProgress(progress);
    // The ends are the points themselves, not whatever the sums of the lengths round to.
    if (p == 0) return points_.front();
    if (p == 1) return closed_ ? points_.front() : points_.back();
    return pointAtDistance(p * length());
}

Vector3 TweenPath::directionAt(float progress, float lookAhead) const {
    if (!(length() > 0)) return {};
    float p = clampProgress(progress);
    // Written so that a NaN lookAhead also falls back to the minimum.
    float ahead = lookAhead > kMinLookAhead ? lookAhead : kMinLookAhead;
    float q = p + ahead;
    // Progress 0.995 with 0.01 ahead wraps from 1.005 to 0.005, past the first point.
    if (closed_) return pointAt(q - std::floor(q)) - pointAt(p);
    if (q <= 1) return pointAt(q) - pointAt(p);
    // At p = 1 the two points cancel and the end direction alone remains, so an object at the end
    // still has somewhere to look.
    return pointAt(1) - pointAt(p) + endDirection_ * ((q - 1) * length());
}

std::optional<Quaternion> TweenPath::rotationAt(float progress, float lookAhead, PathMode mode) const {
    Vector3 d = directionAt(progress, lookAhead);
    constexpr float kTiny = 1e-12f;
    switch (mode) {
    case PathMode::Ignore: return std::nullopt;
    case PathMode::Full3D:
        if (d.sqrMagnitude() < kTiny) return std::nullopt;
        return lookRotation(d);
    case PathMode::TopDown2D:
        if (d.x * d.x + d.z * d.z < kTiny) return std::nullopt;
        // X comes first because an angle of 0 means looking along +Z; a direction of (1, 0, 0)
        // gives 90 degrees about Y.
        return Quaternion::angleAxis(std::atan2(d.x, d.z) * kRad2Deg, {0, 1, 0});
    case PathMode::Sidescroller2D:
        if (d.x * d.x + d.y * d.y < kTiny) return std::nullopt;
        return Quaternion::angleAxis(std::atan2(d.y, d.x) * kRad2Deg, {0, 0, 1});
    }
    return std::nullopt;
}

}  // namespace engine::tween
