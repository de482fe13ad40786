#pragma once
// The mesh builder graphics fill when they rebuild: vertices and triangles (index triples).
// clear() keeps the storage, so rebuilding a mesh of the same size allocates nothing.
#include "engine/base/UIVertex.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class VertexHelper {
public:
    void clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void addVert(const UIVertex& v) { vertices_.push_back(v); }
    void addVert(Vector3 position, Color32 color, Vector2 uv0) {
        vertices_.push_back({position, color, uv0});
    }
    // Indices of vertices already added; out-of-range triangles are dropped.
    void addTriangle(int a, int b, int c);
    // Four corners in order (bottom-left, top-left, top-right, bottom-right, or any winding):
    // two triangles 0-1-2 and 2-3-0.
    void addUIVertexQuad(std::span<const UIVertex, 4> quad);

    UIVertex& vertex(int i) { return vertices_[static_cast<size_t>(i)]; }
    const UIVertex& vertex(int i) const { return vertices_[static_cast<size_t>(i)]; }
    std::vector<UIVertex>& vertices() { return vertices_; }
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    std::vector<uint32_t>& indices() { return indices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
