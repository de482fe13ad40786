/*
 * Draws tinted duplicates of a graphic's mesh behind it by growing the vertex and index buffers in
 * place. The setters store a value and mark the graphic dirty; both modifyMesh versions turn the
 * effect distance into offsets for addCopies, which duplicates whatever mesh it is handed.
 */
#include "engine/ui/MeshEffects.h"

namespace engine {

void Shadow::setEffectColor(Color c) {
    effectColor_ = c;
    markGraphicDirty();
}

void Shadow::setEffectDistance(Vector2 d) {
    effectDistance_ = d;
    markGraphicDirty();
}

void Shadow::setUseGraphicAlpha(bool on) {
    useGraphicAlpha_ = on;
    markGraphicDirty();
}

void Shadow::addCopies(VertexHelper& vh, std::span<const Vector2> offsets) {
    auto& verts = vh.vertices();
    auto& indices = vh.indices();
    const size_t n = verts.size(), m = indices.size();
    if (n == 0) return;
    const Color32 tint = Color32::from(effectColor_);
    indexScratch_.clear();
    for (size_t k = 0; k < offsets.size(); ++k) {
        const uint32_t base = static_cast<uint32_t>(verts.size());
        for (size_t i = 0; i < n; ++i) {
            UIVertex v = verts[i];
            v.position.x += offsets[k].x;
            v.position.y += offsets[k].y;
            Color32 c = tint;
            // Product of two 0..255 alphas, rounded to the nearest: 128 and 128 give 16511 / 255 =
            // 64.
            if (useGraphicAlpha_) c.a = static_cast<uint8_t>((tint.a * v.color.a + 127) / 255);
            v.color = c;
            verts.push_back(v);
        }
        for (size_t j = 0; j < m; ++j) indexScratch_.push_back(indices[j] + base);
    }
    // Triangles draw in index order, so the original's indices go last to land on top. Its
    // vertices still sit at 0..n-1, so they need no rebasing.
    indexScratch_.insert(indexScratch_.end(), indices.begin(), indices.end());
    // Swapping keeps both buffers' storage for the next rebuild.
    indices.swap(indexScratch_);
}

void Shadow::modifyMesh(VertexHelper& vh) {
    const Vector2 offset[1] = {effectDistance_};
    addCopies(vh, offset);
}

void Outline::modifyMesh(VertexHelper& vh) {
    Vector2 d = effectDistance();
    const Vector2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    addCopies(vh, offsets);
}

}  // namespace engine
