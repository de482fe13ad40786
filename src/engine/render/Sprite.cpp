#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : Object(texture ? texture->name() : "Sprite"),
      texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f) {}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    Rect clipped{};
    if (texture) {
        float x0 = std::clamp(rect.xMin(), 0.0f, static_cast<float>(texture->width()));
        float y0 = std::clamp(rect.yMin(), 0.0f, static_cast<float>(texture->height()));
        float x1 = std::clamp(rect.xMax(), x0, static_cast<float>(texture->width()));
        float y1 = std::clamp(rect.yMax(), y0, static_cast<float>(texture->height()));
        clipped = {x0, y0, x1 - x0, y1 - y0};
    }
    return std::make_shared<Sprite>(std::move(texture), clipped, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, Vector2 pivot) {
    Rect whole = texture
                     ? Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}
                     : Rect{};
    return create(std::move(texture), whole, pivot);
}

Vector4 Sprite::outerUv() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.xMin() / w, rect_.yMin() / h, rect_.xMax() / w, rect_.yMax() / h};
}

}  // namespace engine
