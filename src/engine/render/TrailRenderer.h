#pragma once
// A trail behind a moving object: in the frame's late stage (after everything has moved) it
// records where its object is, once the object has gone at least minVertexDistance from the last
// point, and drops points older than `time`. Drawn as a camera-facing strip in world space from
// the oldest point to the object, its width curve and colour gradient run over the points' age
// (0 at the object, 1 at `time`), so a gradient ending transparent fades the tail out before its
// points go. Not emitting, it records nothing and its points still age away. With autodestruct,
// its object is destroyed once a trail that had points has lost them all.
//
// The points sit in a ring buffer that grows only while the trail lengthens: a trail of steady
// length records and draws without allocating.
#include "engine/base/AnimationCurve.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

class TrailRenderer : public Renderer {
    QM_COMPONENT(TrailRenderer)
public:
    // Seconds a point lives (negative counts as 0).
    float time() const { return time_; }
    void setTime(float seconds);
    float minVertexDistance() const { return minVertexDistance_; }
    void setMinVertexDistance(float d);
    bool emitting() const { return emitting_; }
    void setEmitting(bool on) { emitting_ = on; }
    bool autodestruct() const { return autodestruct_; }
    void setAutodestruct(bool on) { autodestruct_ = on; }

    // Width and colour over the age: as a line renderer's over its length.
    float startWidth() const { return widthCurve_.evaluate(0); }
    void setStartWidth(float w) { widthCurve_ = AnimationCurve::linear(0, w, 1, endWidth()); }
    float endWidth() const { return widthCurve_.evaluate(1); }
    void setEndWidth(float w) { widthCurve_ = AnimationCurve::linear(0, startWidth(), 1, w); }
    const AnimationCurve& widthCurve() const { return widthCurve_; }
    void setWidthCurve(AnimationCurve curve) { widthCurve_ = std::move(curve); }
    float widthMultiplier() const { return widthMultiplier_; }
    void setWidthMultiplier(float m) { widthMultiplier_ = m; }
    Color startColor() const { return colorGradient_.evaluate(0); }
    void setStartColor(Color c) { colorGradient_ = Gradient::twoColors(c, endColor()); }
    Color endColor() const { return colorGradient_.evaluate(1); }
    void setEndColor(Color c) { colorGradient_ = Gradient::twoColors(startColor(), c); }
    const Gradient& colorGradient() const { return colorGradient_; }
    void setColorGradient(Gradient g) { colorGradient_ = std::move(g); }

    // The recorded points, oldest first.
    int positionCount() const { return static_cast<int>(count_); }
    // The origin for an index outside 0..positionCount()-1.
    Vector3 getPosition(int index) const;
    // Drops every point.
    void clear();

    Bounds bounds() const override;
    void render(RenderSink& sink, const RenderView& view) override;

    // The strip as last built, for whoever inspects what is drawn.
    const Mesh& mesh() const { return mesh_; }

protected:
    void lateUpdate() override;
    unsigned frameHooks() const override { return HookLateUpdate; }

private:
    struct Point {
        Vector3 position;
        double time = 0;
    };
    const Point& at(size_t i) const { return ring_[(first_ + i) % ring_.size()]; }
    void push(Point p);
    double now() const;

    float time_ = 5;
    float minVertexDistance_ = 0.1f;
    bool emitting_ = true;
    bool autodestruct_ = false;
    bool hadPoints_ = false;
    AnimationCurve widthCurve_ = AnimationCurve::constant(1);
    float widthMultiplier_ = 1;
    Gradient colorGradient_ = Gradient::constant(Color::white());
    std::vector<Point> ring_;
    size_t first_ = 0, count_ = 0;
    std::vector<StripPoint> strip_;
    Mesh mesh_{"TrailRenderer"};
};

}  // namespace engine
