/*
 * Answers pointer hits against a polygon and paints rectangular holes into a mask texture. For a
 * hit, the screen point is taken into the image's local space, then a segment from a far point is
 * tested against each polygon edge. For holes, setHollws checks the size, fills an opaque mask,
 * clears the blocks and puts the result on a material owned by this image. The two paths share no
 * state.
 */
#include "ui/UIImage.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace quillmoor {
namespace {

// The sign tells on which side of u the vector v lies: (1,0) with (0,1) gives 1, swapped gives -1,
// and parallel vectors give 0.
float cross(engine::Vector2 u, engine::Vector2 v) { return u.x * v.y - u.y * v.x; }

// The point of the rectangle's plane (z = 0 in its local space) that the camera's ray through
// the screen point meets; false when the ray runs along the plane.
bool screenToLocalThrough(const engine::Camera& camera, const engine::RectTransform& rt, engine::Vector2 screen,
                          engine::Vector2& local) {
    bool invertible = false;
    const engine::Matrix4x4 toLocal = rt.localToWorldMatrix().inverse(&invertible);
    // A transform squashed flat, such as one with a zero scale, has no inverse, and the point then
    // counts as a miss.
    if (!invertible) return false;
    const engine::Ray ray = camera.screenPointToRay({screen.x, screen.y, 0});
    const engine::Vector3 origin = toLocal.multiplyPoint(ray.origin);
    // Transforming a second point and subtracting cancels the translation, which leaves the ray's
    // direction in local space.
    const engine::Vector3 ahead = toLocal.multiplyPoint(ray.origin + ray.direction);
    const engine::Vector3 direction = ahead - origin;
    if (std::fabs(direction.z) < 1e-6f) return false;
    // Solves origin.z + t * direction.z = 0: from z -10 with direction 2, t is 5.
    const float t = -origin.z / direction.z;
    local = {origin.x + direction.x * t, origin.y + direction.y * t};
    return true;
}

}  // namespace

void UIImage::awake() {
    polygonCollider =
        engine::ObjectRef<engine::PolygonCollider2D>(gameObject()->getComponent<engine::PolygonCollider2D>());
}

bool UIImage::isRaycastLocationValid(engine::Vector2 screenPoint) const {
    engine::Canvas* c = canvas();
    if (c) c = c->rootCanvas();
    // The root canvas decides: its camera is used just when it is drawn in the scene, otherwise
    // null selects the plain screen conversion.
    return isRaycastLocationValid(screenPoint, c && c->drawnInScene() ? c->eventCamera() : nullptr);
}

bool UIImage::isRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) const {
    const engine::PolygonCollider2D* collider = polygonCollider.get();
    if (!collider) return Image::isRaycastLocationValid(screenPoint);
    return intersect(screenPoint, collider->points(), eventCamera);
}

bool UIImage::intersect(engine::Vector2 target, std::span<const engine::Vector2> points,
                        const engine::Camera* eventCamera) const {
    const engine::RectTransform* rt = rectTransform();
    if (!rt) return false;
    engine::Vector2 p;
    const bool onPlane = eventCamera ? screenToLocalThrough(*eventCamera, *rt, target, p)
                                     : engine::screenPointToLocalPointInRectangle(*rt, target, p);
    if (!onPlane) return false;
    // The far point has to lie outside the polygon, so points are expected well within 10000 local
    // units. For a square from -50 to 50, the segment to (10,0) crosses the bottom edge alone, so
    // the point is inside; the one to (100,0) crosses the bottom and right edges, so it is
    // outside.
    const engine::Vector2 far{-10000, -10000};
    size_t crossings = 0;
    // The modulo joins the last point to the first. Fewer than three points contain nothing: two
    // give the same edge twice, an even count.
    for (size_t k = 0; k < points.size(); ++k)
        if (intersectLine(far, p, points[k], points[(k + 1) % points.size()])) ++crossings;
    return crossings % 2 == 1;
}

bool UIImage::intersectLine(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d) {
    // d1 and d2 place a and b relative to cd, d3 and d4 place c and d relative to ab; both pairs
    // need opposite signs. For a (0,0), b (2,2), c (0,2), d (2,0) they are -4, 4, 4, -4: a
    // crossing.
    const float d1 = cross(c - a, d - a), d2 = cross(c - b, d - b);
    const float d3 = cross(a - c, b - c), d4 = cross(a - d, b - d);
    return d1 * d2 < 0 && d3 * d4 < 0;
}

engine::Material& UIImage::ownMaterial() {
    // Also true when another material was set on the image since the last mask; that one is then
    // copied in turn. Otherwise the existing copy is reused.
    if (!ownMaterial_ || material() != ownMaterial_) {
        ownMaterial_ = material() ? material()->clone() : std::make_shared<engine::Material>();
        setMaterial(ownMaterial_);
    }
    return *ownMaterial_;
}

void UIImage::setHollws(const std::vector<engine::Rect>& hollows) {
    const engine::RectTransform* rt = rectTransform();
    if (!rt) {
        engine::log::error("UIImage.setHollws on '{}': the image has no rect transform", gameObject()->name());
        return;
    }
    const engine::Vector2 size = rt->sizeDelta();
    const auto limits = engine::Texture2D::decodeLimits();
    // The size is tested before truncation: a size that is no number, or one too large for an
    // int, is refused too.
    if (!(size.x >= 1 && size.y >= 1 && size.x <= static_cast<float>(limits.maxWidth) &&
          size.y <= static_cast<float>(limits.maxHeight))) {
        engine::log::error("UIImage.setHollws on '{}': no mask for an image of size {} x {} (1 to {} x {})",
                           gameObject()->name(), size.x, size.y, limits.maxWidth, limits.maxHeight);
        // A refused size leaves the previous mask and material in place.
        return;
    }
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    auto mask = std::make_shared<engine::Texture2D>(w, h, engine::Texture2D::Format::Alpha8, "HollowMask");
    mask->setWrapMode(engine::TextureWrapMode::Clamp);
    mask->fill({0, 0, 0, 255});
    // Moves the origin from the image's centre to the mask's corner. In a 200 x 100 mask, a 40 x
    // 20 hole centred at (50,0) spans x 130 to 170 and y 40 to 60.
    const float halfW = static_cast<float>(w / 2), halfH = static_cast<float>(h / 2);
    for (const engine::Rect& r : hollows) {
        const float xmin = std::max(r.x - r.width * 0.5f + halfW, 0.0f);
        const float ymin = std::max(r.y - r.height * 0.5f + halfH, 0.0f);
        const float xmax = std::min(r.x + r.width * 0.5f + halfW, static_cast<float>(w));
        const float ymax = std::min(r.y + r.height * 0.5f + halfH, static_cast<float>(h));
        // A hole outside the image, of negative size or made of no numbers leaves no block.
        if (!(xmax > xmin && ymax > ymin)) continue;
        const int x = static_cast<int>(xmin), y = static_cast<int>(ymin);
        // Start and size are truncated separately: 10.6 to 13.4 clears 2 pixels from 10, and a
        // hole less than a pixel wide clears none.
        const int bw = std::min(static_cast<int>(xmax - xmin), w - x),
                  bh = std::min(static_cast<int>(ymax - ymin), h - y);
        if (bw > 0 && bh > 0) mask->setPixels(x, y, bw, bh, {0, 0, 0, 0});
    }
    mask->apply();
    hollowTexture_ = mask;
    engine::Material& material = ownMaterial();
    material.setTexture(kHollowTextureProperty, std::move(mask));
    // The mask covers the image's rectangle, whose corners have the sprite's outer texture
    // coordinates: its scale and offset take those to 0..1 (a shader reads "_HollowTex_ST").
    const engine::Vector4 uv = sprite() ? sprite()->outerUv() : engine::Vector4{0, 0, 1, 1};
    // An empty or reversed range is skipped, which also avoids dividing by zero. For corners
    // (0.25, 0.5) and (0.75, 1) the scale is (2, 2) and the offset (-0.5, -1), so u 0.25 becomes 0
    // and 0.75 becomes 1.
    if (uv.z > uv.x && uv.w > uv.y) {
        const engine::Vector2 scale{1 / (uv.z - uv.x), 1 / (uv.w - uv.y)};
        material.setTextureScale(kHollowTextureProperty, scale);
        material.setTextureOffset(kHollowTextureProperty, {-uv.x * scale.x, -uv.y * scale.y});
    }
    setMaterialDirty();
}

}  // namespace quillmoor
