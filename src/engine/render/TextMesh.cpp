/*
 * Turns a string and its style settings into a mesh of coloured glyph quads and hands it to a
 * render sink. Setters store a value and mark the mesh dirty; bounds(), render() and mesh() go
 * through rebuildIfNeeded(), which lays the text out again only when something was marked or the
 * font atlas changed size. Layout runs twice, once to measure the block and once to place it round
 * the anchor, and the pixel positions are then scaled to object units. The cached mesh and
 * generator are mutable, so const calls can rebuild them.
 */
#include "engine/render/TextMesh.h"

#include "engine/base/Log.h"
#include "engine/render/FontAtlasTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Units of one font pixel at characterSize 1.
constexpr float kUnitsPerPixel = 0.1f;

}  // namespace

TextMesh::TextMesh() { setSharedMaterial(defaultMaterial()); }

// Built on the first call and kept for the life of the program. Text meshes share this one object
// until given another material, so a change made to it shows on those still using it.
const std::shared_ptr<Material>& TextMesh::defaultMaterial() {
    static const std::shared_ptr<Material> material = std::make_shared<Material>("Unlit/Transparent");
    return material;
}

void TextMesh::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    dirty_ = true;
}

void TextMesh::setFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    fontPath_ = font_ ? font_->path() : std::string();
    dirty_ = true;
}

// The path is assigned after setFont(), which overwrites fontPath_ with the font's own path or an
// empty string. In this order the requested path is kept even when no font came back.
void TextMesh::setFontPath(std::string path) {
    setFont(path.empty() ? nullptr : Font::shared(path));
    fontPath_ = std::move(path);
}

#define QM_TEXT_MESH_SETTER(Name, Type, Field, Value) \
    void TextMesh::Name(Type v) {                     \
        v = Value;                                    \
        if (Field == v) return;                       \
        Field = v;                                    \
        dirty_ = true;                                \
    }
// The value is adjusted before the comparison, so setFontSize(0) on a size of 1 changes nothing
// and causes no rebuild.
QM_TEXT_MESH_SETTER(setFontSize, int, fontSize_, std::max(v, 1))
QM_TEXT_MESH_SETTER(setCharacterSize, float, characterSize_, v)
QM_TEXT_MESH_SETTER(setLineSpacing, float, lineSpacing_, v)
QM_TEXT_MESH_SETTER(setColor, Color, color_, v)
QM_TEXT_MESH_SETTER(setRichText, bool, richText_, v)
#undef QM_TEXT_MESH_SETTER

void TextMesh::setAnchor(TextAnchor anchor) {
    // As unsigned, a negative value becomes a huge one, so one comparison refuses both ends of the
    // range.
    if (static_cast<unsigned>(anchor) > static_cast<unsigned>(TextAnchor::LowerRight)) {
        log::error("TextMesh on {}: no anchor {}", gameObject()->name(), static_cast<int>(anchor));
        return;
    }
    if (anchor == anchor_) return;
    anchor_ = anchor;
    dirty_ = true;
}

void TextMesh::setAlignment(TextAlignment alignment) {
    if (static_cast<unsigned>(alignment) > static_cast<unsigned>(TextAlignment::Right)) {
        log::error("TextMesh on {}: no alignment {}", gameObject()->name(), static_cast<int>(alignment));
        return;
    }
    if (alignment == alignment_) return;
    alignment_ = alignment;
    dirty_ = true;
}

const Mesh& TextMesh::mesh() const {
    rebuildIfNeeded();
    return mesh_;
}

void TextMesh::rebuildIfNeeded() const {
    // A grown atlas moves every glyph's texture coordinates.
    bool atlasMoved = font_ && (font_->atlasWidth() != builtAtlasWidth_ || font_->atlasHeight() != builtAtlasHeight_);
    if (!dirty_ && !atlasMoved) return;
    dirty_ = false;

    auto& positions = mesh_.mutableVertices();
    auto& uvs = mesh_.mutableUv();
    auto& colors = mesh_.mutableColors();
    auto& indices = mesh_.mutableIndices(0);
    positions.clear();
    uvs.clear();
    colors.clear();
    indices.clear();

    TextGenerationSettings s;
    s.font = font_.get();
    s.fontSize = fontSize_;
    s.lineSpacing = lineSpacing_;
    s.richText = richText_;
    s.color = color_;
    // With overflow on both axes, the zero extents do not wrap or cut the text while it is
    // measured.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.alignment = TextAnchor::UpperLeft;
    s.generationExtents = {0, 0};
    // First the block's size, then the lines laid out in a block of that size whose anchor point
    // is the origin.
    if (generator_.populate(text_, s)) {
        // Anchors count row by row from the upper left: 5 gives row 1, column 2 and the pivot (1,
        // 0.5), the middle of the right edge.
        int anchor = static_cast<int>(anchor_);
        int row = anchor / 3, column = anchor % 3;
        s.generationExtents = {generator_.preferredWidth(), generator_.preferredHeight()};
        s.pivot = {column * 0.5f, 1.0f - row * 0.5f};
        s.alignment = static_cast<TextAnchor>(static_cast<int>(alignment_));  // the upper row
        generator_.populate(text_, s);
        // Read after both layouts, so an atlas that grew during them does not by itself cause
        // another rebuild.
        builtAtlasWidth_ = font_->atlasWidth();
        builtAtlasHeight_ = font_->atlasHeight();
    }

    const float scale = kUnitsPerPixel * characterSize_;
    const auto& verts = generator_.verts();
    const float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first corner sets both ends.
    Vector3 lo{inf, inf, 0}, hi{-inf, -inf, 0};
    for (size_t i = 0; i + 3 < verts.size(); i += 4) {
        // Characters without a glyph (spaces, tags, breaks) come as quads of one point.
        if (verts[i].position == verts[i + 2].position) continue;
        // Counted from the vertices kept so far, not from i, so the indices stay right after a
        // skipped space.
        uint32_t first = static_cast<uint32_t>(positions.size());
        for (size_t k = 0; k < 4; ++k) {
            const UIVertex& v = verts[i + k];
            Vector3 p = v.position * scale;
            positions.push_back(p);
            uvs.push_back(v.uv0);
            colors.push_back(v.color);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
        }
        // Top left, top right, bottom right, bottom left: clockwise as seen from -Z.
        indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    }
    mesh_.setBounds(positions.empty() ? Bounds{} : Bounds::fromMinMax(lo, hi));
    mesh_.markChanged();
}

Bounds TextMesh::bounds() const {
    rebuildIfNeeded();
    if (mesh_.vertexCount() == 0) return Bounds(transform()->position(), {0, 0, 0});
    return mesh_.bounds().transformed(transform()->localToWorldMatrix());
}

void TextMesh::render(RenderSink& sink, const RenderView&) {
    rebuildIfNeeded();
    if (mesh_.vertexCount() == 0) return;
    if (Material* m = materialWithMainTexture(fontAtlasTexture(font_)))
        sink.draw(mesh_, 0, *m, transform()->localToWorldMatrix());
}

}  // namespace engine
