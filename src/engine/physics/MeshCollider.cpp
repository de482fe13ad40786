/*
 * Holds a mesh for collision and calls shapeChanged() whenever the vertices, the triangles or the
 * convex choice change.
 */
#include "engine/physics/MeshCollider.h"

namespace engine {

void MeshCollider::setVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    shapeChanged();
}

void MeshCollider::setTriangles(std::vector<int> triangles) {
    triangles_ = std::move(triangles);
    shapeChanged();
}

void MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    shapeChanged();
}

void MeshCollider::setConvex(bool convex) {
    if (convex_ == convex) return;
    convex_ = convex;
    shapeChanged();
}

// The result borrows the member lists by pointer, so it must be used before the collider changes
// them or goes.
ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = convex_ ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh;
    s.vertices = &vertices_;
    s.triangles = &triangles_;
    return s;
}

}  // namespace engine
