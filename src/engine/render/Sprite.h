#pragma once
// A rectangle of a texture drawn as one picture: its pixel rectangle (origin bottom-left), its
// pivot as a fraction of that rectangle, pixels per unit, and the borders that keep their size
// when the picture is drawn sliced (stretched in the middle only).
#include "engine/base/Math.h"
#include "engine/render/Texture2D.h"

#include <memory>

namespace engine {

class Sprite : public Object {
public:
    // `rect` is clipped to the texture; a null texture gives an empty sprite. `border` is in
    // pixels: (left, bottom, right, top); negative values count as 0, and each pair is scaled
    // down to fit the rectangle.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          Vector4 border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture, Vector2 pivot = {0.5f, 0.5f});

    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, Vector4 border = {});

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Pixels from each edge that keep their size when drawn sliced: (left, bottom, right, top).
    Vector4 border() const { return border_; }
    // Texture coordinates of the rectangle: (uMin, vMin, uMax, vMax).
    Vector4 outerUv() const;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    Vector4 border_;
};

}  // namespace engine
