#include "engine/ui/Image.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void addRectQuad(VertexHelper& vh, Rect r, Color32 c, Vector4 uv) {
    const UIVertex quad[4] = {{{r.xMin(), r.yMin(), 0}, c, {uv.x, uv.y}},
                              {{r.xMin(), r.yMax(), 0}, c, {uv.x, uv.w}},
                              {{r.xMax(), r.yMax(), 0}, c, {uv.z, uv.w}},
                              {{r.xMax(), r.yMin(), 0}, c, {uv.z, uv.y}}};
    vh.addUIVertexQuad(quad);
}

Image::SpriteLoader& Image::spriteLoader() {
    static SpriteLoader loader = [](const std::string& name) -> std::shared_ptr<Sprite> {
        auto texture = Texture2D::loadFromFile(name);
        return texture ? Sprite::create(std::move(texture)) : nullptr;
    };
    return loader;
}

void Image::setSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    spriteName_.clear();
    setAllDirty();
}

void Image::setSpriteName(std::string name) {
    auto sprite = name.empty() ? nullptr : spriteLoader()(name);
    setSprite(std::move(sprite));
    spriteName_ = std::move(name);
}

std::shared_ptr<Texture2D> Image::mainTexture() const {
    if (sprite_ && sprite_->texture()) return sprite_->texture();
    return Graphic::mainTexture();
}

Vector2 Image::preferredSize() const {
    if (!sprite_) return {0, 0};
    Canvas* c = canvas();
    float unitsPerPixel = (c ? c->referencePixelsPerUnit() : 100.0f) / sprite_->pixelsPerUnit();
    return {sprite_->rect().width * unitsPerPixel, sprite_->rect().height * unitsPerPixel};
}

void Image::setNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite_ || !rt) return;
    Vector2 size = preferredSize();
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta(size);
    setAllDirty();
}

void Image::onPopulateMesh(VertexHelper& vh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    addRectQuad(vh, rt->rect(), Color32::from(color()), sprite_ ? sprite_->outerUv() : Vector4{0, 0, 1, 1});
}

void RawImage::setTexture(std::shared_ptr<Texture2D> t) {
    texture_ = std::move(t);
    setAllDirty();
}

void RawImage::setUvRect(Rect r) {
    uvRect_ = r;
    setVerticesDirty();
}

std::shared_ptr<Texture2D> RawImage::mainTexture() const {
    return texture_ ? texture_ : Graphic::mainTexture();
}

Vector2 RawImage::preferredSize() const {
    if (!texture_) return {0, 0};
    return {texture_->width() * uvRect_.width, texture_->height() * uvRect_.height};
}

void RawImage::setNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture_ || !rt) return;
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta(preferredSize());
}

void RawImage::onPopulateMesh(VertexHelper& vh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    addRectQuad(vh, rt->rect(), Color32::from(color()),
                {uvRect_.xMin(), uvRect_.yMin(), uvRect_.xMax(), uvRect_.yMax()});
}

}  // namespace engine
