/*
 * Draws a sprite as a small grid of vertices, 2 by 2 when simple and 4 by 4 when sliced. Setters
 * that alter the grid mark it dirty and render() rebuilds it just before drawing, so several
 * changes between frames cost one rebuild. The transform is passed along with the draw, so moving
 * the object rebuilds nothing. bounds() works from localRect() directly and is right even while
 * the grid is out of date.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace engine {

SpriteRenderer::SpriteRenderer() { setSharedMaterial(defaultMaterial()); }

const std::shared_ptr<Material>& SpriteRenderer::defaultMaterial() {
    static const std::shared_ptr<Material> material = std::make_shared<Material>("Sprites/Default");
    return material;
}

// Returned by reference so that a program can put its own loader in place of the default.
SpriteRenderer::SpriteLoader& SpriteRenderer::spriteLoader() {
    static SpriteLoader loader = [](const std::string& name) -> std::shared_ptr<Sprite> {
        auto texture = Texture2D::loadFromFile(name);
        // An image that does not load gives a null sprite, and the renderer then draws nothing.
        return texture ? Sprite::create(std::move(texture)) : nullptr;
    };
    return loader;
}

void SpriteRenderer::setSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    spriteName_.clear();
    dirty_ = true;
}

void SpriteRenderer::setSpriteName(std::string name) {
    setSprite(name.empty() ? nullptr : spriteLoader()(name));
    // Stored last, because setSprite() clears the name.
    spriteName_ = std::move(name);
}

// Each setter returns early on an equal value, so setting the same colour or flip every frame does
// not rebuild the grid.
#define QM_SPRITE_SETTER(Name, Type, Field) \
    void SpriteRenderer::Name(Type v) {     \
        if (Field == v) return;             \
        Field = v;                          \
        dirty_ = true;                      \
    }
QM_SPRITE_SETTER(setColor, Color, color_)
QM_SPRITE_SETTER(setFlipX, bool, flipX_)
QM_SPRITE_SETTER(setFlipY, bool, flipY_)
#undef QM_SPRITE_SETTER

void SpriteRenderer::setDrawMode(SpriteDrawMode mode) {
    // A number cast to the enum can hold a value outside it, so the mode is checked and the old
    // one kept on failure.
    if (mode != SpriteDrawMode::Simple && mode != SpriteDrawMode::Sliced) {
        log::error("SpriteRenderer on {}: no draw mode {}", gameObject()->name(), static_cast<int>(mode));
        return;
    }
    if (mode == drawMode_) return;
    drawMode_ = mode;
    dirty_ = true;
}

Vector2 SpriteRenderer::size() const {
    // A simple sprite takes its size from its pixels: 200 by 100 at 100 pixels per unit is 2 by 1.
    // Without a sprite the stored size is returned.
    if (drawMode_ == SpriteDrawMode::Sliced || !sprite_) return size_;
    float ppu = sprite_->pixelsPerUnit();
    return {sprite_->rect().width / ppu, sprite_->rect().height / ppu};
}

// The size is stored in simple mode too, and takes effect once the mode is sliced.
void SpriteRenderer::setSize(Vector2 size) {
    size = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
    if (size == size_) return;
    size_ = size;
    dirty_ = true;
}

Rect SpriteRenderer::localRect() const {
    if (!sprite_) return {};
    Vector2 s = size();
    Vector2 pivot = sprite_->pivot();
    // Puts the pivot at the origin: a 2 by 1 quad with pivot (0.5, 0.5) starts at (-1, -0.5).
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Bounds SpriteRenderer::bounds() const {
    Rect r = localRect();
    // Flipping mirrors about the pivot, the object's origin.
    float x0 = flipX_ ? -r.xMax() : r.xMin(), x1 = flipX_ ? -r.xMin() : r.xMax();
    // Mirroring swaps the two edges as well as their signs, so the lower one stays first: 0 to 2
    // becomes -2 to 0.
    float y0 = flipY_ ? -r.yMax() : r.yMin(), y1 = flipY_ ? -r.yMin() : r.yMax();
    return Bounds::fromMinMax({x0, y0, 0}, {x1, y1, 0}).transformed(transform()->localToWorldMatrix());
}

// Needs a sprite; render() checks for one before calling.
void SpriteRenderer::rebuild() {
    dirty_ = false;
    Rect r = localRect();
    Vector4 uv = sprite_->outerUv();
    // Columns and rows of the grid: the rectangle's edges and, sliced, the borders' inner edges.
    float xs[4], ys[4], us[4], vs[4];
    int nx = 2, ny = 2;
    xs[0] = r.xMin(), ys[0] = r.yMin(), us[0] = uv.x, vs[0] = uv.y;
    if (drawMode_ == SpriteDrawMode::Sliced) {
        Vector4 border = sprite_->border();
        float ppu = sprite_->pixelsPerUnit();
        // Borders in units, shrunk in proportion when the quad is smaller than both together.
        float left = border.x / ppu, bottom = border.y / ppu, right = border.z / ppu, top = border.w / ppu;
        // Left and right borders of 1 unit each in a quad 1 unit wide give kx = 0.5, so they meet
        // in the middle and do not overlap.
        float kx = left + right > r.width && left + right > 0 ? r.width / (left + right) : 1.0f;
        float ky = bottom + top > r.height && bottom + top > 0 ? r.height / (bottom + top) : 1.0f;
        Rect pixels = sprite_->rect();
        float du = pixels.width > 0 ? (uv.z - uv.x) / pixels.width : 0;
        float dv = pixels.height > 0 ? (uv.w - uv.y) / pixels.height : 0;
        xs[1] = r.xMin() + left * kx, xs[2] = r.xMax() - right * kx;
        ys[1] = r.yMin() + bottom * ky, ys[2] = r.yMax() - top * ky;
        // The texture edges use the full borders, not the shrunk ones, so a small quad shows the
        // whole border squeezed and not cut off.
        us[1] = uv.x + border.x * du, us[2] = uv.z - border.z * du;
        vs[1] = uv.y + border.y * dv, vs[2] = uv.w - border.w * dv;
        nx = ny = 4;
    }
    // The last column and row are filled after the branch above, which decides whether they are at
    // index 1 or 3.
    xs[nx - 1] = r.xMax(), ys[ny - 1] = r.yMax(), us[nx - 1] = uv.z, vs[ny - 1] = uv.w;

    auto& positions = mesh_.mutableVertices();
    auto& uvs = mesh_.mutableUv();
    auto& colors = mesh_.mutableColors();
    auto& indices = mesh_.mutableIndices(0);
    const size_t count = static_cast<size_t>(nx * ny);
    positions.resize(count);
    uvs.resize(count);
    colors.assign(count, Color32::from(color_));
    const float sx = flipX_ ? -1.0f : 1.0f, sy = flipY_ ? -1.0f : 1.0f;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            size_t v = static_cast<size_t>(j * nx + i);
            // Flipping negates positions and leaves the texture coordinates alone, which mirrors
            // the picture about the pivot.
            positions[v] = {xs[i] * sx, ys[j] * sy, 0};
            uvs[v] = {us[i], vs[j]};
        }
    // One mirror turns the quads over; the triangles are wound the other way to keep facing -Z.
    const bool turned = flipX_ != flipY_;
    indices.clear();
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            // Vertices run row by row from the bottom left. In the middle cell of a sliced sprite
            // (i = 1, j = 1, nx = 4) the corners are bl 5, br 6, tl 9 and tr 10.
            uint32_t bl = static_cast<uint32_t>(j * nx + i), br = bl + 1;
            uint32_t tl = bl + static_cast<uint32_t>(nx), tr = tl + 1;
            if (turned)
                indices.insert(indices.end(), {bl, tr, tl, tr, bl, br});
            else
                indices.insert(indices.end(), {bl, tl, tr, tr, br, bl});
        }
    Bounds local;
    // The edges in xs and ys are not flipped, so the centre takes the sign here; the extents are
    // half sizes and stay the same when mirrored.
    local.center = {(xs[0] + xs[nx - 1]) * 0.5f * sx, (ys[0] + ys[ny - 1]) * 0.5f * sy, 0};
    local.extents = {r.width * 0.5f, r.height * 0.5f, 0};
    mesh_.setBounds(local);
    mesh_.markChanged();
}

void SpriteRenderer::render(RenderSink& sink, const RenderView&) {
    if (!sprite_) return;
    if (dirty_) rebuild();
    // Nothing is drawn when no material comes back for the sprite's texture.
    if (Material* m = materialWithMainTexture(sprite_->texture())) sink.draw(mesh_, 0, *m, transform()->localToWorldMatrix());
}

}  // namespace engine
