/*
 * Makes sprites from a pixel rectangle of a texture and turns that rectangle into texture
 * coordinates. The create() for a whole texture calls the other one, which clips the rectangle,
 * and the constructor then fits the borders into what is left.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

namespace {

// Both borders of one axis within `length`, shrunk in proportion when together they exceed it.
void fitBorders(float& low, float& high, float length) {
    low = std::max(low, 0.0f);
    high = std::max(high, 0.0f);
    float sum = low + high;
    if (sum > length && sum > 0) {
        // Borders of 30 and 10 in a length of 20 give k = 0.5 and become 15 and 5.
        float k = std::max(length, 0.0f) / sum;
        low *= k;
        high *= k;
    }
}

}  // namespace

// Takes `rect` as given; clipping is done in create(). A pixelsPerUnit of 0 or less becomes 100,
// because sizes in units are found by dividing by it.
Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, Vector4 border)
    : Object(texture ? texture->name() : "Sprite"),
      texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f),
      border_(border) {
    fitBorders(border_.x, border_.z, rect_.width);
    fitBorders(border_.y, border_.w, rect_.height);
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
    Rect clipped{};
    if (texture) {
        float x0 = std::clamp(rect.xMin(), 0.0f, static_cast<float>(texture->width()));
        float y0 = std::clamp(rect.yMin(), 0.0f, static_cast<float>(texture->height()));
        // Clamping from x0 keeps the width from going negative: a rectangle from 300 to 400 on a
        // texture 256 wide ends as 256 to 256, width 0.
        float x1 = std::clamp(rect.xMax(), x0, static_cast<float>(texture->width()));
        float y1 = std::clamp(rect.yMax(), y0, static_cast<float>(texture->height()));
        clipped = {x0, y0, x1 - x0, y1 - y0};
    }
    return std::make_shared<Sprite>(std::move(texture), clipped, pivot, pixelsPerUnit, border);
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, Vector2 pivot) {
    // The size is read before the texture is moved from below.
    Rect whole = texture
                     ? Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}
                     : Rect{};
    return create(std::move(texture), whole, pivot);
}

Vector4 Sprite::outerUv() const {
    // Without a usable size the full range is returned, which avoids dividing by zero. Otherwise
    // pixels 64 to 128 of 256 become 0.25 to 0.5.
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.xMin() / w, rect_.yMin() / h, rect_.xMax() / w, rect_.yMax() / h};
}

}  // namespace engine
