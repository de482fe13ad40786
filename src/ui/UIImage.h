#pragma once
// An image for overlays such as guide masks, with two additions to the toolkit's image:
// - a hit area: when its object carries a 2-D polygon collider, a pointer hits the image only
//   inside the collider's first path (an even-odd count of strict crossings), so events
//   elsewhere pass through to what lies below;
// - drawn holes: setHollws builds an alpha-only mask of the image's size, opaque but for the
//   rectangles given, and hands it to the image's own material as "_HollowTex", whose shader
//   hides the image where the mask is transparent.
// The two are independent: the hit polygon is set up in the scene, the holes by scripts.
#include "engine/base/Math.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/ui/Image.h"

#include <memory>
#include <span>
#include <vector>

namespace engine {
class Camera;
}

namespace quillmoor {

class UIImage : public engine::Image {
    QM_COMPONENT(UIImage)
public:
    static constexpr const char* kHollowTextureProperty = "_HollowTex";

    // The collider on the same object, looked up once when the component is created.
    engine::ObjectRef<engine::PolygonCollider2D> polygonCollider;

    // Without a polygon collider, the base image's answer; with one, intersect() over its
    // first path, through the camera the image's canvas takes pointer events from.
    bool isRaycastLocationValid(engine::Vector2 screenPoint) const override;
    // The same with the camera given (null: a canvas over the screen).
    bool isRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) const;

    // Whether the screen point, taken into the image's local space (relative to its pivot)
    // through `eventCamera` (null: over the screen), lies inside the polygon `points` (in the
    // object's local space): the segment from it to a far point crosses an odd number of edges.
    bool intersect(engine::Vector2 target, std::span<const engine::Vector2> points,
                   const engine::Camera* eventCamera) const;
    // Whether segment ab properly crosses segment cd: touching an end point or running along
    // the other segment is no crossing.
    static bool intersectLine(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d);

    // Builds a new mask over the image's size (its size delta, truncated) and sets it on the
    // image's own material. Each rectangle is a hole: x and y its centre relative to the
    // image's centre, width and height its size, in the image's units, Y up. Holes reaching
    // past the image are clipped to it; holes outside it, or of negative size, cut nothing.
    // The mask's scale and offset on the material take the sprite's texture coordinates to the
    // mask's, so a shader finds the mask's pixel under each point of a simple image even when
    // its sprite is a part of a larger texture.
    void setHollws(const std::vector<engine::Rect>& hollows);
    // The mask of the last setHollws (null before the first).
    const std::shared_ptr<engine::Texture2D>& hollowTexture() const { return hollowTexture_; }

protected:
    void awake() override;

private:
    // The material the mask goes on: a copy of the image's material made at the first mask (or
    // a new one of the default shader), so that images sharing a material keep theirs.
    engine::Material& ownMaterial();

    std::shared_ptr<engine::Texture2D> hollowTexture_;
    std::shared_ptr<engine::Material> ownMaterial_;
};

}  // namespace quillmoor
