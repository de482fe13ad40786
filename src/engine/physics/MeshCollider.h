#pragma once
// A collider made of a mesh's vertices (local space): their convex hull when `convex`, otherwise
// the triangles themselves (three vertex indices each), which only static colliders and kinematic
// bodies use well. A mesh with no volume (fewer than four points off one plane for a hull, no
// triangle of any area) is refused with one log line and keeps the collider out of the world.
#include "engine/physics/Collider.h"

#include <vector>

namespace engine {

class MeshCollider : public Collider {
    QM_COMPONENT(MeshCollider)
public:
    const std::vector<Vector3>& vertices() const { return vertices_; }
    void setVertices(std::vector<Vector3> vertices);
    const std::vector<int>& triangles() const { return triangles_; }
    void setTriangles(std::vector<int> triangles);
    void setMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    bool convex() const { return convex_; }
    void setConvex(bool convex);

    ColliderShape shape() const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    bool convex_ = false;
};

}  // namespace engine
