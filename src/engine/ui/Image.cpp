/*
 * Turns a sprite or texture into coloured quads and triangles over the graphic's rectangle.
 * onPopulateMesh picks the drawing by type: plain, sliced and strip-filled pictures end in
 * addRectQuad, tiled ones reach it through addTiles, and sectors are written as a triangle fan.
 * Sliced and tiled drawing share slicesOf, which splits the rectangle and the sprite's texture
 * region into the same nine parts. Setters store a value and mark what must be rebuilt, everything
 * for a new picture and just the vertices for a new shape, so the mesh is made later from the
 * fields as they then stand.
 */
#include "engine/ui/Image.h"

#include "engine/base/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// The texture coordinates at a point of `r`, for a picture whose region `uv` covers `r`.
Vector2 uvAt(Rect r, Vector4 uv, float x, float y) {
    // A rectangle of no size takes the region's start instead of dividing by zero. For a region
    // from 0.5 to 0.9, a point a quarter of the way across gets 0.6.
    const float fx = r.width > 0 ? (x - r.xMin()) / r.width : 0, fy = r.height > 0 ? (y - r.yMin()) / r.height : 0;
    return {uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy};
}

// Covers `area` with tiles of `tileW` x `tileH` showing `uv` each, the last row and column cut
// (with their texture coordinates); a size of 0 or less stretches one tile along that axis.
void addTiles(VertexHelper& vh, Rect area, Vector4 uv, float tileW, float tileH, Color32 c) {
    // Written as a negated test so that NaN sizes are refused as well. An infinite size with a
    // stretched tile would give inf / inf below, and casting that to int is undefined.
    if (!(area.width > 0 && area.height > 0) || !std::isfinite(area.width) || !std::isfinite(area.height)) return;
    if (!(tileW > 0)) tileW = area.width;
    if (!(tileH > 0)) tileH = area.height;
    // Counted, not stepped: far from the origin a step could be lost in the rounding.
    const int nx = static_cast<int>(std::min(std::ceil(area.width / tileW), float{Image::kMaxTiles}));
    // The limit is applied while the count is still a float, since casting a float beyond int's
    // range is undefined. A height of 250 with tiles of 100 gives 3 rows.
    const int ny = static_cast<int>(std::min(std::ceil(area.height / tileH), float{Image::kMaxTiles}));
    for (int j = 0; j < ny; ++j) {
        const float y = area.yMin() + static_cast<float>(j) * tileH, y1 = std::min(y + tileH, area.yMax());
        // The last row shows as much of the picture as fits: with 50 left of a tile of 100, the
        // texture coordinates stop halfway instead of squeezing the whole tile in.
        const float v1 = uv.y + (uv.w - uv.y) * ((y1 - y) / tileH);
        for (int i = 0; i < nx; ++i) {
            const float x = area.xMin() + static_cast<float>(i) * tileW, x1 = std::min(x + tileW, area.xMax());
            const float u1 = uv.x + (uv.z - uv.x) * ((x1 - x) / tileW);
            addRectQuad(vh, Rect{x, y, x1 - x, y1 - y}, c, {uv.x, uv.y, u1, v1});
        }
    }
}

}  // namespace

void addRectQuad(VertexHelper& vh, Rect r, Color32 c, Vector4 uv) {
    const UIVertex quad[4] = {{{r.xMin(), r.yMin(), 0}, c, {uv.x, uv.y}},
                              {{r.xMin(), r.yMax(), 0}, c, {uv.x, uv.w}},
                              {{r.xMax(), r.yMax(), 0}, c, {uv.z, uv.w}},
                              {{r.xMax(), r.yMin(), 0}, c, {uv.z, uv.y}}};
    vh.addUIVertexQuad(quad);
}

Image::SpriteLoader& Image::spriteLoader() {
    // Built at the first call and shared by all images. The caller gets a reference, so assigning
    // to it replaces the loader for later names.
    static SpriteLoader loader = [](const std::string& name) -> std::shared_ptr<Sprite> {
        auto texture = Texture2D::loadFromFile(name);
        return texture ? Sprite::create(std::move(texture)) : nullptr;
    };
    return loader;
}

void Image::setSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    // A sprite set directly has no template name, so an older name must not stay behind.
    spriteName_.clear();
    setAllDirty();
}

void Image::setSpriteName(std::string name) {
    // An empty name removes the sprite without asking the loader.
    auto sprite = name.empty() ? nullptr : spriteLoader()(name);
    setSprite(std::move(sprite));
    // Stored after setSprite(), which clears the name. It is kept even if the loader returned no
    // sprite.
    spriteName_ = std::move(name);
}

std::shared_ptr<Texture2D> Image::mainTexture() const {
    if (sprite_ && sprite_->texture()) return sprite_->texture();
    return Graphic::mainTexture();
}

Vector2 Image::preferredSize() const {
    if (!sprite_) return {0, 0};
    Canvas* c = canvas();
    // Without a canvas, 100 reference pixels per unit are assumed. With a sprite of 50 pixels per
    // unit that makes 2 units per pixel, so a sprite 64 pixels wide prefers 128.
    float unitsPerPixel = (c ? c->referencePixelsPerUnit() : 100.0f) / sprite_->pixelsPerUnit();
    return {sprite_->rect().width * unitsPerPixel, sprite_->rect().height * unitsPerPixel};
}

void Image::setNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite_ || !rt) return;
    Vector2 size = preferredSize();
    // The anchors are brought together first, so that the size delta alone gives the size and the
    // parent's size has no part in it.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta(size);
    setAllDirty();
}

void Image::setType(Type type) {
    // An enum class can hold a number that names none of its entries, so the underlying value is
    // checked. A refused type leaves the old one and marks nothing dirty.
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > static_cast<int>(Type::Filled)) {
        log::error("Image '{}': no image type {}", gameObject() ? gameObject()->name() : std::string(),
                   static_cast<int>(type));
        return;
    }
    type_ = type;
    setVerticesDirty();
}

void Image::setFillMethod(FillMethod method) {
    // An unchecked number would pass the strip and Radial360 tests in addFilled() and be drawn as
    // Radial180.
    if (static_cast<int>(method) < 0 || static_cast<int>(method) > static_cast<int>(FillMethod::Radial360)) {
        log::error("Image '{}': no fill method {}", gameObject() ? gameObject()->name() : std::string(),
                   static_cast<int>(method));
        return;
    }
    fillMethod_ = method;
    setVerticesDirty();
}

void Image::setFillOrigin(int origin) {
    // addFilled() uses the origin as an index into tables of four, so this clamp is what keeps
    // those reads in bounds.
    fillOrigin_ = std::clamp(origin, 0, 3);
    setVerticesDirty();
}

void Image::setFillAmount(float amount) {
    // std::clamp would let NaN through, because comparisons with it are false. Here the false
    // comparison picks 0.
    fillAmount_ = amount > 0 ? std::min(amount, 1.0f) : 0;
    setVerticesDirty();
}

void Image::setFillClockwise(bool clockwise) {
    fillClockwise_ = clockwise;
    setVerticesDirty();
}

void Image::setFillCenter(bool fill) {
    fillCenter_ = fill;
    setVerticesDirty();
}

bool Image::hasBorder() const {
    if (!sprite_) return false;
    // The border holds left, bottom, right and top in that order; one positive side is enough.
    const Vector4 b = sprite_->border();
    return b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0;
}

// Needs a sprite, which is dereferenced without a test: callers check for one first.
float Image::unitsPerPixel() const {
    Canvas* c = canvas();
    return (c ? c->referencePixelsPerUnit() : 100.0f) / sprite_->pixelsPerUnit();
}

void Image::onPopulateMesh(VertexHelper& vh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Color32 c = Color32::from(color());
    const Vector4 uv = sprite_ ? sprite_->outerUv() : Vector4{0, 0, 1, 1};
    switch (type_) {
        case Type::Sliced:
            if (hasBorder()) return addSliced(vh, r, c);
            break;
        case Type::Tiled:
            // slicesOf() reads the texture's size, so without a texture the rectangle is drawn as
            // one quad.
            if (sprite_ && sprite_->texture()) return addTiled(vh, r, c);
            break;
        case Type::Filled: return addFilled(vh, r, c, uv);
        case Type::Simple: break;
    }
    addRectQuad(vh, r, c, uv);
}

namespace {

// The edges of the nine parts of a sliced or tiled picture: positions of `r` and texture
// coordinates of the sprite, left to right and bottom to top.
struct Slices {
    // Part i runs from entry i to entry i + 1, so entries 1 and 2 bound the middle.
    std::array<float, 4> x, y, u, v;
};

Slices slicesOf(const Sprite& sprite, Rect r, float unitsPerPixel) {
    const Vector4 border = sprite.border();
    float left = border.x * unitsPerPixel, bottom = border.y * unitsPerPixel;
    float right = border.z * unitsPerPixel, top = border.w * unitsPerPixel;
    // Borders wider than the rectangle shrink together to fit it.
    if (left + right > r.width && left + right > 0) {
        // With 30 on the left and 10 on the right in a width of 20, k is 0.5: the borders become
        // 15 and 5 and the middle vanishes. The max keeps a negative width from turning the
        // borders inside out.
        const float k = std::max(r.width, 0.0f) / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        const float k = std::max(r.height, 0.0f) / (bottom + top);
        bottom *= k, top *= k;
    }
    const Vector4 outer = sprite.outerUv();
    const auto& t = *sprite.texture();
    // At least 1, because the borders are divided by these to become texture coordinates: 8 pixels
    // of a texture 64 wide are 0.125.
    const float tw = static_cast<float>(std::max(t.width(), 1)), th = static_cast<float>(std::max(t.height(), 1));
    // The positions use the shrunk borders but the texture coordinates the full ones, so a
    // squeezed border still shows its whole picture.
    return {{r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()},
            {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()},
            {outer.x, outer.x + border.x / tw, outer.z - border.z / tw, outer.z},
            {outer.y, outer.y + border.y / th, outer.w - border.w / th, outer.w}};
}

}  // namespace

void Image::addSliced(VertexHelper& vh, Rect r, Color32 c) const {
    const Slices s = slicesOf(*sprite_, r, unitsPerPixel());
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter_) continue;
            const Rect part{s.x[i], s.y[j], s.x[i + 1] - s.x[i], s.y[j + 1] - s.y[j]};
            // Parts are empty where the sprite has no border on that side, or where the borders
            // took up the whole length.
            if (part.width > 0 && part.height > 0) addRectQuad(vh, part, c, {s.u[i], s.v[j], s.u[i + 1], s.v[j + 1]});
        }
}

void Image::addTiled(VertexHelper& vh, Rect r, Color32 c) const {
    const float upp = unitsPerPixel();
    const Slices s = slicesOf(*sprite_, r, upp);
    const Vector4 border = sprite_->border();
    // One tile is the sprite without its borders: 64 pixels with 8 on each side give 48, times the
    // units per pixel.
    float tileW = (sprite_->rect().width - border.x - border.z) * upp;
    float tileH = (sprite_->rect().height - border.y - border.w) * upp;
    // A middle of no size stretches; too many tiles grow until they fit the limit.
    const float innerW = s.x[2] - s.x[1], innerH = s.y[2] - s.y[1];
    if (tileW > 0 && tileH > 0) {
        // Reads tileW and tileH by reference, so each call counts with the sizes as grown so far.
        auto tiles = [&] { return std::ceil(innerW / tileW) * std::ceil(innerH / tileH); };
        if (tiles() > kMaxTiles) {
            // The count falls with the square of the side, hence the root: 64000 tiles are four
            // times the limit, so both sides double. Growing both alike keeps the tile's
            // proportions.
            const auto grow = static_cast<float>(std::sqrt(tiles() / kMaxTiles));
            tileW *= grow, tileH *= grow;
            while (tiles() > kMaxTiles) tileW *= 1.01f, tileH *= 1.01f;  // the cut last ones count too
        }
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter_) continue;
            const Rect part{s.x[i], s.y[j], s.x[i + 1] - s.x[i], s.y[j + 1] - s.y[j]};
            // Corners once; the edges repeat along their length, the middle both ways.
            addTiles(vh, part, {s.u[i], s.v[j], s.u[i + 1], s.v[j + 1]}, i == 1 ? tileW : 0, j == 1 ? tileH : 0, c);
        }
}

void Image::addFilled(VertexHelper& vh, Rect r, Color32 c, Vector4 uv) const {
    if (fillAmount_ <= 0) return;
    // A full picture is one quad whatever the method, so the code below handles amounts strictly
    // between 0 and 1.
    if (fillAmount_ >= 1) return addRectQuad(vh, r, c, uv);
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        const bool across = fillMethod_ == FillMethod::Horizontal;
        const bool fromStart = fillOrigin_ == 0;
        Rect part = r;
        if (across) {
            part.width = r.width * fillAmount_;
            // Grows from the far edge: at amount 0.25 a width of 200 shows its last 50 units.
            if (!fromStart) part.x = r.xMax() - part.width;
        } else {
            part.height = r.height * fillAmount_;
            if (!fromStart) part.y = r.yMax() - part.height;
        }
        // The texture coordinates are taken at the strip's own corners, so the picture is
        // uncovered and not squeezed into the strip.
        const Vector2 lo = uvAt(r, uv, part.xMin(), part.yMin()), hi = uvAt(r, uv, part.xMax(), part.yMax());
        return addRectQuad(vh, part, c, {lo.x, lo.y, hi.x, hi.y});
    }
    // A sector about `centre`, from angle `from` to `to` (degrees, counter-clockwise, 0 along +X):
    // the centre, where the two rays leave the rectangle and the corners between, as a fan.
    Vector2 centre;
    float start = 0, sweep = 0;
    if (fillMethod_ == FillMethod::Radial360) {
        centre = {r.xMin() + r.width * 0.5f, r.yMin() + r.height * 0.5f};
        // The angles that point down, right, up and left, indexed by the origin.
        constexpr float kToward[4] = {270, 0, 90, 180};
        start = kToward[fillOrigin_];
        sweep = 360;
    } else {
        // The sector's side at the origin's lowest angle: the corner's or edge's inner half plane.
        constexpr float kLowest[4] = {0, 270, 180, 90};
        const bool corner = fillMethod_ == FillMethod::Radial90;
        const float cx[4] = {r.xMin(), r.xMin(), r.xMax(), r.xMax()};
        const float cy[4] = {r.yMin(), r.yMax(), r.yMax(), r.yMin()};
        const Vector2 edgeMiddle[4] = {{r.xMin() + r.width * 0.5f, r.yMin()},
                                       {r.xMin(), r.yMin() + r.height * 0.5f},
                                       {r.xMin() + r.width * 0.5f, r.yMax()},
                                       {r.xMax(), r.yMin() + r.height * 0.5f}};
        centre = corner ? Vector2{cx[fillOrigin_], cy[fillOrigin_]} : edgeMiddle[fillOrigin_];
        sweep = corner ? 90 : 180;
        // Clockwise starts at the sector's highest angle and runs down. For Radial90 at the
        // bottom-left with amount 0.5, clockwise covers 45 to 90 degrees and counter-clockwise 0
        // to 45.
        start = fillClockwise_ ? kLowest[fillOrigin_] + sweep : kLowest[fillOrigin_];
    }
    const float amount = sweep * fillAmount_;
    // Whichever way the fill turns, `from` is the lower angle, so the outline below is built in
    // one direction.
    const float from = fillClockwise_ ? start - amount : start, to = from + amount;
    // Finds where a ray leaves the rectangle: the nearest of the sides it heads for. From the
    // centre of a 200 by 100 rectangle at 45 degrees, the right side is 141.4 away and the top
    // 70.7, so the point lies 50 right of and 50 above the centre.
    auto edgePoint = [&](float degrees) {
        const float a = degrees * kPi / 180;
        const float dx = std::cos(a), dy = std::sin(a);
        float t = 1e30f;
        // The margin of 1e-6 drops sides the ray runs along. The cosine of 90 degrees comes out
        // slightly off zero, and for a centre on that very side the distance would be 0, pulling
        // the point back onto the centre.
        if (dx > 1e-6f) t = std::min(t, (r.xMax() - centre.x) / dx);
        if (dx < -1e-6f) t = std::min(t, (r.xMin() - centre.x) / dx);
        if (dy > 1e-6f) t = std::min(t, (r.yMax() - centre.y) / dy);
        if (dy < -1e-6f) t = std::min(t, (r.yMin() - centre.y) / dy);
        return Vector2{centre.x + dx * t, centre.y + dy * t};
    };
    std::array<Vector2, 7> outline;  // the two ray ends and at most four corners between
    size_t n = 0;
    outline[n++] = edgePoint(from);
    std::array<std::pair<float, Vector2>, 4> corners{};
    size_t cornerCount = 0;
    for (Vector2 k : {Vector2{r.xMin(), r.yMin()}, Vector2{r.xMax(), r.yMin()}, Vector2{r.xMax(), r.yMax()},
                      Vector2{r.xMin(), r.yMax()}}) {
        // With Radial90 one corner is the centre itself and has no direction from it.
        if (std::fabs(k.x - centre.x) < 1e-6f && std::fabs(k.y - centre.y) < 1e-6f) continue;
        // The angle is then brought above `from` by at most a full turn, so comparing with `to` is
        // enough. With `from` at 270, a corner at -45 becomes 315. A corner lying exactly on
        // either ray drops out, as edgePoint() already supplies it.
        float a = std::atan2(k.y - centre.y, k.x - centre.x) * 180 / kPi;
        while (a <= from) a += 360;
        while (a > from + 360) a -= 360;
        if (a < to) {
            // In order of angle as they come (four at most).
            size_t at = cornerCount++;
            for (; at > 0 && corners[at - 1].first > a; --at) corners[at] = corners[at - 1];
            corners[at] = {a, k};
        }
    }
    for (size_t i = 0; i < cornerCount; ++i) outline[n++] = corners[i].second;
    outline[n++] = edgePoint(to);
    // The helper may already hold vertices, so the triangles count from here: the centre is
    // `first` and the outline follows it.
    const int first = vh.currentVertCount();
    const Vector2 cuv = uvAt(r, uv, centre.x, centre.y);
    vh.addVert({centre.x, centre.y, 0}, c, cuv);
    for (size_t i = 0; i < n; ++i)
        vh.addVert({outline[i].x, outline[i].y, 0}, c, uvAt(r, uv, outline[i].x, outline[i].y));
    for (size_t i = 0; i + 1 < n; ++i)
        vh.addTriangle(first, first + 1 + static_cast<int>(i), first + 2 + static_cast<int>(i));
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
    // In texture pixels, without the canvas scaling that Image applies: half the width of a 256
    // pixel texture gives 128.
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
