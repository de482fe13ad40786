#pragma once
// A 2-D outline made of closed paths of points in the object's local x/y plane. The UI reads it
// as an image's hit area; it takes no part in the 3-D world.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine {

class PolygonCollider2D : public Component {
    QM_COMPONENT(PolygonCollider2D)
public:
    int pathCount() const { return static_cast<int>(paths_.size()); }
    void setPathCount(int count);
    // Empty for a path index out of range.
    const std::vector<Vector2>& getPath(int index) const;
    void setPath(int index, std::vector<Vector2> points);
    // The first path, as most outlines have only one.
    const std::vector<Vector2>& points() const { return getPath(0); }
    void setPoints(std::vector<Vector2> points) { setPath(0, std::move(points)); }
    Vector2 offset() const { return offset_; }
    void setOffset(Vector2 offset) { offset_ = offset; }

    // The paths as one list of lists, for templates.
    const std::vector<std::vector<Vector2>>& paths() const { return paths_; }
    void setPaths(std::vector<std::vector<Vector2>> paths) { paths_ = std::move(paths); }

private:
    // A new collider is the unit square's outline, as an outline drawn in a content tool starts.
    std::vector<std::vector<Vector2>> paths_{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
    Vector2 offset_{0, 0};
};

}  // namespace engine
