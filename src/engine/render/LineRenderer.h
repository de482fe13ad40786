#pragma once
// A line through a list of points drawn as a flat strip: its width and colour run along the
// line (start and end values, or a width curve and a colour gradient over the fraction of its
// length), its corners are mitred so that straight joins keep the width, and it either turns its
// face to the camera drawing it or lies across the transform's Z axis. Points are in world space
// by default, or in the object's space. A loop joins the last point back to the first.
//
// The strip is rebuilt in place for each camera that draws it (camera-facing geometry), into
// buffers that keep their size: drawing the same number of points again allocates nothing.
#include "engine/base/AnimationCurve.h"
#include "engine/render/Renderer.h"

#include <span>
#include <vector>

namespace engine {

enum class LineAlignment { View, TransformZ };

// One point of a strip: where, how wide, its colour and its texture coordinate along the strip.
struct StripPoint {
    Vector3 position;
    float width = 1;
    Color32 color{255, 255, 255, 255};
    float u = 0;
};

// Which way a strip's face turns: to the camera drawing it, or to a fixed direction.
struct StripFacing {
    // To `view`'s camera; `toPoints` carries world space into the points' space. Points see a
    // perspective camera from its position and an orthographic one along its view direction.
    static StripFacing camera(const RenderView& view, const Matrix4x4& toPoints);
    // To a viewer in direction `towardsViewer` from every point.
    static StripFacing direction(Vector3 towardsViewer);

    bool facesEye = false;
    Vector3 eye;            // when facesEye
    Vector3 towardsViewer;  // otherwise
};

// Builds the strip through `points` into sub-mesh 0 of `mesh` (two vertices a point, two
// triangles a segment, wound clockwise as the viewer sees them, v = 0 on one side and 1 on the
// other), reusing the mesh's storage. `closed`: the last point repeats the first, and the join
// there is mitred too. Fewer than two points leave the mesh without triangles.
void buildStrip(Mesh& mesh, std::span<const StripPoint> points, bool closed, const StripFacing& facing);

class LineRenderer : public Renderer {
    QM_COMPONENT(LineRenderer)
public:
    // The points, in world or object space (useWorldSpace).
    const std::vector<Vector3>& positions() const { return positions_; }
    void setPositions(std::vector<Vector3> positions);
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops the last ones (negative counts as 0).
    void setPositionCount(int count);
    // False, and nothing changes, for an index outside 0..positionCount()-1.
    bool setPosition(int index, Vector3 position);
    // The origin for an index outside the points.
    Vector3 getPosition(int index) const;

    bool useWorldSpace() const { return useWorldSpace_; }
    void setUseWorldSpace(bool on) { useWorldSpace_ = on; }
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    LineAlignment alignment() const { return alignment_; }
    // An unknown value is refused with an error line.
    void setAlignment(LineAlignment a);

    // Width: the width curve over the fraction of the line's length, times the multiplier.
    // Setting the start or end width makes the curve the straight one between the two.
    float startWidth() const;
    void setStartWidth(float w);
    float endWidth() const;
    void setEndWidth(float w);
    const AnimationCurve& widthCurve() const { return widthCurve_; }
    void setWidthCurve(AnimationCurve curve) { widthCurve_ = std::move(curve); }
    float widthMultiplier() const { return widthMultiplier_; }
    void setWidthMultiplier(float m) { widthMultiplier_ = m; }
    // Colour: the gradient over the fraction of the line's length. Setting the start or end
    // colour makes the gradient the one between the two.
    Color startColor() const { return colorGradient_.evaluate(0); }
    void setStartColor(Color c) { colorGradient_ = Gradient::twoColors(c, endColor()); }
    Color endColor() const { return colorGradient_.evaluate(1); }
    void setEndColor(Color c) { colorGradient_ = Gradient::twoColors(startColor(), c); }
    const Gradient& colorGradient() const { return colorGradient_; }
    void setColorGradient(Gradient g) { colorGradient_ = std::move(g); }

    Bounds bounds() const override;
    void render(RenderSink& sink, const RenderView& view) override;

    // The strip as last built, for whoever inspects what is drawn.
    const Mesh& mesh() const { return mesh_; }

private:
    std::vector<Vector3> positions_;
    bool useWorldSpace_ = true;
    bool loop_ = false;
    LineAlignment alignment_ = LineAlignment::View;
    AnimationCurve widthCurve_ = AnimationCurve::constant(1);
    float widthMultiplier_ = 1;
    Gradient colorGradient_ = Gradient::constant(Color::white());
    std::vector<StripPoint> strip_;
    Mesh mesh_{"LineRenderer"};
};

}  // namespace engine
