/*
 * Records where a moving object has been and draws the points as a strip. lateUpdate() first drops
 * expired points, then may add the current position, and only then decides about destroying the
 * object; render() and bounds() read the ring without changing it. The ring is addressed through
 * at(), where index 0 is the oldest point.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

void TrailRenderer::setTime(float seconds) { time_ = std::max(seconds, 0.0f); }

void TrailRenderer::setMinVertexDistance(float d) { minVertexDistance_ = std::max(d, 0.0f); }

double TrailRenderer::now() const { return gameObject()->scene().time().time(); }

Vector3 TrailRenderer::getPosition(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= count_) return {};
    return at(static_cast<size_t>(index)).position;
}

void TrailRenderer::clear() {
    first_ = count_ = 0;
    hadPoints_ = false;
}

void TrailRenderer::push(Point p) {
    // Also true for the initial empty ring, which gets 16 slots, then 32, then 64.
    if (count_ == ring_.size()) {
        // Full: unroll into a buffer twice the size, oldest first.
        std::vector<Point> grown(std::max<size_t>(16, 2 * ring_.size()));
        for (size_t i = 0; i < count_; ++i) grown[i] = at(i);
        ring_ = std::move(grown);
        first_ = 0;
    }
    // Wraps round: 16 slots, first_ 14 and count_ 3 give slot 1.
    ring_[(first_ + count_) % ring_.size()] = p;
    ++count_;
}

void TrailRenderer::lateUpdate() {
    const double t = now();
    // Points are stored oldest first, so the first one still young enough ends the loop.
    while (count_ > 0 && t - at(0).time >= time_) {
        first_ = (first_ + 1) % ring_.size();
        --count_;
    }
    if (emitting_) {
        Vector3 p = transform()->position();
        if (count_ == 0 || Vector3::distance(at(count_ - 1).position, p) >= minVertexDistance_) push({p, t});
    }
    if (count_ > 0) {
        hadPoints_ = true;
    } else if (autodestruct_ && hadPoints_) {
        // Reset so that destruction is requested once, not again on a later frame.
        hadPoints_ = false;
        gameObject()->scene().destroy(gameObject());
    }
}

Bounds TrailRenderer::bounds() const {
    Vector3 head = transform()->position();
    Bounds b(head, {0, 0, 0});
    for (size_t i = 0; i < count_; ++i) b.encapsulate(at(i).position);
    float widest = 0;
    for (const Keyframe& k : widthCurve_.keys()) widest = std::max(widest, std::fabs(k.value));
    // Half the width lies on each side of the line: keys 1 and 0.4 with multiplier 2 pad by 1.
    float pad = 0.5f * widest * std::fabs(widthMultiplier_);
    b.extents += Vector3{pad, pad, pad};
    return b;
}

void TrailRenderer::render(RenderSink& sink, const RenderView& view) {
    Material* material = materialForDrawing(0);
    if (!material || count_ == 0) return;
    const double t = now();
    const Vector3 head = transform()->position();
    // The object itself ends the trail while it emits, between recorded points.
    const bool withHead = emitting_ && at(count_ - 1).position != head;
    strip_.resize(count_ + (withHead ? 1 : 0));
    auto place = [&](size_t i, Vector3 position, double pointTime) {
        // With time_ 5, a point 2 seconds old has age 0.4; a time_ of 0 gives 1 instead of
        // dividing by zero.
        float age = time_ > 0 ? std::clamp(static_cast<float>((t - pointTime) / time_), 0.0f, 1.0f) : 1.0f;
        strip_[i] = {position, widthCurve_.evaluate(age) * widthMultiplier_, Color32::from(colorGradient_.evaluate(age)),
                     age};
    };
    for (size_t i = 0; i < count_; ++i) place(i, at(i).position, at(i).time);
    if (withHead) place(count_, head, t);
    if (strip_.size() < 2) return;  // one point and the object on it: nothing to draw yet
    buildStrip(mesh_, strip_, false, StripFacing::camera(view, Matrix4x4{}));
    // The points are already in world space, so the object's own matrix is not used.
    sink.draw(mesh_, 0, *material, Matrix4x4{});
}

}  // namespace engine
