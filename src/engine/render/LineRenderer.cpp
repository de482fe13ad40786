#include "engine/render/LineRenderer.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// A mitre grows as the corner sharpens; beyond this many half widths it is cut, so that a line
// doubling back does not throw a spike across the screen.
constexpr float kMiterLimit = 4.0f;

Vector3 direction(Vector3 from, Vector3 to) { return (to - from).normalized(); }

}  // namespace

StripFacing StripFacing::camera(const RenderView& view, const Matrix4x4& toPoints) {
    StripFacing f;
    if (view.orthographic) {
        f.towardsViewer = toPoints.multiplyVector(view.rotation * Vector3{0, 0, -1}).normalized();
    } else {
        f.facesEye = true;
        f.eye = toPoints.multiplyPoint(view.position);
    }
    return f;
}

StripFacing StripFacing::direction(Vector3 towardsViewer) {
    StripFacing f;
    f.towardsViewer = towardsViewer.normalized();
    return f;
}

void buildStrip(Mesh& mesh, std::span<const StripPoint> points, bool closed, const StripFacing& facing) {
    auto& positions = mesh.mutableVertices();
    auto& uvs = mesh.mutableUv();
    auto& colors = mesh.mutableColors();
    auto& indices = mesh.mutableIndices(0);
    const size_t n = points.size() >= 2 ? points.size() : 0;
    positions.resize(2 * n);
    uvs.resize(2 * n);
    colors.resize(2 * n);
    indices.resize(n ? 6 * (n - 1) : 0);
    closed = closed && n >= 3;

    const float inf = std::numeric_limits<float>::infinity();
    Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    Vector3 lastSide{0, 1, 0};
    for (size_t i = 0; i < n; ++i) {
        const StripPoint& p = points[i];
        // Neighbours along the strip; a closed strip's ends meet at its first point.
        bool hasPrev = i > 0 || closed, hasNext = i + 1 < n || closed;
        Vector3 prev = i > 0 ? points[i - 1].position : points[n - 2].position;
        Vector3 next = i + 1 < n ? points[i + 1].position : points[1].position;
        Vector3 in = hasPrev ? direction(prev, p.position) : Vector3{};
        Vector3 out = hasNext ? direction(p.position, next) : Vector3{};
        if (in == Vector3{}) in = out;
        if (out == Vector3{}) out = in;
        Vector3 toViewer = facing.facesEye ? (facing.eye - p.position).normalized() : facing.towardsViewer;
        Vector3 tangent = (in + out).normalized();
        if (tangent == Vector3{}) tangent = out;  // a line turning straight back
        Vector3 side = Vector3::cross(tangent, toViewer).normalized();
        // Seen end-on (or at a repeated point) the side is undefined: keep the previous one.
        if (side == Vector3{}) side = lastSide;
        lastSide = side;
        // The mitre: the join is as wide as the segment is, measured across the segment.
        Vector3 segmentSide = Vector3::cross(out, toViewer).normalized();
        float across = segmentSide == Vector3{} ? 1.0f : std::fabs(Vector3::dot(side, segmentSide));
        float half = 0.5f * p.width / std::max(across, 1.0f / kMiterLimit);

        Vector3 a = p.position - side * half, b = p.position + side * half;
        positions[2 * i] = a;
        positions[2 * i + 1] = b;
        uvs[2 * i] = {p.u, 0};
        uvs[2 * i + 1] = {p.u, 1};
        colors[2 * i] = colors[2 * i + 1] = p.color;
        for (Vector3 v : {a, b}) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        if (i + 1 < n) {
            // Wound clockwise as seen by the viewer (side x tangent points at it).
            uint32_t a0 = static_cast<uint32_t>(2 * i), b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
            uint32_t* t = &indices[6 * i];
            t[0] = a0, t[1] = b0, t[2] = b1, t[3] = b1, t[4] = a1, t[5] = a0;
        }
    }
    mesh.setBounds(n ? Bounds::fromMinMax(lo, hi) : Bounds{});
    mesh.markChanged();
}

void LineRenderer::setPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

void LineRenderer::setPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(count, 0))); }

bool LineRenderer::setPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) return false;
    positions_[static_cast<size_t>(index)] = position;
    return true;
}

Vector3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::setAlignment(LineAlignment a) {
    if (a != LineAlignment::View && a != LineAlignment::TransformZ) {
        log::error("LineRenderer on {}: no alignment {}", gameObject()->name(), static_cast<int>(a));
        return;
    }
    alignment_ = a;
}

float LineRenderer::startWidth() const { return widthCurve_.evaluate(0); }

float LineRenderer::endWidth() const { return widthCurve_.evaluate(1); }

void LineRenderer::setStartWidth(float w) { widthCurve_ = AnimationCurve::linear(0, w, 1, endWidth()); }

void LineRenderer::setEndWidth(float w) { widthCurve_ = AnimationCurve::linear(0, startWidth(), 1, w); }

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Bounds(transform()->position(), {0, 0, 0});
    float widest = 0;
    for (const Keyframe& k : widthCurve_.keys()) widest = std::max(widest, std::fabs(k.value));
    Bounds b(positions_.front(), {0, 0, 0});
    for (Vector3 p : positions_) b.encapsulate(p);
    // Room for the width on every side (a mitred corner may reach further: the limit).
    float pad = 0.5f * widest * std::fabs(widthMultiplier_) * kMiterLimit;
    b.extents += Vector3{pad, pad, pad};
    return useWorldSpace_ ? b : b.transformed(transform()->localToWorldMatrix());
}

void LineRenderer::render(RenderSink& sink, const RenderView& view) {
    Material* material = materialForDrawing(0);
    if (!material || positions_.size() < 2) return;
    const bool closed = loop_ && positions_.size() >= 3;
    const size_t n = positions_.size() + (closed ? 1 : 0);
    // Where along the line each point lies, as a fraction of its length.
    strip_.resize(n);
    float length = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector3 p = positions_[i % positions_.size()];
        if (i > 0) length += Vector3::distance(strip_[i - 1].position, p);
        strip_[i].position = p;
        strip_[i].u = length;
    }
    for (size_t i = 0; i < n; ++i) {
        float t = length > 0 ? strip_[i].u / length : static_cast<float>(i) / static_cast<float>(n - 1);
        strip_[i].u = t;
        strip_[i].width = widthCurve_.evaluate(t) * widthMultiplier_;
        strip_[i].color = Color32::from(colorGradient_.evaluate(t));
    }
    Matrix4x4 model = useWorldSpace_ ? Matrix4x4{} : transform()->localToWorldMatrix();
    Matrix4x4 toPoints = useWorldSpace_ ? Matrix4x4{} : model.inverse();
    // Along the transform's Z: the face turned to a camera behind the object looking down its Z.
    StripFacing facing =
        alignment_ == LineAlignment::TransformZ
            ? StripFacing::direction(toPoints.multiplyVector(transform()->transformDirection({0, 0, -1})))
            : StripFacing::camera(view, toPoints);
    buildStrip(mesh_, strip_, closed, facing);
    sink.draw(mesh_, 0, *material, model);
}

}  // namespace engine
