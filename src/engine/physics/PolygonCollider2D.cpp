/*
 * Edits the outline's path list, tolerating bad indices: reads yield an empty path, writes grow
 * the list or ignore negatives.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <algorithm>

namespace engine {

void PolygonCollider2D::setPathCount(int count) { paths_.resize(static_cast<size_t>(std::max(0, count))); }

const std::vector<Vector2>& PolygonCollider2D::getPath(int index) const {
    // Static because the function returns a reference.
    static const std::vector<Vector2> kNone;
    return index >= 0 && index < pathCount() ? paths_[static_cast<size_t>(index)] : kNone;
}

void PolygonCollider2D::setPath(int index, std::vector<Vector2> points) {
    if (index < 0) return;
    // With one path, setting index 3 leaves paths 1 and 2 empty.
    if (index >= pathCount()) paths_.resize(static_cast<size_t>(index) + 1);
    paths_[static_cast<size_t>(index)] = std::move(points);
}

}  // namespace engine
