/*
 * Appends triangles and quads to a mesh's index list, whose entries count from the mesh's first
 * vertex.
 */
#include "engine/ui/VertexHelper.h"

namespace engine {

void VertexHelper::addTriangle(int a, int b, int c) {
    const int n = currentVertCount();
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return;
    indices_.push_back(static_cast<uint32_t>(a));
    indices_.push_back(static_cast<uint32_t>(b));
    indices_.push_back(static_cast<uint32_t>(c));
}

void VertexHelper::addUIVertexQuad(std::span<const UIVertex, 4> quad) {
    // Taken before the insert, so the indices start at this quad's own corners: after 4 vertices
    // they are 4, 5, 6, 6, 7, 4.
    const uint32_t start = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), quad.begin(), quad.end());
    const uint32_t tri[6] = {start, start + 1, start + 2, start + 2, start + 3, start};
    indices_.insert(indices_.end(), tri, tri + 6);
}

}  // namespace engine
